#include "console/storage/GroupNames.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

constexpr char kForbiddenCharacters[] = "\\/:*?\"<>|";
constexpr const char* kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};

// Ports are numbered 0 to 9, and Windows also reads the superscript digits one to
// three of the ANSI code page as port numbers.
bool IsPortDigit(char c)
{
    if (c >= '0' && c <= '9')
        return true;
    wchar_t wide = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &wide, 1) != 1)
        return false;
    return wide == L'\u00B9' || wide == L'\u00B2' || wide == L'\u00B3';
}

} // namespace

bool IsAllowedGroupName(const char* name)
{
    return name != nullptr && std::strpbrk(name, kForbiddenCharacters) == nullptr;
}

bool SameGroupName(const std::string& a, const std::string& b)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string GroupNameKey(const std::string& name)
{
    if (name.empty())
        return name;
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
    // Windows takes "NUL.tar.gz" for NUL as well: what counts is the part before the
    // first dot, so a group "NUL.tar" would have no file of its own either.
    std::string base = stem.substr(0, stem.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (const char* device : kDeviceNames) {
        if (lstrcmpiA(base.c_str(), device) == 0)
            return true;
    }
    if (base.size() == 4 && IsPortDigit(base[3])) {
        const std::string prefix = base.substr(0, 3);
        return lstrcmpiA(prefix.c_str(), "COM") == 0 || lstrcmpiA(prefix.c_str(), "LPT") == 0;
    }
    return false;
}

bool WindowTextFitsCodePage(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // A code page that stores every character takes no check (nor the flag below).
    if (length <= 0 || GetACP() == CP_UTF8)
        return true;
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    if (got <= 0)
        return true;
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), got, nullptr, 0, nullptr,
                                         &usedDefault);
    return size > 0 && usedDefault == FALSE;
}
