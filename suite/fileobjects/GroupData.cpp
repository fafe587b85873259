/*
 * Reads, writes and locks the tab-separated group data of one location. ParseGroupData turns file
 * text into a GroupData, dropping lines that fail the name checks, repeated groups and members
 * already placed. SerializeGroupData writes the same record kinds back in that order, and
 * SeedGroupData builds a starting directory from the current user and computer. Names are compared
 * without case through EqualNoCase and NameKey. A caller holds a GroupDataLock on the mutex from
 * GroupDataMutex around load, change and SaveGroupData, which writes a temporary file and moves it
 * over the old one.
 */
#include "suite/fileobjects/GroupData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "suite/fileobjects/Answers.h"

namespace fileobjects {
namespace {

// After 10 seconds without the mutex, the lock gives up and held() stays false.
constexpr DWORD kLockWaitMs = 10000;

// Always returns at least one field: an empty line gives one empty field, so ParseGroupData may
// read f[0] without a check. "a\tb\t" gives "a", "b" and "".
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        // When no tab is left, tab is npos, so tab - start is still huge and substr takes the rest
        // of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

bool IsAscii(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x80; });
}

// The key under which EqualNoCase names are equal. Letters beyond ASCII have
// cases too (the ANSI code page's "é" and "É"): Windows file names, and so the
// groups' settings files, and the console take them as one letter, and so must
// the group data.
std::string NameKey(const std::string& name)
{
    std::string key(name);
    if (IsAscii(name)) {
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return key;
    }
    // The first call only asks for the mapped length. If it fails, the name itself is the key, so
    // non-ASCII names differing in case then count as different.
    const int size = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
                                  nullptr, 0);
    if (size <= 0)
        return key;
    key.assign(static_cast<std::size_t>(size), '\0');
    LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()), key.data(), size);
    return key;
}

// list picks users or computers, so one search serves both. The first group in order holding the
// member wins.
GroupRecord* FindMember(std::vector<GroupRecord>& groups, const std::string& member,
                        std::vector<std::string> GroupRecord::*list)
{
    for (auto& group : groups)
        for (const auto& name : group.*list)
            if (EqualNoCase(name, member))
                return &group;
    return nullptr;
}

} // namespace

std::string CurrentUser()
{
    char buffer[257] = {};
    DWORD size = sizeof buffer;
    // A failed call, for example on a name longer than the buffer, gives an empty name.
    return GetUserNameA(buffer, &size) ? buffer : "";
}

std::string ThisComputer()
{
    char buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof buffer;
    return GetComputerNameA(buffer, &size) ? buffer : "";
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The upper-case mapping of the ANSI code pages keeps a name's length. Called for
    // every member of every group on each change, so ASCII stays one plain pass.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // The ASCII bytes before this point already matched, but the whole strings are mapped
        // again, since the code page's mapping is done for the name as a whole.
        if (x >= 0x80 || y >= 0x80)
            return NameKey(a) == NameKey(b);
        if (std::toupper(x) != std::toupper(y))
            return false;
    }
    return true;
}

bool IsAllowedMemberName(const char* name)
{
    if (!name)
        return false;
    const std::size_t n = std::strlen(name);
    // A name of 259 characters passes and one of 260 fails. Barring bytes below 32 also keeps
    // tabs, CR and LF out, so a name cannot split or end a record in the file.
    if (n == 0 || n > 259)
        return false;
    return std::none_of(name, name + n, [](unsigned char c) { return c < 32; });
}

bool IsAllowedGroupName(const char* name)
{
    return IsAllowedMemberName(name) && std::strpbrk(name, "\\/:*?\"<>|") == nullptr;
}

GroupRecord* GroupData::FindGroup(const std::string& name)
{
    for (auto& group : groups)
        if (EqualNoCase(group.name, name))
            return &group;
    return nullptr;
}

GroupRecord* GroupData::FindUser(const std::string& user)
{
    return FindMember(groups, user, &GroupRecord::users);
}

GroupRecord* GroupData::FindComputer(const std::string& computer)
{
    return FindMember(groups, computer, &GroupRecord::computers);
}

std::string SerializeGroupData(const GroupData& data)
{
    std::ostringstream out;
    // Each group line comes before its member lines, which repeat the group name, because
    // ParseGroupData only places members into groups it has already seen.
    out << kGroupDataHeader << "\r\n";
    if (!data.defaultGroup.empty())
        out << "DEFAULT\t" << data.defaultGroup << "\r\n";
    for (const auto& group : data.groups) {
        out << "GROUP\t" << group.name << "\r\n";
        for (const auto& user : group.users)
            out << "USER\t" << group.name << '\t' << user << "\r\n";
        for (const auto& computer : group.computers)
            out << "COMPUTER\t" << group.name << '\t' << computer << "\r\n";
    }
    for (const auto& entry : data.directory)
        out << "DIR\t" << entry.kind << '\t' << entry.parent << '\t' << entry.name << "\r\n";
    return out.str();
}

GroupData ParseGroupData(const std::string& text)
{
    GroupData data;
    // Indexes by upper-cased name, so that a file of many thousand members parses
    // in one pass instead of searching every group for every member line.
    std::unordered_map<std::string, std::size_t> groupAt;
    std::unordered_set<std::string> users;
    std::unordered_set<std::string> computers;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Lines end with CR LF as written by SerializeGroupData; getline leaves the CR behind.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A zero byte would hide the rest of a name from every caller, who could then
        // list the record but never name it.
        if (line.find('\0') != std::string::npos)
            continue;
        const auto f = SplitTabs(line);
        // The header line "VOSGROUPS\t1" matches no branch and is skipped here; Answers.h callers
        // check it before parsing.
        if (f[0] == "DEFAULT" && f.size() == 2 && IsAllowedGroupName(f[1].c_str())) {
            data.defaultGroup = f[1];
        } else if (f[0] == "GROUP" && f.size() == 2 && IsAllowedGroupName(f[1].c_str())) {
            // A repeated GROUP line, in any case, is dropped and the first spelling is kept.
            if (groupAt.emplace(NameKey(f[1]), data.groups.size()).second)
                data.groups.push_back({f[1], {}, {}});
        } else if ((f[0] == "USER" || f[0] == "COMPUTER") && f.size() == 3 && IsAllowedMemberName(f[2].c_str())) {
            const auto group = groupAt.find(NameKey(f[1]));
            // A member of a group that is unknown, or declared only further down, is dropped.
            if (group == groupAt.end())
                continue;
            const bool user = f[0] == "USER";
            // A member already seen in any group keeps its first place.
            if (!(user ? users : computers).insert(NameKey(f[2])).second)
                continue;
            GroupRecord& record = data.groups[group->second];
            (user ? record.users : record.computers).push_back(f[2]);
        } else if (f[0] == "DIR" && f.size() == 4 && IsAllowedMemberName(f[3].c_str())) {
            char* end = nullptr;
            const unsigned long kind = std::strtoul(f[1].c_str(), &end, 10);
            // The kind must be digits to its end: "5x" or an empty field skips the line.
            if (end == f[1].c_str() || *end)
                continue;
            data.directory.push_back({static_cast<DWORD>(kind), f[2], f[3]});
        }
    }
    // DEFAULT may come before its GROUP line, so it is resolved once all lines are read. It takes
    // the group's stored spelling: "admins" with a group "Admins" becomes "Admins". With no such
    // group it becomes empty.
    if (!data.defaultGroup.empty()) {
        const auto group = groupAt.find(NameKey(data.defaultGroup));
        data.defaultGroup = group != groupAt.end() ? data.groups[group->second].name : "";
    }
    return data;
}

GroupData SeedGroupData()
{
    GroupData data;
    const std::string user = CurrentUser();
    const std::string computer = ThisComputer();
    // Entries under a container name it as parent, so the user's entry has the path "Users/" plus
    // the user name.
    data.directory.push_back({5, "", "Users"});
    if (!user.empty())
        data.directory.push_back({2, "Users", user});
    data.directory.push_back({5, "", "Computers"});
    if (!computer.empty())
        data.directory.push_back({1, "Computers", computer});
    data.directory.push_back({3, "", "Administrators"});
    if (!user.empty())
        data.directory.push_back({2, "Administrators", user});
    return data;
}

handles::KernelHandle GroupDataMutex(const std::string& folder)
{
    // FNV-1a of the upper-cased folder names it.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : folder) {
        // '/' counts as '\', so "c:/data/" and "C:\DATA\" share one mutex.
        hash ^= static_cast<std::uint32_t>(std::toupper(c == '/' ? '\\' : c));
        hash *= 16777619u;
    }
    const std::string name = "Local\\VOSFileObjectsGroups-" + std::to_string(hash);
    // CreateMutexA opens the mutex if the name already exists, so every process on a folder gets
    // the same one. The "Local\" prefix keeps it to the session.
    return handles::KernelHandle(CreateMutexA(nullptr, FALSE, name.c_str()));
}

GroupDataLock::GroupDataLock(HANDLE mutex) : mutex_(mutex)
{
    if (mutex_ == nullptr)
        return;
    const DWORD wait = WaitForSingleObject(mutex_, kLockWaitMs);
    // WAIT_ABANDONED passes ownership of a mutex whose last owner ended without releasing it, so
    // it counts as held. A timeout or a failed wait leaves held_ false, and the destructor then
    // releases nothing.
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

GroupDataLock::~GroupDataLock()
{
    if (held_)
        ReleaseMutex(mutex_);
}

HRESULT SaveGroupData(const std::string& folder, const GroupData& data)
{
    const std::string path = folder + kGroupDataFile;
    // The temporary file sits beside the target, and the process id keeps its name apart from
    // other processes' temporary files.
    const std::string temporary = path + ".~" + std::to_string(GetCurrentProcessId()) + ".tmp";
    const std::string text = SerializeGroupData(data);
    HRESULT hr = S_OK;
    {
        // Closed before the move, which cannot replace the file while it is open.
        const handles::FileHandle file(
            CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return LastError();
        DWORD put = 0;
        // A short write counts as failure, and the flush puts the bytes on disk before the rename
        // makes them the file.
        const BOOL written = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
            put == text.size() && FlushFileBuffers(file.get());
        if (!written)
            hr = LastError();
    }
    if (SUCCEEDED(hr) &&
        !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        hr = LastError();
    // On any failure the temporary file is removed and the old file stays whole.
    if (FAILED(hr))
        DeleteFileA(temporary.c_str());
    return hr;
}

} // namespace fileobjects
