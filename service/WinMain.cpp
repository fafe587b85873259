// KRCRepl: installs, removes or runs the krcrepl service, and can ask the suite's
// replication-manager window to close.
#include "service/CommandLine.h"
#include "service/ExceptionGuard.h"
#include "handles/WinHandles.h"
#include "service/ServiceStub.h"

#include <windows.h>

#include <string.h>

#include <string>

namespace krcrepl {
namespace {

static_assert(sizeof(void*) != 4 || sizeof(STARTUPINFOA) == 68, "STARTUPINFOA of the 32-bit build");
static_assert(sizeof(OSVERSIONINFOA) == 148);

bool IsNtFamily()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL known = GetVersionExA(&version);
#pragma GCC diagnostic pop
    return known && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// A launch that fails is not reported: the service runs without its companion.
void StartCompanionProgram()
{
    char programPath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, programPath, MAX_PATH);
    CharUpperA(programPath);

    std::string commandLine;
    if (!BuildCompanionCommandLine(programPath, commandLine))
        return;

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        handles::KernelHandle processHandle(process.hProcess);
        handles::KernelHandle threadHandle(process.hThread);
    }
}

int ProgramMain(char* commandLine)
{
    _strupr(commandLine);

    const Action action = ChooseAction(commandLine);
    if (action == Action::Quit) {
        // Without the window there is nobody to tell; a null window would post to ourselves.
        if (HWND manager = FindWindowA(kManagerWindowClass, kManagerWindowTitle))
            PostMessageA(manager, WM_DESTROY, 0, 0);
        return 0;
    }
    if (!IsNtFamily())
        return 0;
    if (!LoadServiceFunctions())
        return 0;

    switch (action) {
    case Action::Install:
        InstallService();
        return 0;
    case Action::Remove:
        RemoveService();
        return 0;
    default:
        break;
    }

    StartCompanionProgram();
    RunServiceDispatcher();
    return 0;
}

} // namespace
} // namespace krcrepl

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    static char empty[] = "";
    return krcrepl::RunWithExceptionMessage(krcrepl::ProgramMain, commandLine != nullptr ? commandLine : empty);
}
