/*
 * Keeps the console users in memory with their password hashes and per-application privilege
 * grants, and converts them to and from a tab-separated text format that starts with a version
 * line. Names match case-insensitively. The first user added to an empty store becomes the owner,
 * who cannot be removed and holds every level of every privilege. Parse refuses the whole text on
 * any bad line, so it returns either the complete store or nothing.
 */
#include "suite/privilege/UserStore.h"

#include "outside/ConsolePrivilegeIds.h"
#include "outside/IPrivilegeObject.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace privilege {
namespace {

// The first line of every file: Serialize writes it, and Parse requires it exactly.
constexpr char kHeader[] = "VOSPRIV 1";
// Bounds on a stored iteration count; a file with a count outside them is refused as a whole.
constexpr std::uint32_t kMinIterations = 1000;
constexpr std::uint32_t kMaxIterations = 10000000;

// The byte lengths must match before the case-insensitive, invariant-locale comparison runs, so
// "admin" matches "ADMIN" but names of different lengths never match.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                       static_cast<int>(b.size())) == CSTR_EQUAL;
}

// Splits on every tab and keeps empty fields. "a\t\tb" gives three fields, and an empty line gives
// one empty field, which Parse then refuses.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Accepts exactly 2*N lowercase hex digits; uppercase digits fail, which matches what ToHex
// writes.
template <std::size_t N> bool ParseHex(const std::string& text, std::array<std::uint8_t, N>& out)
{
    if (text.size() != 2 * N)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        int value = 0;
        for (int half = 0; half < 2; ++half) {
            char c = text[2 * i + half];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        out[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

// Two lowercase digits per byte, high nibble first.
template <std::size_t N> std::string ToHex(const std::array<std::uint8_t, N>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// A decimal number without sign, blanks or leading zeros, that fits in 31 bits.
bool ParseNumber(const std::string& text, long long& value)
{
    // Texts longer than ten digits are refused before the loop, so value cannot overflow long
    // long. "2147483648" parses but then fails the 31-bit check.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= 0x7fffffff;
}

} // namespace

// A valid name is 1 to kMaxUserNameLength bytes long, has no leading or trailing space and
// contains no byte below 0x20, so tabs and newlines can never break a stored line.
bool UserStore::IsValidUserName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxUserNameLength)
        return false;
    if (name.front() == ' ' || name.back() == ' ')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
}

// A password is checked only for its length bounds and the same below-0x20 rule; spaces anywhere
// are allowed.
bool UserStore::IsValidPassword(const std::string& password)
{
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
        return false;
    return std::all_of(password.begin(), password.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
}

const User* UserStore::Find(const std::string& name) const
{
    auto it = std::find_if(users_.begin(), users_.end(), [&](const User& u) { return SameName(u.name, name); });
    return it == users_.end() ? nullptr : &*it;
}

// Reuses the const lookup and removes the const it added; this is sound because the object itself
// is non-const here.
User* UserStore::FindMutable(const std::string& name)
{
    return const_cast<User*>(static_cast<const UserStore*>(this)->Find(name));
}

// Validation and the duplicate check run before hashing, so a refused call leaves the store
// unchanged.
HRESULT UserStore::AddUser(const std::string& name, const std::string& password)
{
    if (!IsValidUserName(name) || !IsValidPassword(password))
        return E_INVALIDARG;
    if (Find(name))
        return HRESULT_FROM_WIN32(ERROR_USER_EXISTS);
    auto hash = HashPassword(password);
    if (!hash)
        return E_FAIL;
    User user;
    user.name = name;
    // Only a user added to an empty store becomes owner.
    user.owner = users_.empty();
    user.hash = *hash;
    users_.push_back(std::move(user));
    return S_OK;
}

HRESULT UserStore::RemoveUser(const std::string& name)
{
    auto it = std::find_if(users_.begin(), users_.end(), [&](const User& u) { return SameName(u.name, name); });
    if (it == users_.end())
        return HRESULT_FROM_WIN32(ERROR_NO_SUCH_USER);
    // The owner can never be removed, so a store that has an owner keeps it.
    if (it->owner)
        return E_ACCESSDENIED;
    users_.erase(it);
    return S_OK;
}

HRESULT UserStore::SetPassword(const std::string& name, const std::string& password)
{
    User* user = FindMutable(name);
    if (!user)
        return HRESULT_FROM_WIN32(ERROR_NO_SUCH_USER);
    if (!IsValidPassword(password))
        return E_INVALIDARG;
    auto hash = HashPassword(password);
    if (!hash)
        return E_FAIL;
    user->hash = *hash;
    return S_OK;
}

HRESULT UserStore::SetGrant(const std::string& name, LONG application, LONG privilegeId, LONG levels)
{
    User* user = FindMutable(name);
    if (!user)
        return HRESULT_FROM_WIN32(ERROR_NO_SUCH_USER);
    // levels may use only bits within kAllLevels. A value of zero deletes the grant, so stored
    // grants are never zero, which Parse also requires.
    if (application < 0 || privilegeId < 0 || (levels & ~kAllLevels) != 0)
        return E_INVALIDARG;
    if (levels == 0)
        user->grants.erase({application, privilegeId});
    else
        user->grants[{application, privilegeId}] = levels;
    return S_OK;
}

// An unknown user and a missing grant both read as 0, meaning no levels.
LONG UserStore::GrantOf(const std::string& name, LONG application, LONG privilegeId) const
{
    const User* user = Find(name);
    if (!user)
        return 0;
    auto it = user->grants.find({application, privilegeId});
    return it == user->grants.end() ? 0 : it->second;
}

bool UserStore::VerifyPassword(const std::string& name, const std::string& password) const
{
    const User* user = Find(name);
    // An unknown name still sends the password through VerifyUnknownUser instead of returning
    // false at once.
    if (!user)
        return privilege::VerifyUnknownUser(password);
    return privilege::VerifyPassword(user->hash, password);
}

LONG UserStore::AnsweringPrivilege(LONG application, LONG privilegeId)
{
    // The console's replication settings have no privilege row: they go with
    // attaching to the storage server.
    if (application == kConsoleApplicationId && privilegeId == kPrivReplication)
        return kPrivConfigureServer;
    return privilegeId;
}

// level must be a single level bit (1, 2 or 4); a combined value such as 3 is refused rather than
// being read as either bit.
bool UserStore::Holds(const std::string& name, LONG application, LONG privilegeId, LONG level) const
{
    if (level != 1 && level != 2 && level != 4)
        return false;
    const User* user = Find(name);
    if (!user)
        return false;
    // The owner holds every privilege at every level without any grant rows.
    if (user->owner)
        return true;
    // Looks up the answering privilege's grant, so a check on console replication reads the
    // configure-server grant.
    return (GrantOf(name, application, AnsweringPrivilege(application, privilegeId)) & level) != 0;
}

// Every user line is written before any grant line, because Parse accepts a grant only for a user
// it has already read. A user line holds name, owner flag, iteration count, salt hex and key hex,
// separated by tabs.
std::string UserStore::Serialize() const
{
    std::ostringstream out;
    out << kHeader << "\n";
    for (const User& user : users_) {
        out << "user\t" << user.name << '\t' << (user.owner ? 1 : 0) << '\t' << user.hash.iterations << '\t'
            << ToHex(user.hash.salt) << '\t' << ToHex(user.hash.key) << "\n";
    }
    for (const User& user : users_) {
        for (const auto& [key, levels] : user.grants)
            out << "grant\t" << user.name << '\t' << key.first << '\t' << key.second << '\t' << levels << "\n";
    }
    return out.str();
}

// Reads the text one line at a time; a malformed line, a duplicate or a grant for an unknown user
// makes it return nothing.
std::optional<UserStore> UserStore::Parse(const std::string& text)
{
    UserStore store;
    std::size_t start = 0;
    bool headerSeen = false;
    int owners = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Every line, including the last, must end with a newline; text that stops mid-line is
        // refused.
        if (end == std::string::npos)
            return std::nullopt; // every record ends its line
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Accepts CRLF line endings by dropping one trailing carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!headerSeen) {
            if (line != kHeader)
                return std::nullopt;
            headerSeen = true;
            continue;
        }
        auto fields = SplitFields(line);
        if (fields[0] == "user" && fields.size() == 6) {
            User user;
            user.name = fields[1];
            long long iterations = 0;
            // Duplicate names are compared case-insensitively, so "Ann" and "ann" in one file are
            // refused.
            if (!IsValidUserName(user.name) || store.Find(user.name))
                return std::nullopt;
            if (fields[2] != "0" && fields[2] != "1")
                return std::nullopt;
            user.owner = fields[2] == "1";
            owners += user.owner ? 1 : 0;
            if (!ParseNumber(fields[3], iterations) || iterations < kMinIterations || iterations > kMaxIterations)
                return std::nullopt;
            user.hash.iterations = static_cast<std::uint32_t>(iterations);
            if (!ParseHex(fields[4], user.hash.salt) || !ParseHex(fields[5], user.hash.key))
                return std::nullopt;
            store.users_.push_back(std::move(user));
        } else if (fields[0] == "grant" && fields.size() == 5) {
            long long application = 0, privilegeId = 0, levels = 0;
            if (!ParseNumber(fields[2], application) || !ParseNumber(fields[3], privilegeId) ||
                !ParseNumber(fields[4], levels) || levels == 0 || (levels & ~kAllLevels) != 0)
                return std::nullopt;
            User* user = store.FindMutable(fields[1]);
            // The grant must spell the name exactly as its user line does, because the lookup
            // alone would match any case.
            if (!user || user->name != fields[1])
                return std::nullopt;
            auto key = std::make_pair(static_cast<LONG>(application), static_cast<LONG>(privilegeId));
            // A second grant line for the same user, application and privilege is refused rather
            // than replacing the first.
            if (user->grants.count(key))
                return std::nullopt;
            user->grants[key] = static_cast<LONG>(levels);
        } else {
            return std::nullopt;
        }
    }
    // Empty text, or text with no header, fails. A file with no owner is accepted; one with more
    // than one owner is not.
    if (!headerSeen || owners > 1)
        return std::nullopt;
    return store;
}

} // namespace privilege
