/*
 * Wraps the registry calls behind the fixed-buffer reads, the whole-value read, the typed writes
 * and the delete. Every fixed-size read goes through ReadInto, which queries into a scratch copy
 * and only then copies into the caller's buffer and zeroes its tail; the record and text reads add
 * their own checks on that result. Each call opens its own key, and RegKey closes it when the
 * function returns.
 */
#include "console/app/RegistryValues.h"

#include "handles/WinHandles.h"

#include <cstring>
#include <utility>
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
    // A zero-sized buffer still gets one byte so the query is given a real buffer; read stays 0,
    // so only an empty value can succeed then.
    std::vector<BYTE> data(size ? size : 1);
    DWORD read = size;
    // read > size keeps a reported length beyond the buffer from reaching the memcpy below.
    if (RegQueryValueExA(key.get(), name, nullptr, type, data.data(), &read) != ERROR_SUCCESS || read > size)
        return false;
    auto* out = static_cast<BYTE*>(buffer);
    std::memcpy(out, data.data(), read);
    // Example: a 16-byte buffer and a 5-byte value copy 5 bytes and zero the other 11.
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
    // The record goes into its own copy, so the caller's buffer changes only when the stored
    // length matches exactly.
    std::vector<BYTE> record(size ? size : 1);
    // Example: a 12-byte value read for a 16-byte rectangle fails here and leaves the caller's
    // rectangle as it was.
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
    // The type is checked after the read, but the caller's buffer is still untouched, so a wrong
    // type changes nothing.
    if (textTypesOnly && type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    // Forces a terminator into the last byte: ten characters stored without a NUL in a 10-byte
    // buffer come back as nine.
    text[size - 1] = '\0';
    std::memcpy(buffer, text.data(), size);
    return true;
}

RegistryRead ReadRegistryWhole(HKEY root, const char* subKey, const char* name, RegistryValueCopy& value)
{
    handles::RegKey key;
    // A missing key is told apart from one that could not be opened, so callers can treat Absent
    // as "use the default".
    const LONG opened = RegOpenKeyExA(root, subKey, 0, KEY_READ, key.receive());
    if (opened == ERROR_FILE_NOT_FOUND)
        return RegistryRead::Absent;
    if (opened != ERROR_SUCCESS)
        return RegistryRead::Failed;
    // Another writer may make the value longer between the size and the read: a few
    // tries, then it counts as unreadable rather than as cut.
    constexpr int kTries = 4;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        DWORD type = REG_NONE;
        DWORD size = 0;
        // With no buffer the query only learns the value's current size.
        LONG read = RegQueryValueExA(key.get(), name, nullptr, &type, nullptr, &size);
        if (read == ERROR_FILE_NOT_FOUND)
            return RegistryRead::Absent;
        if (read != ERROR_SUCCESS)
            return RegistryRead::Failed;
        std::vector<BYTE> data(size ? size : 1);
        DWORD got = size;
        read = RegQueryValueExA(key.get(), name, nullptr, &type, data.data(), &got);
        // The value grew since the size query; go round and ask its size again.
        if (read == ERROR_MORE_DATA)
            continue;
        if (read == ERROR_FILE_NOT_FOUND)
            return RegistryRead::Absent;
        if (read != ERROR_SUCCESS || got > size)
            return RegistryRead::Failed;
        // Keeps only the bytes actually returned, which can be fewer than the size asked for.
        data.resize(got);
        value.type = type;
        value.data = std::move(data);
        return RegistryRead::Read;
    }
    // Four tries in a row found the value longer than the size just read.
    return RegistryRead::Failed;
}

namespace {

// RegCreateKeyExA opens the key when it exists and otherwise creates it, with any missing keys
// above it.
bool WriteOfType(HKEY root, const char* subKey, const char* name, DWORD type, const void* data, DWORD size)
{
    handles::RegKey key;
    if (RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.receive(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

} // namespace

bool WriteRegistryBinary(HKEY root, const char* subKey, const char* name, const void* data, DWORD size)
{
    return WriteOfType(root, subKey, name, REG_BINARY, data, size);
}

bool WriteRegistryTyped(HKEY root, const char* subKey, const char* name, const RegistryValueCopy& value)
{
    // The size comes from the copy's length, so the value is written back byte for byte with its
    // own type.
    return WriteOfType(root, subKey, name, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
}

bool DeleteRegistryValue(HKEY root, const char* subKey, const char* name)
{
    handles::RegKey key;
    const LONG opened = RegOpenKeyExA(root, subKey, 0, KEY_SET_VALUE, key.receive());
    // No key means no value, which counts as deleted.
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    const LONG deleted = RegDeleteValueA(key.get(), name);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}
