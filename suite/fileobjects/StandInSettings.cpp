/*
 * Reads and writes named values in a registry key under HKEY_CURRENT_USER, whose path comes from
 * an environment variable or else kDefaultSettingsKey. Every call opens the key afresh through
 * Key. Reads answer nullopt when the key or value is missing or the stored type is not the one
 * asked for, while writes create the key if needed. On top of this sit a per-server folder lookup
 * in a subkey and a counter that is counted down one use at a time.
 */
#include "suite/fileobjects/StandInSettings.h"

#include <vector>

#include "handles/WinHandles.h"

namespace fileobjects {
namespace {

// A settings key opened (or created, for writing) with the error that stopped it.
class Key {
public:
    Key(const std::string& path, bool write)
    {
        // Writing creates the key if it is missing and opens it for reading and writing; reading
        // only opens an existing key.
        LONG rc = write ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                          key_.receive(), nullptr)
                        : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key_.receive());
        if (rc != ERROR_SUCCESS) {
            // On failure key_ is left without a handle, so get() is null and error() holds the
            // code.
            key_.release();
            error_ = rc;
        }
    }
    HKEY get() const { return key_.get(); }
    LONG error() const { return error_; }

private:
    handles::RegKey key_;
    LONG error_ = ERROR_SUCCESS;
};

std::optional<std::vector<BYTE>> ReadRaw(const std::string& path, const char* name, DWORD* type)
{
    Key key(path, false);
    if (!key.get())
        return std::nullopt;
    DWORD size = 0;
    // The first query asks only for the size.
    if (RegQueryValueExA(key.get(), name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<BYTE> data(size);
    // A value of zero size needs no second query.
    if (size && RegQueryValueExA(key.get(), name, nullptr, type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second query may report fewer bytes than the first, and only those are kept.
    data.resize(size);
    return data;
}

HRESULT WriteRaw(const char* name, DWORD type, const void* data, DWORD size)
{
    Key key(StandInSettings::KeyPath(), true);
    if (!key.get())
        return HRESULT_FROM_WIN32(key.error());
    LONG rc = RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

std::optional<std::string> AsText(const std::optional<std::vector<BYTE>>& raw, DWORD type)
{
    // Only string types count; REG_EXPAND_SZ comes back without its variables expanded.
    if (!raw || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::string text(raw->begin(), raw->end());
    // Cutting at the first NUL drops the terminator and anything stored after it.
    const auto nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

} // namespace

std::string StandInSettings::KeyPath()
{
    char buffer[512];
    DWORD n = GetEnvironmentVariableA(kSettingsKeyVariable, buffer, sizeof buffer);
    // A result of 0 means the variable is unset or empty; a result of at least sizeof buffer is
    // the size it would need, so a path of 512 characters or more falls back to the default.
    if (n > 0 && n < sizeof buffer)
        return std::string(buffer, n);
    return kDefaultSettingsKey;
}

std::optional<DWORD> StandInSettings::ReadNumber(const char* name)
{
    DWORD type = 0;
    auto raw = ReadRaw(KeyPath(), name, &type);
    // Only a REG_DWORD of exactly four bytes is a number.
    if (!raw || type != REG_DWORD || raw->size() != sizeof(DWORD))
        return std::nullopt;
    DWORD value;
    memcpy(&value, raw->data(), sizeof value);
    return value;
}

HRESULT StandInSettings::WriteNumber(const char* name, DWORD value)
{
    return WriteRaw(name, REG_DWORD, &value, sizeof value);
}

std::optional<std::string> StandInSettings::ReadText(const char* name)
{
    DWORD type = 0;
    auto raw = ReadRaw(KeyPath(), name, &type);
    return AsText(raw, type);
}

HRESULT StandInSettings::WriteText(const char* name, const std::string& value)
{
    // The size counts the terminating NUL.
    return WriteRaw(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

std::optional<std::string> StandInSettings::ReadBinary(const char* name)
{
    DWORD type = 0;
    auto raw = ReadRaw(KeyPath(), name, &type);
    if (!raw || type != REG_BINARY)
        return std::nullopt;
    return std::string(raw->begin(), raw->end());
}

HRESULT StandInSettings::WriteBinary(const char* name, const void* data, DWORD size)
{
    return WriteRaw(name, REG_BINARY, data, size);
}

HRESULT StandInSettings::DeleteValue(const char* name)
{
    Key key(KeyPath(), true);
    if (!key.get())
        return HRESULT_FROM_WIN32(key.error());
    LONG rc = RegDeleteValueA(key.get(), name);
    // Deleting a value that is already absent counts as success.
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

std::optional<std::string> StandInSettings::ServerFolder(const std::string& server)
{
    DWORD type = 0;
    // The value name is the server string itself, under the servers subkey.
    auto raw = ReadRaw(KeyPath() + "\\" + kServersSubkey, server.c_str(), &type);
    auto text = AsText(raw, type);
    // A server listed with an empty folder is treated as unlisted.
    if (text && text->empty())
        return std::nullopt;
    return text;
}

bool StandInSettings::ConsumeForcedFailure(const char* counterName)
{
    auto count = ReadNumber(counterName);
    if (!count || *count == 0)
        return false;
    // Example: a count of 2 is written back as 1 and the call answers true, while a count of 0 or
    // a missing count answers false. The write's result is not checked.
    WriteNumber(counterName, *count - 1);
    return true;
}

} // namespace fileobjects
