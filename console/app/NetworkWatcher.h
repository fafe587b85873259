// The network-status watcher: a thread that waits for the runtime service's signal
// that the central server's reachability changed, and the hand-over of what follows
// (connection test, network flag, message, group check) to the main thread, which
// owns the file-objects server, the application's group and the snap-ins.
//
// The watcher never touches those itself. It marks the work pending and posts
// kNetworkStatusMessage to the main frame once one is registered; the frame runs the
// work from its top-level message loop only (never inside a snap-in request or a
// modal loop). Before the frame exists the start-up path runs it. The watcher waits
// for the work to be done, or for its stop, before it waits for the next change; on
// the stop it drops work that has not started.
//
// One watcher per process.
#pragma once

#include <windows.h>

#include "handles/WinHandles.h"

inline constexpr char kNetworkStatusEventName[] = "Global\\KRC.VTRN.NetStatusChanged";
// Posted to the registered frame when work is pending; wParam and lParam 0.
inline constexpr UINT kNetworkStatusMessage = WM_APP + 0x120;

class NetworkWatcher {
public:
    NetworkWatcher();
    NetworkWatcher(const NetworkWatcher&) = delete;
    NetworkWatcher& operator=(const NetworkWatcher&) = delete;

    // Starts the thread, which ends at once with -1 without the runtime service's
    // event and with 0 when stopped. False when the thread could not start.
    bool Start();
    // Tells the thread to stop and waits for it, at most waitMs; a stopped watcher
    // does not start again.
    void Stop(DWORD waitMs);
    // The running thread; null before Start and after Stop.
    HANDLE Thread() const { return m_thread.get(); }

private:
    static DWORD WINAPI ThreadProc(LPVOID watcher);
    int Watch();

    handles::KernelHandle m_stop;
    handles::KernelHandle m_thread;
};

// The window that gets kNetworkStatusMessage; nullptr while there is none. Set by the
// main frame at the end of its creation (which also posts itself the message when
// work is already pending) and cleared when it is destroyed.
void SetNetworkStatusTarget(HWND frame);

// On the main thread: true when work was pending, which is then the caller's to do;
// the caller calls FinishNetworkStatusWork once it is done.
bool TakeNetworkStatusWork();
// Lets the watcher look at the next change.
void FinishNetworkStatusWork();
bool IsNetworkStatusWorkPending();

// The name of the event the watcher opens; tests give their own so that watchers of
// other processes never take their signals. Call before the watcher starts.
void SetNetworkStatusEventName(const char* name);

// Signalled (manual reset) while work is pending; for whoever waits to see it.
HANDLE NetworkStatusPendingEvent();
