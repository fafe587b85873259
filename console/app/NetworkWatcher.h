// The network-status watcher: a thread that waits for the runtime service's signal
// that the central server's reachability changed, and the hand-over of what follows
// (connection test, network flag, message, group check) to the main thread, which
// owns the file-objects server, the application's group fields and the snap-ins.
//
// The watcher never touches those itself. It marks the work pending and posts
// kNetworkStatusMessage to the main frame once one is registered; the frame runs the
// work from its top-level message loop only (never inside a snap-in request or a
// modal loop). Before the frame exists the start-up path runs it
// (RunPendingNetworkStatusWork). The watcher waits for the work to be done, or for
// the stop event, before it waits for the next change; on the stop event it drops
// work that has not started.
//
// One watcher per process.
#pragma once

#include <windows.h>

class CVOSApp;

inline constexpr char kNetworkStatusEventName[] = "Global\\KRC.VTRN.NetStatusChanged";
// Posted to the registered frame when work is pending; wParam and lParam 0.
inline constexpr UINT kNetworkStatusMessage = WM_APP + 0x120;

// The watcher thread; the parameter is the application object. COM is initialised
// for the thread's own apartment around CVOSApp::WatchNetworkStatus, whose result it
// answers.
DWORD WINAPI NetworkWatcherThreadProc(LPVOID app);

// The window that gets kNetworkStatusMessage; nullptr while there is none. Set by the
// main frame at the end of its creation (which also posts itself the message when
// work is already pending) and cleared when it is destroyed.
void SetNetworkStatusTarget(HWND frame);

// On the main thread: runs pending work, if any, and lets the watcher go on. True
// when there was work.
bool RunPendingNetworkStatusWork(CVOSApp& app);
bool IsNetworkStatusWorkPending();

// The name of the event the watcher opens; tests give their own so that watchers of
// other processes never take their signals. Call before the watcher starts.
void SetNetworkStatusEventName(const char* name);

// Signalled (manual reset) while work is pending; for whoever waits to see it.
HANDLE NetworkStatusPendingEvent();
