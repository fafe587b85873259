// Network > Group Manager...: the Group Manager over the console's servers, then the
// current group checked again, since the window may have renamed or deleted it or
// made another group the default.
#include "console/groups/GroupManagerWindow.h"
#include "console/app/UserPrompt.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/ProgramSnapins.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"

#include <exception>

void RunGroupManagerWindow(HWND, HWND owner)
{
    if (theApp.FileObjects() != nullptr)
        theApp.FileObjects()->TestConnection(FALSE);
    if (!theApp.NetworkUp())
        Prompt().Tell(owner, AppText(IDS_CHANGES_TEMPORARY), theApp.Title().c_str(), MB_OK);

    const auto fileSpecs = [] { return SnapinFileSpecs(TheSnapinMgr()); };
    INT_PTR result = 0;
    try {
        result = RunGroupManager(theApp, fileSpecs, owner);
    } catch (const std::exception&) {
    }
    if (result == -1)
        return;
    theApp.VerifyLastGroup(false);
}
