#pragma once
// Start-up steps that belong to other parts of the console: the splash window
// (console/frame/SplashWnd.cpp), the network-status watcher (NetworkWatcher.cpp),
// the main frame and the snap-in host (console/frame/MainFrameHost.cpp) and the
// replication question (console/admin/AppSettingsServices.cpp). The application
// object reaches them only through these functions and knows none of the classes
// behind them.

#include <windows.h>

class CVOSApp;

// WM_USER+20: sets the splash text (lParam: the text).
inline constexpr UINT kSplashSetTextMessage = WM_USER + 20;

// Thread of the splash window; the parameter is the application's splash-window
// field, written once the window exists. Ends on WM_QUIT.
DWORD WINAPI SplashThreadProc(LPVOID splashWindowField);

// Thread of the network-status watcher; the parameter is the application object.
// Ends when the application's stop event is signalled.
DWORD WINAPI NetworkWatcherThreadProc(LPVOID app);

// Hands the window module what it needs before the first window (the snap-in
// helper's host data).
void PrepareWindowModule(CVOSApp& app);

// Creates the main frame with no parent; its creation sets app.m_hMainFrame and
// closes the splash. False when it could not be created.
bool CreateMainFrame(CVOSApp& app);

// Tells every loaded snap-in to load app.m_currentGroup.
void BroadcastGroupToSnapins(CVOSApp& app);

// The main window as the snap-in helper reports it; none before the frame exists.
HWND SnapinHostMainWindow(CVOSApp& app);

// "Enable Replication?" when the storage is a server without replication and the
// user did not ask never to be asked again; when accepted, the replication settings.
void RunReplicationPrompt(CVOSApp& app);
