// Entry point of VOS.exe.
#include <windows.h>

#include "console/app/UserPrompt.h"
#include "console/app/LastChance.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/MainFrameInstance.h"

namespace {

// Sets up the application's startup steps and language, then lets the command line decide: a
// switch that did its work ends the run with 0, one that failed with 1. Otherwise the application
// runs, either directly when NoSEH asks for it, or under last-chance handling that shows a crash
// report or an internal-error message system-modally over the desktop.
constexpr int kIdsInternalError = 17;

void ShowCrashReport(const char* report)
{
    Prompt().Tell(GetDesktopWindow(), report, theApp.Title().c_str(), MB_SYSTEMMODAL);
}

void ShowInternalError()
{
    const char* text = AppString(kIdsInternalError);
    // A missing resource string still shows the box, with empty text.
    Prompt().Tell(GetDesktopWindow(), text ? text : "", theApp.Title().c_str(), MB_SYSTEMMODAL);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    theApp.SetStartupSteps(&TheStartupSteps());
    theApp.InitLanguage();
    switch (theApp.ParseCommandLine(commandLine)) {
    case kCommandLineSwitchDone:
        return 0;
    case kCommandLineSwitchFailed:
        return 1;
    default:
        break;
    }
    if (theApp.NoSEH())
        return theApp.Run();
    return RunWithLastChanceHandling([] { return theApp.Run(); },
                                     LastChanceReports{ShowCrashReport, ShowInternalError});
}
