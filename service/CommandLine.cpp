/*
 * Picks the program's action from an upper-cased command line by substring search, and builds the
 * quoted command line of the companion program in a subfolder of the program's own folder.
 */
#include "service/CommandLine.h"

#include <windows.h>

#include <cstring>

namespace krcrepl {

namespace {
constexpr const char* kQuitOption = "-QUIT";
constexpr const char* kQuitOptionSlash = "/QUIT";
constexpr const char* kInstallOption = "-INSTALL";
constexpr const char* kRemoveOption = "-REMOVE";
constexpr const char* kProgramFileName = "KRCREPL.EXE";
constexpr const char* kCompanionProgram = "TRWN\\KRCPROX2.EXE";
} // namespace

Action ChooseAction(const char* upperCommandLine)
{
    // A null command line is treated as empty, so it runs the service.
    const char* text = upperCommandLine != nullptr ? upperCommandLine : "";
    // An option is found anywhere in the line, even inside a path; quit is tested first, so a line
    // holding both -QUIT and -INSTALL quits.
    if (std::strstr(text, kQuitOption) != nullptr || std::strstr(text, kQuitOptionSlash) != nullptr)
        return Action::Quit;
    if (std::strstr(text, kInstallOption) != nullptr)
        return Action::Install;
    if (std::strstr(text, kRemoveOption) != nullptr)
        return Action::Remove;
    return Action::RunService;
}

bool BuildCompanionCommandLine(const char* upperProgramPath, std::string& commandLine)
{
    const char* found = std::strstr(upperProgramPath, kProgramFileName);
    if (found == nullptr)
        return false;
    // Keeps everything before the first occurrence of the program's name, so C:\APP\KRCREPL.EXE
    // gives C:\APP\TRWN\KRCPROX2.EXE.
    std::string path(upperProgramPath, static_cast<size_t>(found - upperProgramPath));
    path += kCompanionProgram;
    // A cut-off path would name some other file; better to start nothing.
    if (path.size() > MAX_PATH - 1)
        return false;
    commandLine = "\"" + path + "\"";
    return true;
}

} // namespace krcrepl
