// A stop control that arrives while the worker is ending must never reach the stop
// event after the worker has closed it: by then its handle is invalid, or already
// names some other object of the process.
#include "service/ServiceStub.h"

#include <gtest/gtest.h>

#include <process.h>

namespace {

unsigned __stdcall RunWorker(void*)
{
    return krcrepl::ServiceWorker();
}

struct Signaller {
    HANDLE worker = nullptr;
    LONG closedHandleUses = 0;
};

// Signals until the worker has ended, counting the signals that met a closed handle.
unsigned __stdcall Signal(void* context)
{
    auto* signaller = static_cast<Signaller*>(context);
    do {
        SetLastError(ERROR_SUCCESS);
        krcrepl::SignalStopEvent();
        if (GetLastError() == ERROR_INVALID_HANDLE)
            InterlockedIncrement(&signaller->closedHandleUses);
    } while (WaitForSingleObject(signaller->worker, 0) == WAIT_TIMEOUT);
    return 0;
}

TEST(StopSignalTest, SignallingWhileTheWorkerEndsNeverUsesAClosedEvent)
{
    ASSERT_TRUE(krcrepl::LoadServiceFunctions());
    // Each round: the worker starts, a stream of stop signals wakes it, and the
    // signals keep coming while it closes its event, as a stop control that was
    // already under way when the worker gave up accepting controls.
    constexpr int kRounds = 2000;
    constexpr int kSignallers = 3;
    Signaller signaller;
    for (int round = 0; round < kRounds; ++round) {
        signaller.worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunWorker, nullptr, 0, nullptr));
        ASSERT_NE(signaller.worker, nullptr);
        HANDLE signals[kSignallers] = {};
        for (HANDLE& signal : signals) {
            signal = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Signal, &signaller, 0, nullptr));
            ASSERT_NE(signal, nullptr);
        }
        ASSERT_EQ(WaitForMultipleObjects(kSignallers, signals, TRUE, 60000), WAIT_OBJECT_0);
        for (HANDLE signal : signals)
            CloseHandle(signal);
        DWORD code = 1;
        GetExitCodeThread(signaller.worker, &code);
        CloseHandle(signaller.worker);
        ASSERT_EQ(code, 0u);
    }
    EXPECT_EQ(signaller.closedHandleUses, 0);
}

}  // namespace
