#pragma once
// What start-up needs from the console's windows, which stand above the application
// object: the splash window, the snap-in host and the main frame, and the replication
// question. The program hands its own to the application object before it runs
// (console/frame); the application object knows none of the classes behind them. One
// that was handed none starts no window: its sign-in and group check still run, as
// the tests of start-up drive them.

#include <windows.h>

class CVOSApp;

// WM_USER+20: sets the splash text (lParam: the text).
inline constexpr UINT kSplashSetTextMessage = WM_USER + 20;

class StartupSteps {
public:
    virtual ~StartupSteps() = default;

    // Hands the window module what it needs before the first window (the snap-in
    // helper's host data).
    virtual void PrepareWindowModule(CVOSApp& app) = 0;

    // Starts the splash window's thread, which writes *splashWindow once the window
    // exists and ends on WM_QUIT; the thread's handle, nullptr when it did not start.
    virtual HANDLE StartSplashThread(HWND* splashWindow, DWORD* threadId) = 0;

    // Creates the main frame with no parent; its creation tells app its main window and
    // closes the splash. False when it could not be created.
    virtual bool CreateMainFrame(CVOSApp& app) = 0;

    // Tells every loaded snap-in to load app.CurrentGroup().
    virtual void BroadcastGroupToSnapins(CVOSApp& app) = 0;

    // The main window as the snap-in helper reports it; none before the frame exists.
    virtual HWND SnapinHostMainWindow(CVOSApp& app) = 0;

    // "Enable Replication?" when the storage is a server without replication and the
    // user did not ask never to be asked again; when accepted, the replication settings.
    virtual void RunReplicationPrompt(CVOSApp& app) = 0;
};
