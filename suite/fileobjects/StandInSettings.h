// Per-user settings of the file-objects stand-in, in a registry key of its own under
// HKEY_CURRENT_USER: the stored storage type and location, replication, update
// interval, the security switch, the LDAP settings, the folders that server names
// map to, and the test hooks that make connection tests fail.
//
// The key is "Software\VOS Stand-ins\FileObjects" unless the environment variable
// VOS_FILEOBJECTS_KEY names another key below HKCU; tests give every process its
// own key that way.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace fileobjects {

inline constexpr char kDefaultSettingsKey[] = "Software\\VOS Stand-ins\\FileObjects";
inline constexpr char kSettingsKeyVariable[] = "VOS_FILEOBJECTS_KEY";

// Value names.
inline constexpr char kValueStorageType[] = "StorageType";
inline constexpr char kValueLocation[] = "Location";
inline constexpr char kValueDefaultFolder[] = "DefaultFolder";
inline constexpr char kValueReplicationEnabled[] = "ReplicationEnabled";
inline constexpr char kValueReplicationFolder[] = "ReplicationFolder";
inline constexpr char kValueUpdateInterval[] = "UpdateIntervalMs";
inline constexpr char kValueSecurityEnabled[] = "SecurityEnabled";
inline constexpr char kValueLdapServer[] = "LdapServer";
inline constexpr char kValueLdapAccount[] = "LdapAccount";
inline constexpr char kValueLdapRootObject[] = "LdapRootObject";
inline constexpr char kValueLdapPassword[] = "LdapPassword"; // DPAPI blob
inline constexpr char kValueFailConnectionTests[] = "FailConnectionTests";
inline constexpr char kValueFailFullConnectionTests[] = "FailFullConnectionTests";
inline constexpr char kValueConnectTimeoutMs[] = "ConnectTimeoutMs";
inline constexpr char kValueReplyTimeoutMs[] = "ReplyTimeoutMs";
// Subkey: one REG_SZ value per server name, its data the folder that serves it.
inline constexpr char kServersSubkey[] = "Servers";

class StandInSettings {
public:
    static std::string KeyPath();

    static std::optional<DWORD> ReadNumber(const char* name);
    static HRESULT WriteNumber(const char* name, DWORD value);
    static std::optional<std::string> ReadText(const char* name);
    static HRESULT WriteText(const char* name, const std::string& value);
    static std::optional<std::string> ReadBinary(const char* name);
    static HRESULT WriteBinary(const char* name, const void* data, DWORD size);
    static HRESULT DeleteValue(const char* name);

    // The folder a server name maps to, if configured.
    static std::optional<std::string> ServerFolder(const std::string& server);

    // Test hook: when the counter value is above 0, counts it down and answers true.
    static bool ConsumeForcedFailure(const char* counterName);
};

} // namespace fileobjects
