// Entry point of VOS.exe.
#include <windows.h>

#include <exception>

#include "console/app/AppSeams.h"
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
        return theApp.Run();
    } catch (...) {
        const char* text = AppString(kIdsInternalError);
        AppMessageBox(GetDesktopWindow(), text ? text : "", theApp.m_title.c_str(), MB_SYSTEMMODAL);
        return 0;
    }
}
