// The store's execution queue: operations waiting to be sent at once to their
// computers' runtime services, and the thread-pool runs that send them
// (ImmediateExecutionWorker.cpp).
//
// The store owns one ExecutionQueue. AddPendingOperation, after closing its
// statement (so never while holding the statement lock), calls PushAndSubmit; each
// successful push asks for exactly one run. Lock order everywhere: queue mutex, then
// the store's statement lock.
//
// Entries leave the queue highest priority first; among entries of equal priority a
// first send goes before a retry, so that computers which do not answer never hold
// up new work for the others.
//
// Nothing waits in a parked thread. An entry whose send failed goes to a waiting
// list until its 30 seconds are over; one timer per queue moves the entries that
// are due back into the queue and asks for a run for each. At most
// kMaxConcurrentRuns runs are in the thread pool at once; a run asked for beyond
// that is served by one of them when its send is done. So the number of threads
// stays flat however many computers fail to answer.
//
// Lifetime: runs never outlive the store's usefulness. Shutdown() (also done by the
// destructor) stops new pushes and the retry timer, drops queued and waiting
// entries and waits for the runs in flight; a run that is still stuck in a send
// after that wait no longer touches the store and is left to finish on its own.
// The store calls Shutdown() first thing in its destructor, while its statements
// still work, since a run may be writing a failure back at that moment.
#pragma once

#include <windows.h>

#include <memory>
#include <queue>
#include <vector>

#include "complist/ComputerList.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/RuntimeService.h"

class IFileObjects;

struct ExecutionWorkItem {
    char computer[50]; // at most 49 characters and a NUL
    DWORD op_id;
    DWORD app_id;
    LONG priority;
    DWORD attempts;        // failed sends so far
    FILETIME last_attempt; // UTC of the last failed send; 0 for a new entry
};

static_assert(sizeof(ExecutionWorkItem{}.computer) == 50);

// Max-heap order: the entry with the greatest priority leaves first; equal
// priorities in no fixed order.
struct ExecutionWorkItemLess {
    bool operator()(const ExecutionWorkItem& a, const ExecutionWorkItem& b) const { return a.priority < b.priority; }
};

// Entries waiting for their retry leave in the order of their last failure.
struct ExecutionWorkItemLaterFailure {
    bool operator()(const ExecutionWorkItem& a, const ExecutionWorkItem& b) const;
};

// A one-shot timer: calls back once, about ms milliseconds after Arm, on a thread of
// the system's. Arming again replaces the call still to come. After Stop returns no
// call is running or comes any more, and Arm does nothing.
class RetryTimer {
public:
    using Callback = void (*)(void* context);
    virtual ~RetryTimer() = default;
    virtual void Arm(DWORD ms) = 0;
    virtual void Stop() = 0;
};

// What the runs take from the system. Tests replace it to drive retries on a clock
// of their own, to hold submitted runs back, or to stand a recording object in for
// the file-objects server.
class ExecutionEnvironment {
public:
    virtual ~ExecutionEnvironment() = default;
    // Current UTC time as a FILETIME count of 100-ns units.
    virtual ULONGLONG NowUtc();
    // The timer that wakes a queue when its waiting entries are due; null when the
    // system has none to give.
    virtual std::unique_ptr<RetryTimer> CreateRetryTimer(RetryTimer::Callback callback, void* context);
    // Hands one run to the thread pool; false when it was not accepted.
    virtual bool Submit(LPTHREAD_START_ROUTINE run, void* context);
    // A fresh file-objects object for one send.
    virtual HRESULT CreateFileObjects(IFileObjects** object);
};

// Installs the environment of every queue in the process; nullptr restores the
// system's. Set it while no run is in flight; it must outlive the runs that use it.
void SetExecutionEnvironment(ExecutionEnvironment* environment);
ExecutionEnvironment& CurrentExecutionEnvironment();

class ExecutionQueue {
public:
    explicit ExecutionQueue(IComputerList& store);
    ~ExecutionQueue();

    ExecutionQueue(const ExecutionQueue&) = delete;
    ExecutionQueue& operator=(const ExecutionQueue&) = delete;

    // Waits at most waitMs for the queue mutex, pushes the item, releases the mutex
    // and submits one run. False when the mutex was not obtained (or was found
    // abandoned) or the queue is shut down: then nothing is queued or submitted.
    bool PushAndSubmit(const ExecutionWorkItem& item, DWORD waitMs);

    // Idempotent; see the lifetime note above.
    void Shutdown();

    // Entries waiting for a retry, for tests and measurements.
    size_t WaitingCount();

    // The part that runs share with the queue. It stays alive, reference-counted,
    // until the last run that holds it is done, so a run left behind after Shutdown
    // never reaches freed memory.
    class Shared;

private:
    handles::ComPtr<Shared> shared_;
};

// The thread-pool work procedure: takes the highest-priority entry and sends it.
// context is the queue's shared part, with one reference owned by the run.
DWORD WINAPI ImmediateExecutionWorker(LPVOID context);

// Fixed values of immediate execution.
inline constexpr DWORD kExecutionPushWaitMs = 3000;
inline constexpr DWORD kExecutionWorkerWaitMs = 5000;
inline constexpr ULONGLONG kExecutionRetrySpacing = 300000000ULL; // 30 s in 100 ns
inline constexpr DWORD kExecutionMaxSends = 5;
inline constexpr long kAddressAppId = 4;
inline constexpr long kAddressItemId = 4;
// Runs in the thread pool at once; more are served one after another by these.
inline constexpr LONG kMaxConcurrentRuns = 16;
// How soon the retry timer tries again when it could not take the queue mutex.
inline constexpr DWORD kRetryTimerBusyMs = 1000;

class ExecutionQueue::Shared {
public:
    explicit Shared(IComputerList& store);

    void AddRef();
    void Release();

    // Queue mutex with the worker's rules: WAIT_ABANDONED hands over ownership of a
    // mutex whose guarded queue may be half-changed, so it is released again and
    // counted as not obtained.
    bool LockQueue(DWORD waitMs);
    void UnlockQueue();

    // Store access of a run: false once the queue is shut down. Between a true
    // BeginStoreUse and EndStoreUse, Shutdown waits.
    bool BeginStoreUse();
    void EndStoreUse();

    // Under the queue mutex.
    void Push(const ExecutionWorkItem& item) { queue_.push(item); }
    bool Pop(ExecutionWorkItem* item);
    // Puts a failed entry aside until 30 seconds after its last_attempt.
    void Defer(const ExecutionWorkItem& item);
    size_t WaitingCount() const { return waiting_.size(); }
    void DropAll();

    // Asks for one run: handed to the thread pool, or served by a run already there.
    bool Submit();
    // After a run's send: true when the run is to serve one more asked-for run.
    bool NextRun();

    bool Closing();
    void Close();
    bool WaitIdle(DWORD waitMs);

    IComputerList& Store() { return store_; }

private:
    ~Shared();

    static void OnRetryTimer(void* context);
    // Moves the waiting entries that are due into the queue and asks for their runs.
    void ReleaseDueEntries();
    // Under the queue mutex: the timer is set for the earliest waiting entry.
    void ArmForEarliest();

    LONG refs_ = 1;
    IComputerList& store_;
    handles::KernelHandle mutex_;
    using ReadyQueue = std::priority_queue<ExecutionWorkItem, std::vector<ExecutionWorkItem>, ExecutionWorkItemLess>;
    ReadyQueue queue_;   // new entries
    ReadyQueue retries_; // failed entries whose 30 seconds are over
    std::priority_queue<ExecutionWorkItem, std::vector<ExecutionWorkItem>, ExecutionWorkItemLaterFailure> waiting_;
    std::unique_ptr<RetryTimer> timer_;
    bool timerArmed_ = false; // under the queue mutex
    ULONGLONG timerDue_ = 0;  // UTC the timer is armed for
    SRWLOCK storeGuard_ = SRWLOCK_INIT;
    bool closing_ = false;
    CRITICAL_SECTION runLock_;
    LONG runs_ = 0;              // runs asked for and not yet done
    LONG inPool_ = 0;            // runs handed to the thread pool and not yet back
    LONG owed_ = 0;              // runs asked for that wait for a run in the pool
    handles::KernelHandle idle_; // manual reset; signalled while no run is asked for or running
};
