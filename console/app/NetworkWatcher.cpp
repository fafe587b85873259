#include "console/app/NetworkWatcher.h"

#include <objbase.h>

#include <atomic>
#include <string>

#include "console/app/AppSeams.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"

namespace {

constexpr int kIdsServerDown = 101;
constexpr int kIdsServerUp = 102;

std::atomic<HWND> g_target{nullptr};
std::string g_eventName = kNetworkStatusEventName;
std::atomic<bool> g_pending{false};

// Manual reset: set while work waits for the main thread.
HANDLE PendingEvent()
{
    static HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// Auto reset: the main thread has finished one piece of work.
HANDLE DoneEvent()
{
    static HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

void MarkPending()
{
    ResetEvent(DoneEvent());
    g_pending.store(true);
    SetEvent(PendingEvent());
}

bool TakePending()
{
    if (!g_pending.exchange(false))
        return false;
    ResetEvent(PendingEvent());
    return true;
}

} // namespace

DWORD WINAPI NetworkWatcherThreadProc(LPVOID app)
{
    const handles::ComApartment com;
    return static_cast<DWORD>(static_cast<CVOSApp*>(app)->WatchNetworkStatus());
}

int CVOSApp::WatchNetworkStatus()
{
    const handles::KernelHandle status(OpenEventA(SYNCHRONIZE, FALSE, g_eventName.c_str()));
    if (!status)
        return -1;
    for (;;) {
        const HANDLE changes[2] = {m_hStopEvent.get(), status.get()};
        const DWORD signalled = WaitForMultipleObjects(2, changes, FALSE, INFINITE);
        if (signalled != WAIT_OBJECT_0 + 1)
            break;
        MarkPending();
        if (HWND frame = g_target.load())
            PostMessageA(frame, kNetworkStatusMessage, 0, 0);
        // The next change is looked at once the main thread is through with this one
        // (the user has dismissed the box).
        const HANDLE done[2] = {m_hStopEvent.get(), DoneEvent()};
        if (WaitForMultipleObjects(2, done, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
    }
    // Stopped (or a failed wait): work the main thread has not started is dropped, so
    // nothing reaches the servers after shutdown has begun to release them.
    TakePending();
    return 0;
}

void CVOSApp::HandleNetworkStatusChange()
{
    HWND frame = m_hMainFrame;
    const bool up = m_pFileObjects != nullptr && SUCCEEDED(m_pFileObjects->TestConnection(TRUE));
    m_bNetworkUp = up ? TRUE : FALSE;
    AppMessageBox(nullptr, AppText(up ? kIdsServerUp : kIdsServerDown), m_title.c_str(), MB_ICONEXCLAMATION);
    // The console may have been closed while the box was up; the snap-ins are then gone.
    if (frame != nullptr && !IsWindow(frame))
        return;
    VerifyLastGroup(true);
}

void SetNetworkStatusEventName(const char* name)
{
    g_eventName = name ? name : kNetworkStatusEventName;
}

void SetNetworkStatusTarget(HWND frame)
{
    g_target.store(frame);
}

bool RunPendingNetworkStatusWork(CVOSApp& app)
{
    if (!TakePending())
        return false;
    app.HandleNetworkStatusChange();
    SetEvent(DoneEvent());
    return true;
}

bool IsNetworkStatusWorkPending()
{
    return g_pending.load();
}

HANDLE NetworkStatusPendingEvent()
{
    return PendingEvent();
}
