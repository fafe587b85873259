// Immediate execution against a recording file-objects object and an in-memory
// store: what is sent, where to, and what is written back on failure.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "complist/ExecutionQueue.h"
#include "complist/ImmediateExecutionWorker.h"
#include "handles/WinHandles.h"
#include "tests/execution/FakeComputerList.h"
#include "tests/support/ExecutionFakes.h"

namespace {

constexpr HRESULT kUnreachable = static_cast<HRESULT>(0x800704C9); // connection refused

// Keeps every byte of the string, including embedded NULs when the string was built with an
// explicit length.
std::vector<BYTE> Blob(const std::string& bytes)
{
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// The exact request bytes the worker should send: command 801 with the application id first, then
// the operation id.
std::vector<BYTE> ExpectedRequest(int appId, int opId)
{
    CInvokeData msg(INVOKE_EXECUTE_PENDING_OPERATION);
    msg.AddParam(appId);
    msg.AddParam(opId);
    std::vector<BYTE> b(msg.GetSize(INVOKE_PART_REQUEST));
    msg.Serialize(b.data(), static_cast<uint32_t>(b.size()), INVOKE_PART_REQUEST);
    return b;
}

// Thread entry for Shutdown, which waits for submitted runs; running it on its own thread lets the
// test thread keep running held runs meanwhile.
DWORD WINAPI ShutdownQueue(LPVOID queue)
{
    static_cast<ExecutionQueue*>(queue)->Shutdown();
    return 0;
}

class ExecutionWorker : public testing::Test {
protected:
    // Shuts the queue down while running whatever runs are still held, as the thread
    // pool would: the shutdown waits for them.
    void FinishHeld(ExecutionQueue& queue)
    {
        const handles::KernelHandle t(CreateThread(nullptr, 0, ShutdownQueue, &queue, 0, nullptr));
        ASSERT_TRUE(t);
        do {
            env_.RunAllHeld();
        } while (WaitForSingleObject(t.get(), 10) == WAIT_TIMEOUT);
        EXPECT_EQ(0u, env_.HeldCount());
    }

    void TearDown() override
    {
        // Every object created for a send was released, every reply handed back.
        EXPECT_EQ(0, env_.script.alive.load());
        EXPECT_EQ(0, env_.script.outstandingReplies.load());
    }

    // Declared before store_, so store_ is destroyed first and the environment last.
    TestEnvironment env_;
    FakeComputerList store_;
};

// One send, bound to "WINSERVER:<computer>:34348" with the 60-byte request, and the run returns
// S_OK.
TEST_F(ExecutionWorker, SendsCommand801WithApplicationThenOperation)
{
    store_.AddOperation(5, 11);
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    ASSERT_EQ(1u, env_.HeldCount());
    // Starts at 1 so the check sees the run's own return value of S_OK.
    DWORD result = 1;
    ASSERT_TRUE(env_.RunOneHeld(&result));
    EXPECT_EQ(static_cast<DWORD>(S_OK), result);

    const auto sent = env_.script.Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("WINSERVER:PC1:34348", sent[0].location);
    EXPECT_EQ(ExpectedRequest(11, 5), sent[0].request);
    EXPECT_EQ(60u, sent[0].request.size());
    // A successful send changes nothing in the store.
    EXPECT_TRUE(store_.Updates().empty());
    EXPECT_EQ(0u, env_.HeldCount());
}

// Priorities 5, 1 and -7 go out in that order; a negative priority is simply the lowest.
TEST_F(ExecutionWorker, HighestPriorityLeavesFirst)
{
    store_.AddOperation(1, 11);
    store_.AddOperation(2, 11);
    store_.AddOperation(3, 11);
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("LOW", 1, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("HIGH", 2, 11, 5), kExecutionPushWaitMs));
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("NEGATIVE", 3, 11, -7), kExecutionPushWaitMs));
    ASSERT_EQ(3u, env_.HeldCount());
    ASSERT_EQ(3, env_.RunAllHeld());

    const auto sent = env_.script.Sent();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ("WINSERVER:HIGH:34348", sent[0].location);
    EXPECT_EQ("WINSERVER:LOW:34348", sent[1].location);
    EXPECT_EQ("WINSERVER:NEGATIVE:34348", sent[2].location);
}

// less(a, b) is true only when a's priority is below b's. Equal priorities are not less either
// way, so the queue's own rule decides ties.
TEST_F(ExecutionWorker, WorkItemLessComparesSignedPriorities)
{
    ExecutionWorkItemLess less;
    EXPECT_TRUE(less(MakeItem("A", 1, 1, -1), MakeItem("B", 1, 1, 1)));
    EXPECT_FALSE(less(MakeItem("A", 1, 1, 5), MakeItem("B", 1, 1, 1)));
    EXPECT_FALSE(less(MakeItem("A", 1, 1, 2), MakeItem("B", 1, 1, 2)));
}

// Table cases carry their own test names.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.name);
}

// stored false writes no address value at all; blob is the raw value otherwise, with any NULs it
// contains.
struct AddressCase {
    const char* name;
    bool stored;
    std::string blob;
    const char* expectedLocation;
};

class AddressTable : public ExecutionWorker, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressTable, BindsToTheStoredAddressOrTheName)
{
    const AddressCase& c = GetParam();
    store_.AddOperation(9, 11);
    if (c.stored)
        store_.SetAddress("WKS-7", Blob(c.blob));
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("WKS-7", 9, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    const auto sent = env_.script.Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(c.expectedLocation, sent[0].location);
}

// A value is used only up to its first NUL or its size, whichever comes first. Values that are
// empty, or that contain a colon, blank or control character, or that run to 300 bytes, fall back
// to the computer name.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTable,
    testing::Values(
        AddressCase{"StoredAddress", true, std::string("127.0.0.9\0", 10), "WINSERVER:127.0.0.9:34348"},
        AddressCase{"NoValue", false, "", "WINSERVER:WKS-7:34348"},
        AddressCase{"EmptyValue", true, std::string("\0", 1), "WINSERVER:WKS-7:34348"},
        AddressCase{"ZeroLengthValue", true, "", "WINSERVER:WKS-7:34348"},
        AddressCase{"ValueWithoutNulEndsAtItsSize", true, "127.0.0.5", "WINSERVER:127.0.0.5:34348"},
        AddressCase{"TextEndsAtFirstNul", true, std::string("127.0.0.6\0:99", 13), "WINSERVER:127.0.0.6:34348"},
        AddressCase{"ColonWouldMoveThePort", true, std::string("127.0.0.1:80\0", 13), "WINSERVER:WKS-7:34348"},
        AddressCase{"BlankInValue", true, std::string("127.0.0.1 x\0", 12), "WINSERVER:WKS-7:34348"},
        AddressCase{"ControlCharacterInValue", true, std::string("127.0.0.1\r\n\0", 12), "WINSERVER:WKS-7:34348"},
        AddressCase{"OverlongValue", true, std::string(300, 'a'), "WINSERVER:WKS-7:34348"}),
    CaseName<AddressCase>);

// "BAD:1" holds a colon, so it cannot stand in a location. Nothing is sent, and E_INVALIDARG is
// written back like a failed send.
TEST_F(ExecutionWorker, ComputerNameThatIsNoServerNameIsNotSent)
{
    store_.AddOperation(4, 11);
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("BAD:1", 4, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    EXPECT_TRUE(env_.script.Sent().empty());
    const auto updates = store_.Updates();
    ASSERT_EQ(1u, updates.size());
    EXPECT_EQ(E_INVALIDARG, updates[0].result);
    FinishHeld(queue);
}

// A failing Invoke and a failing reply status count alike. Three failures write three remarks,
// counting down 4, 3, 2, and the fourth send succeeds and writes nothing.
TEST_F(ExecutionWorker, ThreeFailuresThenSuccessWriteThreeRemarks)
{
    store_.AddOperation(5, 11);
    env_.script.Queue({InvokeOutcome::Fails(E_FAIL), InvokeOutcome::Replies(kUnreachable), InvokeOutcome::Fails(E_FAIL),
                       InvokeOutcome::Replies(S_OK)});
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    EXPECT_EQ(4, env_.RunAllHeldAndRetries());

    EXPECT_EQ(4u, env_.script.Sent().size());
    const auto updates = store_.Updates();
    ASSERT_EQ(3u, updates.size());
    EXPECT_EQ("Immediate execution failed (0x80004005), 4 retries left", updates[0].remarks);
    EXPECT_EQ("Immediate execution failed (0x800704C9), 3 retries left", updates[1].remarks);
    EXPECT_EQ("Immediate execution failed (0x80004005), 2 retries left", updates[2].remarks);
    EXPECT_EQ(kUnreachable, updates[1].result);
    for (const auto& u : updates) {
        EXPECT_EQ("PC1", u.computer);
        EXPECT_EQ(5, u.opId);
        EXPECT_EQ(PendingOpPending, u.status);
    }
}

// There are five sends in all. After send k the remark shows 5 - k retries left for k from 1 to 4,
// and the fifth says it waits for the update interval. No timer stays armed and no entry stays
// waiting.
TEST_F(ExecutionWorker, FifthFailureWaitsForTheUpdateIntervalAndStops)
{
    store_.AddOperation(5, 11);
    env_.script.SetDefault(InvokeOutcome::Replies(E_FAIL));
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    EXPECT_EQ(5, env_.RunAllHeldAndRetries());

    EXPECT_EQ(5u, env_.script.Sent().size());
    const auto updates = store_.Updates();
    ASSERT_EQ(5u, updates.size());
    const char* expected[] = {
        "Immediate execution failed (0x80004005), 4 retries left",
        "Immediate execution failed (0x80004005), 3 retries left",
        "Immediate execution failed (0x80004005), 2 retries left",
        "Immediate execution failed (0x80004005), 1 retries left",
        "Immediate execution failed (0x80004005), waiting for update interval",
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], updates[i].remarks);
        EXPECT_EQ(E_FAIL, updates[i].result);
        EXPECT_EQ(PendingOpPending, updates[i].status);
    }
    EXPECT_EQ(0u, env_.HeldCount());
    EXPECT_FALSE(env_.AnyTimerArmed());
    EXPECT_EQ(0u, queue.WaitingCount());
}

// After the first failure, the entry leaves the runs and waits on the queue's timer for 30000 ms.
TEST_F(ExecutionWorker, RetryWaitsOnTheTimerThirtySecondsAfterTheFailure)
{
    store_.AddOperation(5, 11);
    env_.script.Queue({InvokeOutcome::Fails(E_FAIL), InvokeOutcome::Fails(E_FAIL)});
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    // No run waits for the retry: the entry waits on the queue's timer.
    EXPECT_EQ(0u, env_.HeldCount());
    EXPECT_EQ(1u, queue.WaitingCount());
    EXPECT_EQ((std::vector<DWORD>{30000}), env_.Arms());

    // One millisecond short of the 30 seconds, nothing is submitted; the last millisecond makes
    // the retry due.
    env_.Advance(29999);
    EXPECT_EQ(0u, env_.HeldCount());
    env_.Advance(1);
    ASSERT_EQ(1u, env_.HeldCount());
    ASSERT_TRUE(env_.RunOneHeld());
    const auto sent = env_.script.Sent();
    ASSERT_EQ(2u, sent.size());
    // 30 seconds in 100-nanosecond units is 300,000,000 between the two send times.
    EXPECT_EQ(30ULL * 10000000, sent[1].at - sent[0].at);
    // The second failure sets the timer for another whole 30 seconds.
    EXPECT_EQ((std::vector<DWORD>{30000, 30000}), env_.Arms());
    FinishHeld(queue);
}

// The clock is moved back an hour after the failure, but the retry still goes out when the timer
// fires.
TEST_F(ExecutionWorker, ClockSetBackSendsTheRetryWhenTheTimerComes)
{
    store_.AddOperation(5, 11);
    env_.script.Queue({InvokeOutcome::Fails(E_FAIL)});
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    env_.now -= 3600ULL * 10000000;
    // However far back the clock went, the entry is due: it is not held back an hour.
    ASSERT_EQ(1, env_.FireArmedTimers());
    ASSERT_TRUE(env_.RunOneHeld());
    EXPECT_EQ(2u, env_.script.Sent().size());
    // Only one arm is recorded because the second send gets the default S_OK answer.
    EXPECT_EQ((std::vector<DWORD>{30000}), env_.Arms());
}

struct RetryOrderCase {
    const char* name;
    LONG failedPriority;
    LONG newPriority;
    const char* secondSend; // computer of the send that follows the first failure
};

class RetryOrderTable : public ExecutionWorker, public testing::WithParamInterface<RetryOrderCase> {};

// Thirty seconds after FAILED's first failure its retry is due just as NEW is pushed, so two runs
// are held. The first run takes the higher priority, and on equal priorities NEW, which has never
// been sent, goes first.
TEST_P(RetryOrderTable, DueRetryAndNewEntryLeaveByPriorityFirstSendsFirstOnTies)
{
    const RetryOrderCase& c = GetParam();
    store_.AddOperation(1, 11);
    store_.AddOperation(2, 11);
    env_.script.Queue({InvokeOutcome::Fails(E_FAIL)});
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("FAILED", 1, 11, c.failedPriority), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    env_.Advance(30000);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("NEW", 2, 11, c.newPriority), kExecutionPushWaitMs));
    ASSERT_EQ(2u, env_.HeldCount());
    ASSERT_TRUE(env_.RunOneHeld());
    const auto sent = env_.script.Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(std::string("WINSERVER:") + c.secondSend + ":34348", sent[1].location);
    FinishHeld(queue);
}

INSTANTIATE_TEST_SUITE_P(RetryOrder, RetryOrderTable,
                         testing::Values(RetryOrderCase{"EqualPrioritiesNewFirst", 1, 1, "NEW"},
                                         RetryOrderCase{"HigherRetryFirst", 5, 1, "FAILED"},
                                         RetryOrderCase{"HigherNewFirst", 1, 5, "NEW"}),
                         CaseName<RetryOrderCase>);

// Many operations for computers that do not answer: each still gets five sends,
// 30 seconds apart, the highest priorities first, while no more runs than the
// pool's share are ever handed to it.
TEST_F(ExecutionWorker, ManyFailingOperationsKeepTheScheduleWithBoundedRuns)
{
    // Two hundred operations with priorities op % 7 (0 to 6), and every send fails.
    constexpr int kOperations = 200;
    env_.script.SetDefault(InvokeOutcome::Fails(kUnreachable));
    ExecutionQueue queue(store_);
    for (int op = 1; op <= kOperations; ++op) {
        store_.AddOperation(op, 11);
        ASSERT_TRUE(queue.PushAndSubmit(
            MakeItem(("PC" + std::to_string(op)).c_str(), static_cast<DWORD>(op), 11, op % 7), kExecutionPushWaitMs));
    }
    for (int round = 0; round < static_cast<int>(kExecutionMaxSends); ++round) {
        // Each round holds kMaxConcurrentRuns runs, whatever the number of entries.
        EXPECT_EQ(static_cast<size_t>(kMaxConcurrentRuns), env_.HeldCount()) << "round " << round;
        env_.RunAllHeld();
        // Each round sends every operation once more: 200 after the first round, 400 after the
        // second, and so on.
        EXPECT_EQ(static_cast<size_t>(kOperations) * (round + 1), env_.script.Sent().size());
        if (round + 1 < static_cast<int>(kExecutionMaxSends)) {
            EXPECT_EQ(static_cast<size_t>(kOperations), queue.WaitingCount());
            env_.Advance(30000);
        }
    }
    EXPECT_FALSE(env_.AnyTimerArmed());
    EXPECT_EQ(0u, queue.WaitingCount());
    EXPECT_EQ(0u, env_.HeldCount());

    const auto sent = env_.script.Sent();
    std::map<int, std::vector<ULONGLONG>> sendTimes;
    for (size_t i = 0; i < sent.size(); ++i) {
        // Collects each operation's send times so its spacing can be checked below.
        const int opId = SentOperationId(sent[i].request);
        sendTimes[opId].push_back(sent[i].at);
        // Within a round, the priorities come highest first.
        if (i % kOperations != 0) {
            EXPECT_GE(SentOperationId(sent[i - 1].request) % 7, opId % 7) << "send " << i;
        }
    }
    ASSERT_EQ(static_cast<size_t>(kOperations), sendTimes.size());
    for (const auto& [opId, times] : sendTimes) {
        ASSERT_EQ(5u, times.size()) << "operation " << opId;
        for (size_t k = 0; k < times.size(); ++k) {
            // Send k of every operation lies k times 30 seconds after kStart, so no retry slips
            // even with 200 entries waiting.
            EXPECT_EQ(TestEnvironment::kStart + k * 30ULL * 10000000, times[k])
                << "operation " << opId << " send " << k;
        }
    }
    const auto updates = store_.Updates();
    // One update per send: 200 operations times five sends.
    ASSERT_EQ(static_cast<size_t>(kOperations) * kExecutionMaxSends, updates.size());
    EXPECT_EQ("Immediate execution failed (0x800704C9), waiting for update interval", updates.back().remarks);
}

// What the runtime service (or the sending) answers, named.
struct OutcomeCase {
    const char* name;
    InvokeOutcome outcome;
};

class NotImplTable : public ExecutionWorker, public testing::WithParamInterface<OutcomeCase> {};

// E_NOTIMPL, whether from Invoke or as the reply's result, ends the entry after one send with
// nothing written and no retry.
TEST_P(NotImplTable, EndsTheEntrySilently)
{
    store_.AddOperation(5, 11);
    env_.script.SetDefault(GetParam().outcome);
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    EXPECT_EQ(1, env_.RunAllHeld());
    EXPECT_EQ(1u, env_.script.Sent().size());
    EXPECT_TRUE(store_.Updates().empty());
}

INSTANTIATE_TEST_SUITE_P(NotImpl, NotImplTable,
                         testing::Values(OutcomeCase{"FromInvoke", InvokeOutcome::Fails(E_NOTIMPL)},
                                         OutcomeCase{"AsReplyResult", InvokeOutcome::Replies(E_NOTIMPL)}),
                         CaseName<OutcomeCase>);

class BadReplyTable : public ExecutionWorker, public testing::WithParamInterface<OutcomeCase> {};

// A missing, short, truncated or inconsistent reply is written back as E_FAIL and waits for a
// retry like any other failure.
TEST_P(BadReplyTable, CountsAsAFailedSend)
{
    store_.AddOperation(5, 11);
    env_.script.Queue({GetParam().outcome});
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    const auto updates = store_.Updates();
    ASSERT_EQ(1u, updates.size());
    EXPECT_EQ(E_FAIL, updates[0].result);
    EXPECT_EQ("Immediate execution failed (0x80004005), 4 retries left", updates[0].remarks);
    EXPECT_EQ(1u, queue.WaitingCount()); // the retry waits for its 30 seconds
    FinishHeld(queue);
}

InvokeOutcome RawReply(std::vector<uint8_t> bytes)
{
    // The other fields keep their defaults, so Invoke succeeds and hands out exactly these bytes.
    InvokeOutcome o;
    o.rawReply = std::move(bytes);
    return o;
}

// A valid success reply carrying one reply parameter, with its last byte cut off, so the message
// ends before the data it announces.
std::vector<uint8_t> TruncatedSuccess()
{
    CInvokeData ok(801);
    ok.SetResult(S_OK);
    ok.AddReplyParam(1);
    std::vector<uint8_t> b(ok.GetSize(INVOKE_PART_REPLY));
    ok.Serialize(b.data(), static_cast<uint32_t>(b.size()), INVOKE_PART_REPLY);
    b.pop_back();
    return b;
}

INSTANTIATE_TEST_SUITE_P(BadReplies, BadReplyTable,
                         testing::Values(OutcomeCase{"NoReply", InvokeOutcome{S_OK, S_OK, true, {}}},
                                         OutcomeCase{"TwentyBytes", RawReply(std::vector<uint8_t>(20, 0))},
                                         OutcomeCase{"TruncatedSuccess", RawReply(TruncatedSuccess())},
                                         OutcomeCase{"HugeCounts", RawReply([] {
                                                         std::vector<uint8_t> b(40, 0);
                                                         b[4] = 1;                             // part: reply
                                                         b[32] = b[33] = b[34] = b[35] = 0xFF; // reply count
                                                         return b;
                                                     }())}),
                         CaseName<OutcomeCase>);

// A failure to create the object is recorded with its own code and starts the same countdown of
// retries.
TEST_F(ExecutionWorker, CreationFailureIsWrittenBack)
{
    store_.AddOperation(5, 11);
    env_.createResult = REGDB_E_CLASSNOTREG;
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    const auto updates = store_.Updates();
    ASSERT_EQ(1u, updates.size());
    EXPECT_EQ(REGDB_E_CLASSNOTREG, updates[0].result);
    EXPECT_EQ("Immediate execution failed (0x80040154), 4 retries left", updates[0].remarks);
    FinishHeld(queue);
}

// Operation id 0 is sent once, but nothing is written back and no retry follows, so RunAllHeld
// ends after one run.
TEST_F(ExecutionWorker, OperationIdZeroIsNeverWrittenBack)
{
    store_.AddOperation(0, 11);
    env_.script.SetDefault(InvokeOutcome::Fails(E_FAIL));
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 0, 11, 1), kExecutionPushWaitMs));
    EXPECT_EQ(1, env_.RunAllHeld());
    EXPECT_EQ(1u, env_.script.Sent().size());
    EXPECT_TRUE(store_.Updates().empty());
}

// The run still happens, but finding the operation gone, it creates no object and sends nothing.
TEST_F(ExecutionWorker, OperationDeletedBeforeItsRunIsNotSent)
{
    store_.AddOperation(5, 11);
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    store_.RemoveOperation(5);
    EXPECT_EQ(1, env_.RunAllHeld());
    EXPECT_TRUE(env_.script.Sent().empty());
    EXPECT_EQ(0, env_.script.created.load());
    EXPECT_TRUE(store_.Updates().empty());
}

// The retry run takes place, sees the operation gone and does not send again; only the first
// failure's update remains.
TEST_F(ExecutionWorker, OperationDeletedWhileItsRetryWaitsIsNotSentAgain)
{
    store_.AddOperation(5, 11);
    env_.script.SetDefault(InvokeOutcome::Fails(E_FAIL));
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    ASSERT_TRUE(env_.RunOneHeld());
    store_.RemoveOperation(5);
    EXPECT_EQ(1, env_.RunAllHeldAndRetries());
    EXPECT_EQ(1u, env_.script.Sent().size());
    EXPECT_EQ(1u, store_.Updates().size());
}

// The id exists, but for application 7 rather than 11, so the entry is dropped without a send.
TEST_F(ExecutionWorker, IdGivenToAnotherApplicationIsNotSent)
{
    store_.AddOperation(5, 7); // the id now belongs to an operation of application 7
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    EXPECT_EQ(1, env_.RunAllHeld());
    EXPECT_TRUE(env_.script.Sent().empty());
}

DWORD WINAPI TakeQueueMutexAndExit(LPVOID context)
{
    // Ends while owning the mutex: the next wait reports it abandoned.
    static_cast<ExecutionQueue::Shared*>(context)->LockQueue(0);
    return 0;
}

DWORD WINAPI RunHeldOnOtherThread(LPVOID env)
{
    return static_cast<TestEnvironment*>(env)->RunOneHeld() ? 0 : 1;
}

// The push that meets the abandoned mutex must still release it; otherwise the runner thread below
// would wait until its 30-second limit.
TEST_F(ExecutionWorker, AbandonedQueueMutexIsReleasedAgain)
{
    store_.AddOperation(1, 11);
    store_.AddOperation(2, 11);
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 1, 11, 1), kExecutionPushWaitMs));
    void* shared = env_.HeldContext(0);
    ASSERT_NE(nullptr, shared);
    const handles::KernelHandle t(CreateThread(nullptr, 0, TakeQueueMutexAndExit, shared, 0, nullptr));
    ASSERT_TRUE(t);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.get(), 10000));

    // The abandoned wait is not taken for a clean one: nothing is pushed.
    EXPECT_FALSE(queue.PushAndSubmit(MakeItem("PC2", 2, 11, 9), kExecutionPushWaitMs));
    // Only the first push's run is held; the refused push submitted nothing.
    EXPECT_EQ(1u, env_.HeldCount());

    // Had this thread kept the mutex, a run on another thread could not take it.
    const handles::KernelHandle runner(CreateThread(nullptr, 0, RunHeldOnOtherThread, &env_, 0, nullptr));
    ASSERT_TRUE(runner);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(runner.get(), 30000));
    const auto sent = env_.script.Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("WINSERVER:PC1:34348", sent[0].location);
}

// taken is signalled once the mutex is held; release tells the holding thread to let go.
struct MutexHolder {
    ExecutionQueue::Shared* shared;
    handles::KernelHandle taken;
    handles::KernelHandle release;
};

// Returns 1 if the mutex cannot be taken within 10 seconds. Otherwise it holds it until released,
// or for at most 30 seconds.
DWORD WINAPI HoldQueueMutex(LPVOID context)
{
    auto* h = static_cast<MutexHolder*>(context);
    if (!h->shared->LockQueue(10000))
        return 1;
    SetEvent(h->taken.get());
    WaitForSingleObject(h->release.get(), 30000);
    h->shared->UnlockQueue();
    return 0;
}

TEST_F(ExecutionWorker, PushGivesUpWhenTheMutexStaysTaken)
{
    store_.AddOperation(1, 11);
    store_.AddOperation(2, 11);
    ExecutionQueue queue(store_);
    ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 1, 11, 1), kExecutionPushWaitMs));
    MutexHolder holder{static_cast<ExecutionQueue::Shared*>(env_.HeldContext(0)),
                       handles::KernelHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
                       handles::KernelHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr))};
    const handles::KernelHandle t(CreateThread(nullptr, 0, HoldQueueMutex, &holder, 0, nullptr));
    ASSERT_TRUE(t);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holder.taken.get(), 10000));

    // A 50 ms wait against a mutex held by another thread ends in refusal instead of blocking the
    // caller.
    EXPECT_FALSE(queue.PushAndSubmit(MakeItem("PC2", 2, 11, 1), 50));
    EXPECT_EQ(1u, env_.HeldCount()); // nothing submitted for the refused push

    SetEvent(holder.release.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.get(), 30000));
    // Once the mutex is free again, the run held from the first push proceeds as normal.
    EXPECT_EQ(1, env_.RunAllHeld());
    const auto sent = env_.script.Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("WINSERVER:PC1:34348", sent[0].location);
}

TEST_F(ExecutionWorker, ShutdownStopsAWaitingRetryAtOnceAndWritesNothingMore)
{
    store_.AddOperation(5, 11);
    env_.script.SetDefault(InvokeOutcome::Fails(E_FAIL));
    // Real timers: unless the shutdown ends the wait, the retry would sit for the full 30 seconds.
    env_.realTimers = true;
    {
        ExecutionQueue queue(store_);
        ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
        ASSERT_TRUE(env_.RunOneHeld()); // the first send fails; the system's timer waits 30 s
        ASSERT_TRUE(env_.WaitArmed(10000));
        const int callsBefore = store_.StoreCalls();
        // Well inside the 30 seconds: the shutdown does not wait for the timer.
        const handles::KernelHandle t(CreateThread(nullptr, 0, ShutdownQueue, &queue, 0, nullptr));
        ASSERT_TRUE(t);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.get(), 10000));
        // Shutting down makes no store call, and afterwards nothing is waiting and new pushes are
        // refused.
        EXPECT_EQ(callsBefore, store_.StoreCalls());
        EXPECT_EQ(0u, queue.WaitingCount());
        EXPECT_FALSE(queue.PushAndSubmit(MakeItem("PC1", 5, 11, 1), kExecutionPushWaitMs));
    }
    EXPECT_EQ(0u, env_.HeldCount());
    EXPECT_EQ(1u, env_.script.Sent().size());
    EXPECT_EQ(1u, store_.Updates().size());
}

// Runs that only start after the queue began closing touch neither the store nor the server: no
// object is created and nothing is sent.
TEST_F(ExecutionWorker, RunsStartingAfterShutdownLeaveStoreAndServerAlone)
{
    for (long id = 1; id <= 3; ++id)
        store_.AddOperation(id, 11);
    {
        ExecutionQueue queue(store_);
        for (DWORD id = 1; id <= 3; ++id) {
            ASSERT_TRUE(queue.PushAndSubmit(MakeItem("PC1", id, 11, 1), kExecutionPushWaitMs));
        }
        auto* shared = static_cast<ExecutionQueue::Shared*>(env_.HeldContext(0));
        ASSERT_NE(nullptr, shared);
        const int callsBefore = store_.StoreCalls();
        // The shutdown waits for the three submitted runs; they start only once it has
        // closed the queue, as pool threads that were slow to pick them up would.
        const handles::KernelHandle t(CreateThread(nullptr, 0, ShutdownQueue, &queue, 0, nullptr));
        ASSERT_TRUE(t);
        // Polls Closing in steps of about 1 ms, for up to 10000 steps.
        for (int i = 0; i < 10000 && !shared->Closing(); ++i)
            WaitForSingleObject(t.get(), 1);
        ASSERT_TRUE(shared->Closing());
        EXPECT_EQ(3, env_.RunAllHeld());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.get(), 30000));
        EXPECT_EQ(callsBefore, store_.StoreCalls());
    }
    EXPECT_TRUE(env_.script.Sent().empty());
    EXPECT_EQ(0, env_.script.created.load());
}

TEST(StoredServerName, TakesAtMostTheValueSize)
{
    const BYTE value[] = {'1', '2', '7', '.', '0', '.', '0', '.', '1', '9'};
    EXPECT_EQ("127.0.0.1", StoredServerName(value, 9));
    EXPECT_EQ("", StoredServerName(value, 0));
    EXPECT_EQ("", StoredServerName(nullptr, 5));
    // A name with a hyphen, dots and an underscore is accepted; brackets and the empty string are
    // rejected.
    EXPECT_TRUE(IsValidServerName("host-1.example_x"));
    EXPECT_FALSE(IsValidServerName("[::1]"));
    EXPECT_FALSE(IsValidServerName(""));
}

} // namespace
