#include "console/app/RegistryValues.h"

#include "handles/WinHandles.h"

#include <cstring>
#include <vector>

namespace {

// Reads into a private copy first: on ERROR_MORE_DATA the system leaves the
// buffer's contents undefined, and the caller's defaults must survive a failure.
bool ReadInto(HKEY root, const char* subKey, const char* name, void* buffer, DWORD size, DWORD* type,
              DWORD* got = nullptr)
{
    handles::RegKey key;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> data(size ? size : 1);
    DWORD read = size;
    if (RegQueryValueExA(key.get(), name, nullptr, type, data.data(), &read) != ERROR_SUCCESS || read > size)
        return false;
    auto* out = static_cast<BYTE*>(buffer);
    std::memcpy(out, data.data(), read);
    std::memset(out + read, 0, size - read);
    if (got)
        *got = read;
    return true;
}

} // namespace

bool ReadRegistryValue(HKEY root, const char* subKey, const char* name, void* buffer, DWORD size)
{
    DWORD type = 0;
    return ReadInto(root, subKey, name, buffer, size, &type);
}

bool ReadRegistryRecord(HKEY root, const char* subKey, const char* name, void* buffer, DWORD size)
{
    DWORD type = 0;
    DWORD got = 0;
    std::vector<BYTE> record(size ? size : 1);
    if (!ReadInto(root, subKey, name, record.data(), size, &type, &got) || got != size)
        return false;
    std::memcpy(buffer, record.data(), size);
    return true;
}

bool ReadRegistryText(HKEY root, const char* subKey, const char* name, char* buffer, DWORD size, bool textTypesOnly)
{
    if (size == 0)
        return false;
    DWORD type = REG_NONE;
    std::vector<char> text(size);
    if (!ReadInto(root, subKey, name, text.data(), size, &type))
        return false;
    if (textTypesOnly && type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    text[size - 1] = '\0';
    std::memcpy(buffer, text.data(), size);
    return true;
}

bool WriteRegistryBinary(HKEY root, const char* subKey, const char* name, const void* data, DWORD size)
{
    handles::RegKey key;
    if (RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.receive(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool DeleteRegistryValue(HKEY root, const char* subKey, const char* name)
{
    handles::RegKey key;
    const LONG opened = RegOpenKeyExA(root, subKey, 0, KEY_SET_VALUE, key.receive());
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    const LONG deleted = RegDeleteValueA(key.get(), name);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}
