/*
 * Drives the snap-ins' start-up in a fixed order, announcing each step in the log and on the
 * splash. Once the snap-ins are initialised, it opens the side bar's last band, closes the splash
 * and shows the ready text in the status bar.
 */
#include "console/frame/FrameSnapinLoader.h"

#include <commctrl.h>

#include <string>

#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/snapins/SnapinMgr.h"
#include "console/snapins/VOSHelper.h"
#include "outside/language/ResourceIds.h"
#include "ui/ReBarCtrl.h"

void FrameSnapinLoader::Step(const char* logLine, int splashText)
{
    if (logLine != nullptr)
        m_app.Log(logLine);
    const std::string text = AppText(splashText);
    m_app.SetSplashText(text.c_str());
}

void FrameSnapinLoader::Run(HWND sideBar)
{
    Step("Initializing Dll Data", IDS_SPLASH_INITIALIZING_DATA);
    Step("Loading Snapins", IDS_SPLASH_LOADING_SNAPINS);
    m_snapins.LoadSnapins();
    Step("Initializing Snapins", IDS_SPLASH_INITIALIZING_SNAPINS);
    m_snapins.InitializeSnapins();

    ui::ReBarCtrl bar(sideBar);
    // The last band is maximised only when there is one; with no bands, bands - 1 would be -1.
    const int bands = static_cast<int>(bar.send(RB_GETBANDCOUNT));
    if (bands > 0)
        bar.maximizeBand(static_cast<UINT>(bands - 1), false);

    Step(nullptr, IDS_SPLASH_DONE);
    m_app.CloseSplash();

    const std::string ready = AppText(IDS_READY);
    m_helper.SetStatusText(ready.c_str());
}
