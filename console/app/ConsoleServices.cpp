/*
 * Builds typed number and text access on the raw ReadUserValue and WriteUserValue, so every
 * implementation of the interface reads and writes them the same way.
 */
#include "console/app/ConsoleServices.h"

#include <vector>

// A failed read and a stored zero both return 0, so a caller cannot tell them apart.
DWORD ConsoleServices::ReadUserNumber(const char* name)
{
    DWORD value = 0;
    if (!ReadUserValue(name, &value, sizeof value))
        return 0;
    return value;
}

// size counts the terminating NUL. A size of 0 returns empty without reading at all.
std::string ConsoleServices::ReadUserString(const char* name, DWORD size)
{
    if (size == 0)
        return {};
    std::vector<char> buffer(size, '\0');
    if (!ReadUserValue(name, buffer.data(), size))
        return {};
    // A value stored without its NUL would otherwise run on past the buffer.
    buffer[size - 1] = '\0';
    // The conversion stops at the first NUL. With size 5 and a stored "abcdef", buffer[4] is
    // forced to NUL and the result is at most "abcd".
    return buffer.data();
}

bool ConsoleServices::WriteUserNumber(const char* name, DWORD value)
{
    return WriteUserValue(name, &value, sizeof value);
}

bool ConsoleServices::WriteUserString(const char* name, const std::string& text)
{
    // Writes the NUL as well. For "abc" the value is 4 bytes long.
    return WriteUserValue(name, text.c_str(), static_cast<DWORD>(text.size() + 1));
}
