// A stop control that arrives while the worker is ending must never reach the stop
// event after the worker has closed it: by then its handle is invalid, or already
// names some other object of the process.
#include "service/ServiceStub.h"

#include "handles/WinHandles.h"

#include <gtest/gtest.h>

#include <process.h>

namespace {

unsigned __stdcall RunWorker(void*)
{
    return krcrepl::ServiceWorker();
}

struct Signaller {
    handles::KernelHandle worker;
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
    } while (WaitForSingleObject(signaller->worker.get(), 0) == WAIT_TIMEOUT);
    return 0;
}

// The race shows only now and then, so it takes thousands of rounds to be seen; the
// rounds come in batches, each a case of its own, so that no single case runs long.
constexpr int kBatches = 10;
constexpr int kRoundsPerBatch = 200;

class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, SignallingWhileTheWorkerEndsNeverUsesAClosedEvent)
{
    ASSERT_TRUE(krcrepl::LoadServiceFunctions());
    // Each round: the worker starts, a stream of stop signals wakes it, and the
    // signals keep coming while it closes its event, as a stop control that was
    // already under way when the worker gave up accepting controls.
    constexpr int kSignallers = 3;
    Signaller signaller;
    for (int round = 0; round < kRoundsPerBatch; ++round) {
        signaller.worker.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunWorker, nullptr, 0, nullptr)));
        ASSERT_TRUE(signaller.worker);
        handles::KernelHandle owned[kSignallers];
        HANDLE signals[kSignallers] = {};
        for (int i = 0; i < kSignallers; ++i) {
            owned[i].reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Signal, &signaller, 0, nullptr)));
            ASSERT_TRUE(owned[i]);
            signals[i] = owned[i].get();
        }
        ASSERT_EQ(WaitForMultipleObjects(kSignallers, signals, TRUE, 60000), WAIT_OBJECT_0);
        for (handles::KernelHandle& signal : owned)
            signal.reset();
        DWORD code = 1;
        GetExitCodeThread(signaller.worker.get(), &code);
        signaller.worker.reset();
        ASSERT_EQ(code, 0u);
    }
    EXPECT_EQ(signaller.closedHandleUses, 0);
}

INSTANTIATE_TEST_SUITE_P(Batches, StopSignalTest, ::testing::Range(0, kBatches));

} // namespace
