#pragma once
// Reads and writes of single registry values into caller buffers of fixed size.
// A read never leaves stale bytes behind the data: whatever the caller's buffer
// held past the bytes actually read is zeroed, so a text value stored without its
// NUL still ends inside the buffer. A value larger than the buffer is a failure
// and leaves the buffer as it was.

#include <windows.h>

#include <vector>

// True when the key opened (KEY_READ) and the whole value fit into size bytes.
// The value's type is not looked at.
bool ReadRegistryValue(HKEY root, const char* subKey, const char* name, void* buffer, DWORD size);

// A record read: as ReadRegistryValue, and true only when the value holds exactly
// size bytes. A shorter value would leave the record's tail zero, which for a
// window's position is an empty rectangle, not a position.
bool ReadRegistryRecord(HKEY root, const char* subKey, const char* name, void* buffer, DWORD size);

// A text read: as ReadRegistryValue, and the result is NUL-terminated even when the
// stored data filled the buffer without one (the text is then cut by one
// character). With textTypesOnly, a value that is neither REG_SZ nor
// REG_EXPAND_SZ is a failure. size must be at least 1.
bool ReadRegistryText(HKEY root, const char* subKey, const char* name, char* buffer, DWORD size,
                      bool textTypesOnly = false);

// A value as it is stored, whatever its length: enough to write it back unchanged.
struct RegistryValueCopy {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

enum class RegistryRead {
    Read,
    // No key or no such value.
    Absent,
    // The value may be there but could not be read (access, a value that keeps
    // growing between the size and the read, ...).
    Failed,
};

// Reads the value whole, with its type. The copy is set only on Read.
RegistryRead ReadRegistryWhole(HKEY root, const char* subKey, const char* name, RegistryValueCopy& value);

// Creates or opens the key (non-volatile, KEY_WRITE) and stores size bytes as a
// REG_BINARY value. True only when both succeed.
bool WriteRegistryBinary(HKEY root, const char* subKey, const char* name, const void* data, DWORD size);

// As WriteRegistryBinary, with the value's type given: puts back a value read by
// ReadRegistryWhole as it was.
bool WriteRegistryTyped(HKEY root, const char* subKey, const char* name, const RegistryValueCopy& value);

// Removes one value of the key. True when the value is gone afterwards, also when
// there was none (or no key).
bool DeleteRegistryValue(HKEY root, const char* subKey, const char* name);
