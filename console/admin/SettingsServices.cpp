/*
 * Thin wrappers over the optional callbacks of SettingsServices. Each checks that its callback is
 * set, so an unset one reads as absent and writes as failed. They turn numbers and texts into the
 * byte buffers the callbacks take.
 */
#include "console/admin/SettingsServices.h"

#include <vector>

void SettingsServices::Log(const char* line) const
{
    if (log)
        log(line);
}

DWORD SettingsServices::ReadUserNumber(const char* name) const
{
    DWORD value = 0;
    if (!readUserValue || !readUserValue(name, &value, sizeof value))
        return 0;
    return value;
}

std::string SettingsServices::ReadUserText(const char* name, DWORD size) const
{
    if (!readUserValue || size == 0)
        return {};
    std::vector<char> buffer(size, '\0');
    if (!readUserValue(name, buffer.data(), size))
        return {};
    // A value stored without its NUL would otherwise run on past the buffer.
    buffer[size - 1] = '\0';
    return buffer.data();
}

bool SettingsServices::WriteUserNumber(const char* name, DWORD value) const
{
    return writeUserValue && writeUserValue(name, &value, sizeof value);
}

bool SettingsServices::WriteUserText(const char* name, const std::string& text) const
{
    return writeUserValue && writeUserValue(name, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool SettingsServices::DeleteUserValue(const char* name) const
{
    return deleteUserValue && deleteUserValue(name);
}
