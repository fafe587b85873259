// The program's snap-in host, helper and main frame, and the start-up steps of the
// application object that reach them.
#include "console/app/NetworkWatcher.h"
#include "console/app/PendingStartupSteps.h"
#include "console/app/VOSApp.h"
#include "console/frame/VOSFrameWnd.h"
#include "console/snapins/SnapinMgr.h"

CSnapinMgr& TheSnapinMgr()
{
    static CSnapinMgr snapins;
    return snapins;
}

CVOSHelper& TheVOSHelper()
{
    static CVOSHelper helper;
    return helper;
}

CVOSFrameWnd& TheMainFrame()
{
    static CVOSFrameWnd frame(theApp, TheSnapinMgr(), TheVOSHelper());
    return frame;
}

void PrepareWindowModule(CVOSApp&)
{
    TheVOSHelper().Init(&TheMainFrame().HostData(), &TheSnapinMgr());
    TheSnapinMgr().SetSite(&TheMainFrame());
}

bool CreateMainFrame(CVOSApp& app)
{
    // A status change seen during start-up is dealt with before the snap-ins load.
    RunPendingNetworkStatusWork(app);
    return TheMainFrame().CreateFrame() != nullptr;
}

void BroadcastGroupToSnapins(CVOSApp& app)
{
    TheSnapinMgr().SetGroup(app.m_currentGroup.c_str());
}

HWND SnapinHostMainWindow(CVOSApp&)
{
    return TheVOSHelper().GetMainWindow();
}
