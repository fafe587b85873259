// The snap-ins' part of the main frame's creation, while the splash says how far it
// has got: the snap-ins loaded and initialised (their bands go into the side bar),
// the side bar's last band opened, the splash closed and "Ready" in the status bar.
#pragma once

#include <windows.h>

class CSnapinMgr;
class CVOSApp;
class CVOSHelper;

class FrameSnapinLoader {
public:
    FrameSnapinLoader(CVOSApp& app, CSnapinMgr& snapins, CVOSHelper& helper)
        : m_app(app), m_snapins(snapins), m_helper(helper)
    {
    }

    // The host's block must hold the frame's windows by then: the snap-ins ask for
    // them as they initialise.
    void Run(HWND sideBar);

private:
    // A line of the log and the splash's text for the step that begins.
    void Step(const char* logLine, int splashText);

    CVOSApp& m_app;
    CSnapinMgr& m_snapins;
    CVOSHelper& m_helper;
};
