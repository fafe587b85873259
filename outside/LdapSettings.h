// The LDAP directory the group manager browses: four fixed texts of 260 bytes,
// exchanged by pointer with IGroupManager::GetLdapSettings/SetLdapSettings.
#pragma once

#include <cstddef>

inline constexpr std::size_t kLdapTextSize = 260;

struct LdapSettings {
    char server[kLdapTextSize];
    char account[kLdapTextSize];
    char password[kLdapTextSize];
    char rootObject[kLdapTextSize];
};

static_assert(sizeof(LdapSettings) == 1040, "LdapSettings is four texts of 260 bytes");
static_assert(offsetof(LdapSettings, password) == 520);
