#include "console/app/NetworkWatcher.h"

#include <objbase.h>

#include <atomic>
#include <string>

#include "handles/ComPtr.h"

namespace {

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

NetworkWatcher::NetworkWatcher() : m_stop(CreateEventA(nullptr, FALSE, FALSE, nullptr))
{
}

bool NetworkWatcher::Start()
{
    m_thread.reset(CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr));
    return static_cast<bool>(m_thread);
}

void NetworkWatcher::Stop(DWORD waitMs)
{
    if (m_stop)
        SetEvent(m_stop.get());
    if (m_thread)
        WaitForSingleObject(m_thread.get(), waitMs);
    m_stop.reset();
    m_thread.reset();
}

DWORD WINAPI NetworkWatcher::ThreadProc(LPVOID watcher)
{
    const handles::ComApartment com;
    return static_cast<DWORD>(static_cast<NetworkWatcher*>(watcher)->Watch());
}

int NetworkWatcher::Watch()
{
    const handles::KernelHandle status(OpenEventA(SYNCHRONIZE, FALSE, g_eventName.c_str()));
    if (!status)
        return -1;
    for (;;) {
        const HANDLE changes[2] = {m_stop.get(), status.get()};
        const DWORD signalled = WaitForMultipleObjects(2, changes, FALSE, INFINITE);
        if (signalled != WAIT_OBJECT_0 + 1)
            break;
        MarkPending();
        if (HWND frame = g_target.load())
            PostMessageA(frame, kNetworkStatusMessage, 0, 0);
        // The next change is looked at once the main thread is through with this one
        // (the user has dismissed the box).
        const HANDLE done[2] = {m_stop.get(), DoneEvent()};
        if (WaitForMultipleObjects(2, done, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
    }
    // Stopped (or a failed wait): work the main thread has not started is dropped, so
    // nothing reaches the servers after shutdown has begun to release them.
    TakePending();
    return 0;
}

void SetNetworkStatusEventName(const char* name)
{
    g_eventName = name ? name : kNetworkStatusEventName;
}

void SetNetworkStatusTarget(HWND frame)
{
    g_target.store(frame);
}

bool TakeNetworkStatusWork()
{
    return TakePending();
}

void FinishNetworkStatusWork()
{
    SetEvent(DoneEvent());
}

bool IsNetworkStatusWorkPending()
{
    return g_pending.load();
}

HANDLE NetworkStatusPendingEvent()
{
    return PendingEvent();
}
