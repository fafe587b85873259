#include "complist/ExecutionQueue.h"

#include <objbase.h>

#include <atomic>

#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"

namespace {

// How long Shutdown waits for runs in flight before leaving them behind. No run
// waits for a retry, so only a send that hangs in the transport lasts this long.
constexpr DWORD kShutdownWaitMs = 15000;

ExecutionEnvironment g_systemEnvironment;
std::atomic<ExecutionEnvironment*> g_environment{&g_systemEnvironment};

// A run left behind executes code of this module after the queue is gone; the
// module must then stay loaded for the rest of the process.
void PinThisModule()
{
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&PinThisModule), &self);
}

ULONGLONG FileTimeValue(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Milliseconds until a failed entry may be sent again; 0 once its 30 seconds are
// over, and also when the clock has gone back behind its failure.
DWORD RetryDelayMs(const ExecutionWorkItem& item, ULONGLONG now)
{
    const LONGLONG elapsed = static_cast<LONGLONG>(now - FileTimeValue(item.last_attempt));
    if (elapsed < 0 || static_cast<ULONGLONG>(elapsed) >= kExecutionRetrySpacing)
        return 0;
    return static_cast<DWORD>((kExecutionRetrySpacing - static_cast<ULONGLONG>(elapsed) + 9999) / 10000);
}

// The system's timer: a thread-pool timer, which holds no thread while it waits.
class ThreadPoolRetryTimer final : public RetryTimer {
public:
    ThreadPoolRetryTimer(Callback callback, void* context)
        : callback_(callback), context_(context),
          timer_(CreateThreadpoolTimer(&ThreadPoolRetryTimer::Fire, this, nullptr))
    {
    }
    ~ThreadPoolRetryTimer() override
    {
        Stop();
        if (timer_ != nullptr)
            CloseThreadpoolTimer(timer_);
    }
    ThreadPoolRetryTimer(const ThreadPoolRetryTimer&) = delete;
    ThreadPoolRetryTimer& operator=(const ThreadPoolRetryTimer&) = delete;

    bool Created() const { return timer_ != nullptr; }

    void Arm(DWORD ms) override
    {
        if (stopped_)
            return;
        ULARGE_INTEGER relative;
        relative.QuadPart = static_cast<ULONGLONG>(-static_cast<LONGLONG>(ms) * 10000);
        FILETIME due;
        due.dwLowDateTime = relative.LowPart;
        due.dwHighDateTime = relative.HighPart;
        SetThreadpoolTimer(timer_, &due, 0, 0);
    }

    void Stop() override
    {
        if (timer_ == nullptr)
            return;
        stopped_ = true;
        // Twice: a call that was past its check while the first wait ran may have
        // armed the timer again.
        for (int pass = 0; pass < 2; ++pass) {
            SetThreadpoolTimer(timer_, nullptr, 0, 0);
            WaitForThreadpoolTimerCallbacks(timer_, TRUE);
        }
    }

private:
    static void CALLBACK Fire(PTP_CALLBACK_INSTANCE, PVOID self, PTP_TIMER)
    {
        auto* timer = static_cast<ThreadPoolRetryTimer*>(self);
        if (!timer->stopped_)
            timer->callback_(timer->context_);
    }

    Callback callback_;
    void* context_;
    std::atomic<bool> stopped_{false};
    PTP_TIMER timer_;
};

} // namespace

bool ExecutionWorkItemLaterFailure::operator()(const ExecutionWorkItem& a, const ExecutionWorkItem& b) const
{
    return FileTimeValue(a.last_attempt) > FileTimeValue(b.last_attempt);
}

ULONGLONG ExecutionEnvironment::NowUtc()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return FileTimeValue(now);
}

std::unique_ptr<RetryTimer> ExecutionEnvironment::CreateRetryTimer(RetryTimer::Callback callback, void* context)
{
    auto timer = std::make_unique<ThreadPoolRetryTimer>(callback, context);
    if (!timer->Created())
        return nullptr;
    return timer;
}

bool ExecutionEnvironment::Submit(LPTHREAD_START_ROUTINE run, void* context)
{
    // A send may hang in the transport until its timeout: the pool must not count the
    // run as a short item.
    return QueueUserWorkItem(run, context, WT_EXECUTELONGFUNCTION) != FALSE;
}

HRESULT ExecutionEnvironment::CreateFileObjects(IFileObjects** object)
{
    return CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                            reinterpret_cast<void**>(object));
}

void SetExecutionEnvironment(ExecutionEnvironment* environment)
{
    g_environment = environment != nullptr ? environment : &g_systemEnvironment;
}

ExecutionEnvironment& CurrentExecutionEnvironment()
{
    return *g_environment.load();
}

// --- Shared ---------------------------------------------------------------------

ExecutionQueue::Shared::Shared(IComputerList& store)
    : store_(store), mutex_(CreateMutexA(nullptr, FALSE, nullptr)),
      timer_(CurrentExecutionEnvironment().CreateRetryTimer(&Shared::OnRetryTimer, this)),
      idle_(CreateEventA(nullptr, TRUE, TRUE, nullptr))
{
    InitializeCriticalSection(&runLock_);
}

ExecutionQueue::Shared::~Shared()
{
    timer_.reset();
    DeleteCriticalSection(&runLock_);
}

void ExecutionQueue::Shared::AddRef()
{
    InterlockedIncrement(&refs_);
}

void ExecutionQueue::Shared::Release()
{
    if (InterlockedDecrement(&refs_) == 0)
        delete this;
}

bool ExecutionQueue::Shared::LockQueue(DWORD waitMs)
{
    if (!mutex_)
        return false;
    switch (WaitForSingleObject(mutex_.get(), waitMs)) {
    case WAIT_OBJECT_0:
        return true;
    case WAIT_ABANDONED:
        ReleaseMutex(mutex_.get());
        return false;
    default:
        return false;
    }
}

void ExecutionQueue::Shared::UnlockQueue()
{
    ReleaseMutex(mutex_.get());
}

bool ExecutionQueue::Shared::BeginStoreUse()
{
    AcquireSRWLockShared(&storeGuard_);
    if (closing_) {
        ReleaseSRWLockShared(&storeGuard_);
        return false;
    }
    return true;
}

void ExecutionQueue::Shared::EndStoreUse()
{
    ReleaseSRWLockShared(&storeGuard_);
}

bool ExecutionQueue::Shared::Pop(ExecutionWorkItem* item)
{
    ReadyQueue* from = nullptr;
    if (retries_.empty())
        from = &queue_;
    else if (queue_.empty())
        from = &retries_;
    else
        from = ExecutionWorkItemLess()(queue_.top(), retries_.top()) ? &retries_ : &queue_;
    if (from->empty())
        return false;
    *item = from->top();
    from->pop();
    return true;
}

void ExecutionQueue::Shared::Defer(const ExecutionWorkItem& item)
{
    // Without a timer (the system gave none) nothing would ever bring the entry back:
    // it is dropped, and the operation waits for the computer's update interval.
    if (timer_ == nullptr)
        return;
    waiting_.push(item);
    ArmForEarliest();
}

void ExecutionQueue::Shared::DropAll()
{
    queue_ = ReadyQueue();
    retries_ = ReadyQueue();
    while (!waiting_.empty())
        waiting_.pop();
}

void ExecutionQueue::Shared::ArmForEarliest()
{
    if (waiting_.empty())
        return;
    const ExecutionWorkItem& earliest = waiting_.top();
    const ULONGLONG now = CurrentExecutionEnvironment().NowUtc();
    const DWORD delay = RetryDelayMs(earliest, now);
    const ULONGLONG due = now + static_cast<ULONGLONG>(delay) * 10000;
    if (timerArmed_ && timerDue_ <= due)
        return;
    timerArmed_ = true;
    timerDue_ = due;
    timer_->Arm(delay);
}

void ExecutionQueue::Shared::OnRetryTimer(void* context)
{
    static_cast<Shared*>(context)->ReleaseDueEntries();
}

void ExecutionQueue::Shared::ReleaseDueEntries()
{
    if (Closing())
        return;
    if (!LockQueue(kExecutionWorkerWaitMs)) {
        // The entries stay waiting; look again a little later.
        if (timer_ != nullptr)
            timer_->Arm(kRetryTimerBusyMs);
        return;
    }
    timerArmed_ = false;
    const ULONGLONG now = CurrentExecutionEnvironment().NowUtc();
    LONG due = 0;
    bool pushed = true;
    try {
        while (!waiting_.empty() && RetryDelayMs(waiting_.top(), now) == 0) {
            retries_.push(waiting_.top());
            waiting_.pop();
            ++due;
        }
    } catch (...) {
        // Out of memory while moving: what was not moved waits for the next timer.
        pushed = false;
    }
    if (pushed)
        ArmForEarliest();
    else if (timer_ != nullptr)
        timer_->Arm(kRetryTimerBusyMs);
    UnlockQueue();
    for (LONG run = 0; run < due; ++run)
        Submit();
}

bool ExecutionQueue::Shared::Submit()
{
    EnterCriticalSection(&runLock_);
    if (runs_++ == 0)
        ResetEvent(idle_.get());
    const bool toPool = inPool_ < kMaxConcurrentRuns;
    if (toPool)
        ++inPool_;
    else
        ++owed_;
    LeaveCriticalSection(&runLock_);
    if (!toPool)
        return true;

    AddRef();
    handles::ComPtr<Shared> runsReference(this);
    if (CurrentExecutionEnvironment().Submit(ImmediateExecutionWorker, this)) {
        // Owned by the run from here.
        runsReference.release();
        return true;
    }
    // Not accepted: the entry stays queued for the next run that comes.
    EnterCriticalSection(&runLock_);
    --inPool_;
    if (--runs_ == 0)
        SetEvent(idle_.get());
    LeaveCriticalSection(&runLock_);
    return false;
}

bool ExecutionQueue::Shared::NextRun()
{
    EnterCriticalSection(&runLock_);
    if (--runs_ == 0)
        SetEvent(idle_.get());
    const bool more = owed_ > 0;
    if (more)
        --owed_;
    else
        --inPool_;
    LeaveCriticalSection(&runLock_);
    return more;
}

bool ExecutionQueue::Shared::Closing()
{
    AcquireSRWLockShared(&storeGuard_);
    const bool closing = closing_;
    ReleaseSRWLockShared(&storeGuard_);
    return closing;
}

void ExecutionQueue::Shared::Close()
{
    // Waits for every run that is inside a store call; after this no run touches the
    // store again.
    AcquireSRWLockExclusive(&storeGuard_);
    closing_ = true;
    ReleaseSRWLockExclusive(&storeGuard_);
    if (timer_ != nullptr)
        timer_->Stop();
}

bool ExecutionQueue::Shared::WaitIdle(DWORD waitMs)
{
    return WaitForSingleObject(idle_.get(), waitMs) == WAIT_OBJECT_0;
}

// --- ExecutionQueue -------------------------------------------------------------

ExecutionQueue::ExecutionQueue(IComputerList& store) : shared_(new Shared(store))
{
}

ExecutionQueue::~ExecutionQueue()
{
    Shutdown();
}

bool ExecutionQueue::PushAndSubmit(const ExecutionWorkItem& item, DWORD waitMs)
{
    if (shared_->Closing())
        return false;
    if (!shared_->LockQueue(waitMs))
        return false;
    bool pushed = false;
    try {
        shared_->Push(item);
        pushed = true;
    } catch (...) {
        // Out of memory: the operation stays pending in the table, unsent.
    }
    shared_->UnlockQueue();
    if (pushed)
        shared_->Submit();
    return pushed;
}

void ExecutionQueue::Shutdown()
{
    if (shared_->Closing())
        return;
    shared_->Close();
    if (shared_->LockQueue(kExecutionWorkerWaitMs)) {
        shared_->DropAll();
        shared_->UnlockQueue();
    }
    if (!shared_->WaitIdle(kShutdownWaitMs))
        PinThisModule();
}

size_t ExecutionQueue::WaitingCount()
{
    if (!shared_->LockQueue(kExecutionWorkerWaitMs))
        return 0;
    const size_t count = shared_->WaitingCount();
    shared_->UnlockQueue();
    return count;
}
