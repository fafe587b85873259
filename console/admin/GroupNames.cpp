/*
 * Checks group names against the rules shared by the Group Manager's dialogs: forbidden file-name
 * characters, a locale-aware comparison that ignores letter case, an uppercase key so that one
 * name has one entry in sets, and stems that would open a device.
 */
#include "console/admin/GroupNames.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr char kForbiddenCharacters[] = "\\/:*?\"<>|";
constexpr const char* kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};

} // namespace

bool IsAllowedGroupName(const char* name)
{
    // A null name fails and an empty name passes.
    return name != nullptr && std::strpbrk(name, kForbiddenCharacters) == nullptr;
}

bool SameGroupName(const std::string& a, const std::string& b)
{
    // Explicit lengths are passed, so the whole strings are compared in the user's locale,
    // ignoring case.
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string GroupNameKey(const std::string& name)
{
    if (name.empty())
        return name;
    // A first call measures the uppercase text and a second call writes it; if measuring fails,
    // the name is used unchanged as its own key.
    const int size = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, name.c_str(), static_cast<int>(name.size()),
                                  nullptr, 0);
    if (size <= 0)
        return name;
    std::string key(static_cast<size_t>(size), '\0');
    LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, name.c_str(), static_cast<int>(name.size()), key.data(), size);
    return key;
}

bool IsDeviceFileStem(const std::string& stem)
{
    std::string base = stem;
    // Trailing blanks and dots are dropped first, so "con. " is checked as "con".
    while (!base.empty() && (base.back() == ' ' || base.back() == '.'))
        base.pop_back();
    for (const char* device : kDeviceNames) {
        if (lstrcmpiA(base.c_str(), device) == 0)
            return true;
    }
    // Only the digits 1 to 9 count, so "COM0" and "COM10" are no devices, while "lpt3" is.
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9') {
        const std::string prefix = base.substr(0, 3);
        return lstrcmpiA(prefix.c_str(), "COM") == 0 || lstrcmpiA(prefix.c_str(), "LPT") == 0;
    }
    return false;
}
