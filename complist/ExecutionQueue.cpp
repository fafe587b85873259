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
        : m_callback(callback), m_context(context),
          m_timer(CreateThreadpoolTimer(&ThreadPoolRetryTimer::Fire, this, nullptr))
    {
    }
    ~ThreadPoolRetryTimer() override
    {
        Stop();
        if (m_timer != nullptr)
            CloseThreadpoolTimer(m_timer);
    }
    ThreadPoolRetryTimer(const ThreadPoolRetryTimer&) = delete;
    ThreadPoolRetryTimer& operator=(const ThreadPoolRetryTimer&) = delete;

    bool Created() const { return m_timer != nullptr; }

    void Arm(DWORD ms) override
    {
        if (m_stopped)
            return;
        ULARGE_INTEGER relative;
        relative.QuadPart = static_cast<ULONGLONG>(-static_cast<LONGLONG>(ms) * 10000);
        FILETIME due;
        due.dwLowDateTime = relative.LowPart;
        due.dwHighDateTime = relative.HighPart;
        SetThreadpoolTimer(m_timer, &due, 0, 0);
    }

    void Stop() override
    {
        if (m_timer == nullptr)
            return;
        m_stopped = true;
        // Twice: a call that was past its check while the first wait ran may have
        // armed the timer again.
        for (int pass = 0; pass < 2; ++pass) {
            SetThreadpoolTimer(m_timer, nullptr, 0, 0);
            WaitForThreadpoolTimerCallbacks(m_timer, TRUE);
        }
    }

private:
    static void CALLBACK Fire(PTP_CALLBACK_INSTANCE, PVOID self, PTP_TIMER)
    {
        auto* timer = static_cast<ThreadPoolRetryTimer*>(self);
        if (!timer->m_stopped)
            timer->m_callback(timer->m_context);
    }

    Callback m_callback;
    void* m_context;
    std::atomic<bool> m_stopped{false};
    PTP_TIMER m_timer;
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
    : m_store(store), m_mutex(CreateMutexA(nullptr, FALSE, nullptr)),
      m_timer(CurrentExecutionEnvironment().CreateRetryTimer(&Shared::OnRetryTimer, this)),
      m_idle(CreateEventA(nullptr, TRUE, TRUE, nullptr))
{
    InitializeCriticalSection(&m_runLock);
}

ExecutionQueue::Shared::~Shared()
{
    m_timer.reset();
    DeleteCriticalSection(&m_runLock);
}

void ExecutionQueue::Shared::AddRef()
{
    InterlockedIncrement(&m_refs);
}

void ExecutionQueue::Shared::Release()
{
    if (InterlockedDecrement(&m_refs) == 0)
        delete this;
}

bool ExecutionQueue::Shared::LockQueue(DWORD waitMs)
{
    if (!m_mutex)
        return false;
    switch (WaitForSingleObject(m_mutex.get(), waitMs)) {
    case WAIT_OBJECT_0:
        return true;
    case WAIT_ABANDONED:
        ReleaseMutex(m_mutex.get());
        return false;
    default:
        return false;
    }
}

void ExecutionQueue::Shared::UnlockQueue()
{
    ReleaseMutex(m_mutex.get());
}

bool ExecutionQueue::Shared::BeginStoreUse()
{
    AcquireSRWLockShared(&m_storeGuard);
    if (m_closing) {
        ReleaseSRWLockShared(&m_storeGuard);
        return false;
    }
    return true;
}

void ExecutionQueue::Shared::EndStoreUse()
{
    ReleaseSRWLockShared(&m_storeGuard);
}

bool ExecutionQueue::Shared::Pop(ExecutionWorkItem* item)
{
    ReadyQueue* from = nullptr;
    if (m_retries.empty())
        from = &m_queue;
    else if (m_queue.empty())
        from = &m_retries;
    else
        from = ExecutionWorkItemLess()(m_queue.top(), m_retries.top()) ? &m_retries : &m_queue;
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
    if (m_timer == nullptr)
        return;
    m_waiting.push(item);
    ArmForEarliest();
}

void ExecutionQueue::Shared::DropAll()
{
    m_queue = ReadyQueue();
    m_retries = ReadyQueue();
    while (!m_waiting.empty())
        m_waiting.pop();
}

void ExecutionQueue::Shared::ArmForEarliest()
{
    if (m_waiting.empty())
        return;
    const ExecutionWorkItem& earliest = m_waiting.top();
    const ULONGLONG now = CurrentExecutionEnvironment().NowUtc();
    const DWORD delay = RetryDelayMs(earliest, now);
    const ULONGLONG due = now + static_cast<ULONGLONG>(delay) * 10000;
    if (m_timerArmed && m_timerDue <= due)
        return;
    m_timerArmed = true;
    m_timerDue = due;
    m_timer->Arm(delay);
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
        if (m_timer != nullptr)
            m_timer->Arm(kRetryTimerBusyMs);
        return;
    }
    m_timerArmed = false;
    const ULONGLONG now = CurrentExecutionEnvironment().NowUtc();
    LONG due = 0;
    bool pushed = true;
    try {
        while (!m_waiting.empty() && RetryDelayMs(m_waiting.top(), now) == 0) {
            m_retries.push(m_waiting.top());
            m_waiting.pop();
            ++due;
        }
    } catch (...) {
        // Out of memory while moving: what was not moved waits for the next timer.
        pushed = false;
    }
    if (pushed)
        ArmForEarliest();
    else if (m_timer != nullptr)
        m_timer->Arm(kRetryTimerBusyMs);
    UnlockQueue();
    for (LONG run = 0; run < due; ++run)
        Submit();
}

bool ExecutionQueue::Shared::Submit()
{
    EnterCriticalSection(&m_runLock);
    if (m_runs++ == 0)
        ResetEvent(m_idle.get());
    const bool toPool = m_inPool < kMaxConcurrentRuns;
    if (toPool)
        ++m_inPool;
    else
        ++m_owed;
    LeaveCriticalSection(&m_runLock);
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
    EnterCriticalSection(&m_runLock);
    --m_inPool;
    if (--m_runs == 0)
        SetEvent(m_idle.get());
    LeaveCriticalSection(&m_runLock);
    return false;
}

bool ExecutionQueue::Shared::NextRun()
{
    EnterCriticalSection(&m_runLock);
    if (--m_runs == 0)
        SetEvent(m_idle.get());
    const bool more = m_owed > 0;
    if (more)
        --m_owed;
    else
        --m_inPool;
    LeaveCriticalSection(&m_runLock);
    return more;
}

bool ExecutionQueue::Shared::Closing()
{
    AcquireSRWLockShared(&m_storeGuard);
    const bool closing = m_closing;
    ReleaseSRWLockShared(&m_storeGuard);
    return closing;
}

void ExecutionQueue::Shared::Close()
{
    // Waits for every run that is inside a store call; after this no run touches the
    // store again.
    AcquireSRWLockExclusive(&m_storeGuard);
    m_closing = true;
    ReleaseSRWLockExclusive(&m_storeGuard);
    if (m_timer != nullptr)
        m_timer->Stop();
}

bool ExecutionQueue::Shared::WaitIdle(DWORD waitMs)
{
    return WaitForSingleObject(m_idle.get(), waitMs) == WAIT_OBJECT_0;
}

// --- ExecutionQueue -------------------------------------------------------------

ExecutionQueue::ExecutionQueue(IComputerList& store) : m_shared(new Shared(store))
{
}

ExecutionQueue::~ExecutionQueue()
{
    Shutdown();
}

bool ExecutionQueue::PushAndSubmit(const ExecutionWorkItem& item, DWORD waitMs)
{
    if (m_shared->Closing())
        return false;
    if (!m_shared->LockQueue(waitMs))
        return false;
    bool pushed = false;
    try {
        m_shared->Push(item);
        pushed = true;
    } catch (...) {
        // Out of memory: the operation stays pending in the table, unsent.
    }
    m_shared->UnlockQueue();
    if (pushed)
        m_shared->Submit();
    return pushed;
}

void ExecutionQueue::Shutdown()
{
    if (m_shared->Closing())
        return;
    m_shared->Close();
    if (m_shared->LockQueue(kExecutionWorkerWaitMs)) {
        m_shared->DropAll();
        m_shared->UnlockQueue();
    }
    if (!m_shared->WaitIdle(kShutdownWaitMs))
        PinThisModule();
}

size_t ExecutionQueue::WaitingCount()
{
    if (!m_shared->LockQueue(kExecutionWorkerWaitMs))
        return 0;
    const size_t count = m_shared->WaitingCount();
    m_shared->UnlockQueue();
    return count;
}
