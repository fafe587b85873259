#pragma once
// The console users of one storage location and what each may do: the content
// of its privilege file. Passwords are kept only as salted hashes.
//
// File layout (8-bit text, one record per line, fields separated by tabs):
//   VOSPRIV 1
//   user  <name> <owner 0|1> <iterations> <salt, hex> <key, hex>
//   grant <name> <application> <privilege id> <level bits>
// A file that does not follow it exactly is refused as a whole, so a damaged
// file never reads as an empty one (which would invite a new first user).

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "suite/privilege/PasswordHash.h"

namespace privilege {

// Longest texts: they must fit a SignedInUser record.
inline constexpr std::size_t kMaxUserNameLength = 20;
inline constexpr std::size_t kMinPasswordLength = 6;
inline constexpr std::size_t kMaxPasswordLength = 22;

inline constexpr LONG kAllLevels = 1 | 2 | 4;

struct User {
    std::string name;
    bool owner = false; // the location's first user: every privilege at every level
    PasswordHash hash;
    std::map<std::pair<LONG, LONG>, LONG> grants; // (application, privilege id) -> level bits
};

class UserStore {
public:
    static std::optional<UserStore> Parse(const std::string& text);
    std::string Serialize() const;

    bool empty() const { return users_.empty(); }
    const std::vector<User>& users() const { return users_; }

    // User names are compared without regard to case.
    const User* Find(const std::string& name) const;

    static bool IsValidUserName(const std::string& name);
    static bool IsValidPassword(const std::string& password);

    // The first user added to an empty store becomes its owner. E_INVALIDARG for a
    // bad name or password, HRESULT_FROM_WIN32(ERROR_USER_EXISTS) for a taken name.
    HRESULT AddUser(const std::string& name, const std::string& password);
    // The owner cannot be removed.
    HRESULT RemoveUser(const std::string& name);
    HRESULT SetPassword(const std::string& name, const std::string& password);
    HRESULT SetGrant(const std::string& name, LONG application, LONG privilegeId, LONG levels);
    LONG GrantOf(const std::string& name, LONG application, LONG privilegeId) const;

    bool VerifyPassword(const std::string& name, const std::string& password) const;

    // Whether name holds privilegeId of application at level (one level bit). A
    // privilege without a row of its own is answered by the one that stands for it.
    bool Holds(const std::string& name, LONG application, LONG privilegeId, LONG level) const;

    // The privilege whose grant answers for privilegeId.
    static LONG AnsweringPrivilege(LONG application, LONG privilegeId);

private:
    User* FindMutable(const std::string& name);
    std::vector<User> users_;
};

} // namespace privilege
