/*
 * Checks a storage name and turns it into a full path inside a given folder. ResolveStorageName
 * drops one leading separator and splits the rest on '\' or '/'. It checks each component with
 * IsAllowedComponent, which in turn uses IsDeviceName, and joins the accepted components with '\'
 * after the folder. One refused component refuses the whole name, so a path is returned only when
 * every part passed.
 */
#include "suite/fileobjects/StorageNames.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace fileobjects {
namespace {

// Checked against the name as given, before the leading separator is removed.
constexpr std::size_t kMaxName = 259;

// Windows also takes the superscript digits one to three as port numbers.
bool IsSuperscriptPortDigit(char c)
{
    // The byte goes through the ANSI code page; a byte that is no whole character there fails, and
    // then counts as no port digit.
    wchar_t wide = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &wide, 1) != 1)
        return false;
    return wide == L'\u00B9' || wide == L'\u00B2' || wide == L'\u00B3';
}

bool IsDeviceName(std::string_view component)
{
    // Windows treats "NUL.txt" and "nul " as the device too: compare the part before
    // the first dot, blanks trimmed.
    std::string base(component.substr(0, component.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    // Upper-cased so that "com1.log" and "Com1 " both become "COM1" and match.
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static constexpr std::array<std::string_view, 6> kFixed = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kFixed.begin(), kFixed.end(), base) != kFixed.end())
        return true;
    // Only four-character bases count, so "COM1" and "LPT9" are devices but "COM10" is not.
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
        ((base[3] >= '0' && base[3] <= '9') || IsSuperscriptPortDigit(base[3])))
        return true;
    return false;
}

bool IsAllowedComponent(std::string_view component)
{
    // An empty component comes from a doubled or trailing separator, as in "a\\b" or "a\".
    if (component.empty() || component == "." || component == "..")
        return false;
    if (component.back() == '.' || component.back() == ' ')
        return false;
    for (unsigned char c : component) {
        // Refusing ':' also refuses a drive such as "C:" and a stream name such as "a:b".
        if (c < 32 || std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return !IsDeviceName(component);
}

} // namespace

std::optional<std::string> ResolveStorageName(const std::string& folder, const char* name)
{
    if (!name || folder.empty())
        return std::nullopt;
    std::string_view rest(name);
    if (rest.size() > kMaxName)
        return std::nullopt;
    // Only one separator is removed: "\\server\x" keeps a leading '\', whose empty first component
    // is then refused, so UNC names fail.
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
        rest.remove_prefix(1);
    // A name of only "\" or "/" is refused here.
    if (rest.empty())
        return std::nullopt;

    std::string relative;
    while (true) {
        const auto cut = rest.find_first_of("\\/");
        const std::string_view component = rest.substr(0, cut);
        if (!IsAllowedComponent(component))
            return std::nullopt;
        relative.append(component);
        if (cut == std::string_view::npos)
            break;
        relative.push_back('\\');
        rest.remove_prefix(cut + 1);
    }
    // Example: folder "C:\store\" and name "/sub/a.txt" give "C:\store\sub\a.txt"; forward slashes
    // become '\'.
    return folder + relative;
}

} // namespace fileobjects
