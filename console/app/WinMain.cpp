// Entry point of VOS.exe.
#include <windows.h>

#include "console/app/AppSeams.h"
#include "console/app/SEHGuard.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"

namespace {

constexpr int kIdsInternalError = 17;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    theApp.InitLanguage();
    switch (theApp.ParseCommandLine(commandLine)) {
    case kCommandLineSwitchDone:
        return 0;
    case kCommandLineSwitchFailed:
        return 1;
    default:
        break;
    }
    if (theApp.m_bNoSEH)
        return theApp.Run();
    try {
        return GuardedCall([] { return theApp.Run(); });
    } catch (const CSEHException& crash) {
        AppMessageBox(GetDesktopWindow(), crash.what(), theApp.m_title.c_str(), MB_SYSTEMMODAL);
        // Out of the entry point, so the process ends through the system's handling
        // of an unhandled exception.
        throw;
    } catch (...) {
        const char* text = AppString(kIdsInternalError);
        AppMessageBox(GetDesktopWindow(), text ? text : "", theApp.m_title.c_str(), MB_SYSTEMMODAL);
        return 0;
    }
}
