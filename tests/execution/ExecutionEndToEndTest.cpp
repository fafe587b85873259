// Immediate execution end to end: the SQLite store queues each new operation, the
// worker sends command 801 through the stand-in file-objects server over TCP to a
// runtime-service peer on 127.0.0.1:34348. Every computer gets 127.0.0.1 as its
// stored address, so nothing leaves this machine. The clock is the test's own: the
// retry timer fires at once and moves it on by its 30 seconds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "complist/ComputerList.h"
#include "complist/ExecutionQueue.h"
#include "suite/peers/RuntimeServicePeer.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/ExecutionFakes.h"
#include "tests/support/TestSupport.h"

namespace {

// Every wait in these tests is capped at this many milliseconds (60 seconds), so a run that never
// ends fails the test instead of hanging it.
constexpr DWORD kBound = 60000;
// AddOperation writes this as each computer's stored address, so every send binds to the peer
// listening on this machine.
constexpr char kLoopback[] = "127.0.0.1";

// Fields read back from the store for one operation. found stays false when the lookup failed or
// returned no row, and the other fields then keep these defaults.
struct StoredOperation {
    bool found = false;
    long status = 0;
    HRESULT result = S_OK;
    std::string remarks;
};

class ExecutionEndToEnd : public testing::Test {
protected:
    // The server is registered and the peer is listening before the store opens, because an
    // operation added later may be sent at once. holdRuns false hands runs to the thread pool, and
    // useComServer makes CreateFileObjects go through the registered server rather than
    // RecordingFileObjects.
    void SetUp() override
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
        ASSERT_TRUE(peer_.Start(kRuntimeServicePort)) << "port busy, error " << peer_.LastError();
        env_.holdRuns = false;
        env_.autoTimers = true;
        env_.useComServer = true;
        // The store's data folder comes from host_, which points at this test's temporary folder.
        ASSERT_EQ(S_OK, CreateComputerList(&store_, &host_));
        ASSERT_EQ(S_OK, store_->Open("complist.db"));
    }

    void TearDown() override
    {
        // The store is destroyed first so that no new run or retry starts; only then are pool runs
        // waited for and the peer stopped. Tests that destroy the store themselves set store_ to
        // null, so it is not destroyed twice.
        if (store_ != nullptr)
            DestroyComputerList(store_);
        EXPECT_TRUE(env_.WaitRunsIdle(kBound));
        peer_.Stop();
    }

    // Stores the loopback address for the computer, then adds one pending operation. Returns the
    // id the store assigned, which the tests compare with the second parameter of command 801.
    long AddOperation(const char* computer, long appId, long itemId, long priority)
    {
        const std::string address = kLoopback;
        EXPECT_EQ(S_OK,
                  store_->SetSysInfo(computer, kAddressAppId, kAddressItemId,
                                     reinterpret_cast<const BYTE*>(address.c_str()),
                                     static_cast<long>(address.size() + 1)));
        PendingOperation op{};
        op.app_id = appId;
        op.id = itemId;
        long opId = 0;
        // With a nonzero priority this also queues the operation for sending; priority 0 only
        // stores it (see PriorityZeroIsStoredButNotSent).
        EXPECT_EQ(S_OK, store_->AddPendingOperation(computer, &op, priority, &opId));
        EXPECT_NE(0, opId);
        return opId;
    }

    // Reads one row back. The remarks are copied into a std::string before the row is handed to
    // FreePendingOperation, so the result stays valid after the row is freed.
    StoredOperation Stored(const char* computer, long opId)
    {
        StoredOperation s;
        PendingOperation* op = nullptr;
        if (FAILED(store_->GetPendingOperation(computer, opId, &op)) || op == nullptr)
            return s;
        s.found = true;
        s.status = op->status;
        s.result = op->result;
        // A null remarks pointer leaves s.remarks empty, which the tests read as "nothing
        // written".
        if (op->remarks != nullptr)
            s.remarks = op->remarks;
        store_->FreePendingOperation(op);
        return s;
    }

    // The command-801 messages the peer received; anything else that reached the
    // port (another program's notice to the local service) is not this test's.
    std::vector<ReceivedCommand> Executes()
    {
        std::vector<ReceivedCommand> executes;
        for (auto& r : peer_.Received()) {
            if (r.parsed && r.command == INVOKE_EXECUTE_PENDING_OPERATION)
                executes.push_back(r);
        }
        return executes;
    }

    // Returns true once at least count execute messages have arrived. Between checks it blocks
    // until the peer holds one more message than it does now, so it wakes on each arrival instead
    // of spinning. A message of another command also wakes it, and the loop simply checks again.
    bool WaitForExecutes(size_t count, DWORD timeoutMs)
    {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            if (Executes().size() >= count)
                return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline)
                return false;
            // Only the time left before the deadline is passed, so the whole wait never exceeds
            // timeoutMs.
            peer_.WaitForCount(peer_.ReceivedCount() + 1, static_cast<DWORD>(deadline - now));
        }
    }

    // Members are destroyed in reverse order, so env_ outlives the others and its destructor's
    // wait for pool runs comes last.
    TestEnvironment env_;
    RuntimeServicePeer peer_;
    vos_test::TempFolder folder_{"execution"};
    // folder_ is declared before host_, so its path already exists when host_ is built from it.
    vos_test::DataFolderHost host_{folder_.path() + "\\"};
    IComputerList* store_ = nullptr;
};

// One add gives exactly one send, whose parameters are the application id followed by the
// operation id. A successful answer leaves the row pending and writes no remarks.
TEST_F(ExecutionEndToEnd, NewOperationReachesTheRuntimeServiceAsCommand801)
{
    const long opId = AddOperation("WKS-1", 11, 3, 1);
    ASSERT_TRUE(WaitForExecutes(1, kBound));
    ASSERT_TRUE(env_.WaitRunsIdle(kBound));

    const auto received = Executes();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ((std::vector<int32_t>{11, static_cast<int32_t>(opId)}), received[0].params);
    // The same 60 bytes that the worker test expects from ExpectedRequest for two parameters.
    EXPECT_EQ(60u, received[0].wire.size());

    const StoredOperation stored = Stored("WKS-1", opId);
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(PendingOpPending, stored.status);
    EXPECT_EQ("", stored.remarks);
}

TEST_F(ExecutionEndToEnd, PriorityZeroIsStoredButNotSent)
{
    AddOperation("WKS-1", 11, 3, 0);
    ASSERT_TRUE(env_.WaitRunsIdle(kBound));
    // No run reached the pool at all, so the operation was never taken up.
    EXPECT_EQ(0, env_.SubmittedToPool());
    EXPECT_TRUE(Executes().empty());
}

// The peer answers E_FAIL every time. After five sends the entry stops, and the last remark no
// longer counts retries.
TEST_F(ExecutionEndToEnd, FailuresAreRetriedAndStopAfterTheFifthSend)
{
    peer_.SetDefaultAnswer(PeerAnswer::Status(E_FAIL));
    const long opId = AddOperation("WKS-2", 11, 4, 1);
    ASSERT_TRUE(WaitForExecutes(5, kBound));
    ASSERT_TRUE(env_.WaitRunsIdle(kBound));

    const auto received = Executes();
    EXPECT_EQ(5u, received.size());
    for (const auto& r : received) {
        EXPECT_EQ((std::vector<int32_t>{11, static_cast<int32_t>(opId)}), r.params);
    }
    const StoredOperation stored = Stored("WKS-2", opId);
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(PendingOpPending, stored.status);
    EXPECT_EQ(E_FAIL, stored.result);
    EXPECT_EQ("Immediate execution failed (0x80004005), waiting for update interval", stored.remarks);
    // Four retries, each 30 seconds after the failure before it.
    EXPECT_EQ((std::vector<DWORD>{30000, 30000, 30000, 30000}), env_.Arms());
}

// Three broken answers are queued (a dropped connection, three stray bytes and a failing status)
// before a success. Each counts as one failure, so the third leaves "2 retries left" and arms the
// timer a third time.
TEST_F(ExecutionEndToEnd, BrokenAnswersCountAsFailuresUntilASendSucceeds)
{
    peer_.QueueAnswers({PeerAnswer::CloseConnection(), PeerAnswer::RawBytes({1, 2, 3}),
                        PeerAnswer::Status(static_cast<HRESULT>(0x80070005)), PeerAnswer::Status(S_OK)});
    const long opId = AddOperation("WKS-3", 11, 4, 1);
    ASSERT_TRUE(WaitForExecutes(4, kBound));
    ASSERT_TRUE(env_.WaitRunsIdle(kBound));

    EXPECT_EQ(4u, Executes().size());
    const StoredOperation stored = Stored("WKS-3", opId);
    ASSERT_TRUE(stored.found);
    // The success writes nothing: the last failure's remarks stay.
    EXPECT_EQ(static_cast<HRESULT>(0x80070005), stored.result);
    EXPECT_EQ("Immediate execution failed (0x80070005), 2 retries left", stored.remarks);
    EXPECT_EQ(3u, env_.Arms().size());
}

// E_NOTIMPL ends the entry after a single send and writes nothing back.
TEST_F(ExecutionEndToEnd, NotImplementedAnswerEndsTheEntry)
{
    peer_.SetDefaultAnswer(PeerAnswer::Status(E_NOTIMPL));
    const long opId = AddOperation("WKS-4", 11, 4, 1);
    ASSERT_TRUE(WaitForExecutes(1, kBound));
    ASSERT_TRUE(env_.WaitRunsIdle(kBound));
    EXPECT_EQ(1u, Executes().size());
    EXPECT_EQ("", Stored("WKS-4", opId).remarks);
}

// The runs are held, so nothing is sent until RunAllHeld. Each run takes the highest-priority
// entry in the queue, not the one it was submitted for, so the sends go out as 5, 3, 1.
TEST_F(ExecutionEndToEnd, QueuedEntriesLeaveInPriorityOrder)
{
    env_.holdRuns = true;
    const long low = AddOperation("LOW", 11, 1, 1);
    const long high = AddOperation("HIGH", 11, 2, 5);
    const long middle = AddOperation("MIDDLE", 11, 3, 3);
    ASSERT_EQ(3u, env_.HeldCount());
    ASSERT_EQ(3, env_.RunAllHeld());

    const auto received = Executes();
    ASSERT_EQ(3u, received.size());
    EXPECT_EQ(high, received[0].params.at(1));
    EXPECT_EQ(middle, received[1].params.at(1));
    EXPECT_EQ(low, received[2].params.at(1));
}

// The deletes happen while the runs are still held. All three runs still execute, but only KEPT's
// operation is sent; deleting the computer also takes its operation away.
TEST_F(ExecutionEndToEnd, DeletedOperationOrComputerIsNotSent)
{
    env_.holdRuns = true;
    const long first = AddOperation("GONE-OP", 11, 1, 1);
    AddOperation("GONE-PC", 11, 1, 1);
    const long kept = AddOperation("KEPT", 11, 1, 1);
    ASSERT_EQ(S_OK, store_->DeletePendingOperation("GONE-OP", first));
    ASSERT_EQ(S_OK, store_->DeleteComputer("GONE-PC"));
    ASSERT_EQ(3, env_.RunAllHeld());

    const auto received = Executes();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(kept, received[0].params.at(1));
}

// Twenty operations each fail their first send and then wait on a real 30-second timer. Destroying
// the store before that timer fires must end those waits without any further send.
TEST_F(ExecutionEndToEnd, StoreDestroyedWhileRunsArePendingDoesNotCrash)
{
    peer_.SetDefaultAnswer(PeerAnswer::Status(E_FAIL));
    // Real timers: retries wait their 30 seconds unless the store goes away.
    env_.realTimers = true;
    constexpr int kOperations = 20;
    for (int i = 0; i < kOperations; ++i) {
        AddOperation(("WKS-" + std::to_string(100 + i)).c_str(), 11, 1, 1);
    }
    ASSERT_TRUE(WaitForExecutes(kOperations, kBound));
    ASSERT_TRUE(env_.WaitArmed(kBound));

    DestroyComputerList(store_);
    store_ = nullptr;
    // Destroying the store stopped the retry timer: nothing more was sent.
    const size_t afterDestroy = Executes().size();
    ASSERT_TRUE(env_.WaitRunsIdle(kBound));
    EXPECT_EQ(afterDestroy, Executes().size());
    // Exactly one send per operation: the first attempt only.
    EXPECT_EQ(static_cast<size_t>(kOperations), afterDestroy);
}

// The store is destroyed while runs may still be starting. Sends made before the destroy are
// allowed, but none may follow it, so the count is at most one per operation.
TEST_F(ExecutionEndToEnd, StoreDestroyedRightAfterAddingDoesNotCrash)
{
    constexpr int kOperations = 20;
    for (int i = 0; i < kOperations; ++i) {
        AddOperation(("PC-" + std::to_string(i)).c_str(), 11, 1, 1);
    }
    DestroyComputerList(store_);
    store_ = nullptr;
    const size_t afterDestroy = Executes().size();
    ASSERT_TRUE(env_.WaitRunsIdle(kBound));
    EXPECT_EQ(afterDestroy, Executes().size());
    EXPECT_LE(afterDestroy, static_cast<size_t>(kOperations));
}

} // namespace
