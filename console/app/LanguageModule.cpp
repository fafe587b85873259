/*
 * Chooses, locates and loads the console's language module and then reads its title and
 * application name from it. LanguageModuleName maps the language value to a file name.
 * LanguageModulePath places that name in the "Path" folder or else in ProgramFolder.
 * LoadConsoleLanguage loads the module, shows a box for any failure, and then switches the UI's
 * resources to the module.
 */
#include "console/app/LanguageModule.h"

#include <windows.h>

#include "console/app/UserPrompt.h"
#include "console/app/StringResources.h"
#include "ui/ResourceModule.h"

namespace {

constexpr char kLoadFailureText[] =
    "Failure Loading The Required Language Dll.\n\nPlease Contact Kestrane For Support.";
constexpr char kLoadFailureCaption[] = "Dunmgr -- Dll Load Error --2";
constexpr char kExceptionCaption[] = "Error...";
// String ids read from the loaded module through AppString.
constexpr int kIdsTitle = 13;
constexpr int kIdsApplicationName = 14;

// An empty folder stays empty rather than becoming a lone "\".
void EnsureTrailingBackslash(std::string& folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
}

} // namespace

// Only 2 and 3 have their own files; 1, 0 and every other value take the default name.
const char* LanguageModuleName(unsigned long language)
{
    switch (language) {
    case 2:
        return "dmfr4.dll";
    case 3:
        return "dmger4.dll";
    default:
        return "qv6eng.dll";
    }
}

// pathValue counts only when it was read and is not null; an empty value falls back to
// programFolder. For example, "C:\VOS" gives "C:\VOS\" followed by the module name.
std::string LanguageModulePath(unsigned long language, bool pathRead, const char* pathValue,
                               const std::string& programFolder)
{
    std::string folder = pathRead && pathValue ? pathValue : "";
    if (folder.empty())
        folder = programFolder;
    EnsureTrailingBackslash(folder);
    return folder + LanguageModuleName(language);
}

std::string ProgramFolder()
{
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the name was cut off, so it is treated like a failure and gives
    // an empty folder.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    std::string folder(path, length);
    const std::size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// A std::exception shows its text first; any other exception is swallowed. Both then fall through
// to the load-failure box, so every failure ends with that box and false.
bool LoadConsoleLanguage(const std::string& path, std::string* title, std::string* appName)
{
    bool loaded = false;
    try {
        loaded = LoadLanguageModule(path.c_str());
    } catch (const std::exception& error) {
        Prompt().Tell(GetDesktopWindow(), error.what(), kExceptionCaption, MB_SYSTEMMODAL);
    } catch (...) {
    }
    if (!loaded) {
        Prompt().Tell(GetDesktopWindow(), kLoadFailureText, kLoadFailureCaption, MB_ICONHAND);
        return false;
    }
    const char* titleText = AppString(kIdsTitle);
    const char* nameText = AppString(kIdsApplicationName);
    *title = titleText ? titleText : "";
    *appName = nameText ? nameText : "";
    // Dialogs, menus, icons and bitmaps come from the module from now on.
    ui::setResourceModule(StringSource().ModuleHandle());
    return true;
}
