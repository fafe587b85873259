// Network > Group Manager...: the Group Manager over the console's servers, then the
// current group checked again, since the window may have renamed or deleted it or
// made another group the default.
#include "console/admin/GroupManagerWindow.h"
#include "console/app/AppSeams.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/VOSFrameWnd.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"

#include <exception>

void RunGroupManagerWindow(HWND, HWND owner)
{
    if (theApp.m_pFileObjects != nullptr)
        theApp.m_pFileObjects->TestConnection(FALSE);
    if (!theApp.m_bNetworkUp)
        AppMessageBox(owner, AppText(IDS_CHANGES_TEMPORARY), theApp.m_title.c_str(), MB_OK);

    GroupManagerContext context;
    context.fileObjects = theApp.m_pFileObjects;
    context.privileges = theApp.m_pPrivilege;
    context.title = theApp.m_title;
    context.fileSpecs = [] { return SnapinFileSpecs(TheSnapinMgr()); };
    context.log = [](const char* line) { theApp.Log(line); };
    INT_PTR result = 0;
    try {
        result = RunGroupManager(context, owner);
    } catch (const std::exception&) {
    }
    if (result == -1)
        return;
    theApp.VerifyLastGroup(false);
}
