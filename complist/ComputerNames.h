// Which texts the store accepts as computer names.
#pragma once

#include <cstddef>

inline constexpr size_t kMaxComputerName = 15;

// Every character printable in the C locale (0x20 to 0x7E).
inline bool IsPrintableName(const char* name)
{
    for (const char* c = name; *c != '\0'; ++c) {
        const unsigned char value = static_cast<unsigned char>(*c);
        if (value < 0x20 || value > 0x7E) {
            return false;
        }
    }
    return true;
}

// 1 to 15 printable characters.
inline bool IsValidComputerName(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    size_t length = 0;
    while (name[length] != '\0') {
        if (++length > kMaxComputerName) {
            return false;
        }
    }
    return IsPrintableName(name);
}
