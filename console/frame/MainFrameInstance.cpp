/*
 * Makes the program's single main frame on first use and gives the application its start-up steps,
 * each of which reaches the frame, the snap-in host or the helper. PrepareWindowModule ties the
 * helper to the frame's host data and makes the frame the host's site. CreateMainFrame then
 * creates the window.
 */
#include "console/frame/MainFrameInstance.h"

#include "console/app/NetworkWatcher.h"
#include "console/app/StartupSteps.h"
#include "console/app/VOSApp.h"
#include "console/frame/ProgramSnapins.h"
#include "console/frame/SplashWnd.h"
#include "console/frame/VOSFrameWnd.h"
#include "console/snapins/SnapinMgr.h"
#include "console/storage/ReplicationOffer.h"

CVOSFrameWnd& TheMainFrame()
{
    // The arguments are evaluated first, so the snap-in host and helper exist before the frame is
    // built.
    static CVOSFrameWnd frame(theApp, TheSnapinMgr(), TheVOSHelper());
    return frame;
}

namespace {

class MainFrameStartupSteps final : public StartupSteps {
public:
    void PrepareWindowModule(CVOSApp&) override
    {
        TheVOSHelper().Init(&TheMainFrame().HostData(), &TheSnapinMgr());
        TheSnapinMgr().SetSite(&TheMainFrame());
    }

    HANDLE StartSplashThread(HWND* splashWindow, DWORD* threadId) override
    {
        // The splash thread writes its window into the field that splashWindow points at, and the
        // new thread's id goes to threadId.
        return CreateThread(nullptr, 0, SplashThreadProc, splashWindow, 0, threadId);
    }

    bool CreateMainFrame(CVOSApp& app) override
    {
        // A status change seen during start-up is dealt with before the snap-ins load.
        app.RunPendingNetworkStatusWork();
        return TheMainFrame().CreateFrame() != nullptr;
    }

    void BroadcastGroupToSnapins(CVOSApp& app) override { TheSnapinMgr().SetGroup(app.CurrentGroup().c_str()); }

    HWND SnapinHostMainWindow(CVOSApp&) override { return TheVOSHelper().GetMainWindow(); }

    // Whatever window is active at that moment owns the prompt.
    void RunReplicationPrompt(CVOSApp& app) override { RunReplicationOffer(app, GetActiveWindow()); }
};

} // namespace

StartupSteps& TheStartupSteps()
{
    static MainFrameStartupSteps steps;
    return steps;
}
