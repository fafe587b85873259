// Test doubles for immediate execution: a recording file-objects object whose sends
// answer as scripted, and an environment with a settable clock, retry timers on that
// clock and runs that can be held back and run one by one on the test's own thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "complist/ExecutionQueue.h"
#include "handles/WinHandles.h"
#include "outside/InvokeData.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"

// The answer one scripted send gets. The fields are checked in order: a failed invokeResult is
// returned as is, then noReply, then rawReply, and only when rawReply is empty is a reply built
// that carries replyStatus.
struct InvokeOutcome {
    HRESULT invokeResult = S_OK;   // what Invoke answers
    HRESULT replyStatus = S_OK;    // the reply's result when Invoke succeeds
    bool noReply = false;          // Invoke succeeds but hands out no reply
    std::vector<uint8_t> rawReply; // when not empty: the reply bytes as they stand

    // Invoke fails with hr. The send is still recorded, because InvokeScript::Next records it
    // before it picks an outcome.
    static InvokeOutcome Fails(HRESULT hr) { return {hr, S_OK, false, {}}; }
    // Invoke succeeds and hands out a reply built with status as its result.
    static InvokeOutcome Replies(HRESULT status) { return {S_OK, status, false, {}}; }
};

// One send as InvokeScript saw it. The request bytes are copied, so the entry outlives the
// caller's buffer.
struct SentCommand {
    std::string location;
    std::vector<uint8_t> request;
    ULONGLONG at;     // the test clock when it was sent
    LONGLONG counter; // the performance counter when it was sent
};

// The operation id a command-801 request carries; -1 when it carries none.
inline int32_t SentOperationId(const std::vector<uint8_t>& request)
{
    // The request is parsed as an execute-pending-operation message. It yields -1 when it does not
    // parse, does not carry exactly two parameters, or its second parameter is not an integer.
    CInvokeData message(INVOKE_EXECUTE_PENDING_OPERATION);
    int32_t opId = -1;
    if (!message.Deserialize(request.data(), static_cast<uint32_t>(request.size())) ||
        message.GetRequestParams().size() != 2 || !InvokeParamInt(message.GetRequestParams()[1], &opId)) {
        return -1;
    }
    return opId;
}

// Shared between the environment and every RecordingFileObjects it makes: the queue of outcomes,
// the answer once that queue is empty, the log of sends, and counters the fakes keep. The mutex
// guards the queue, the default and the log. The counters are atomics so tests can read them
// without the mutex.
class InvokeScript {
public:
    // Appends, so outcomes queued in two calls are used in the order queued: Queue({a}) then
    // Queue({b, c}) answers a, b, c and then the default.
    void Queue(std::vector<InvokeOutcome> outcomes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& o : outcomes)
            outcomes_.push_back(std::move(o));
    }
    void SetDefault(InvokeOutcome outcome)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        default_ = std::move(outcome);
    }
    // The performance counter is read before the lock is taken, so a wait for the mutex does not
    // delay the stamp. The clock stamp is 0 when no clock is set.
    void Record(const std::string& location, const BYTE* request, DWORD size)
    {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.push_back({location, std::vector<uint8_t>(request, request + size), clock != nullptr ? clock->load() : 0,
                         counter.QuadPart});
    }
    // Records the send, then takes the oldest queued outcome. The two steps lock separately, so a
    // concurrent Sent may see the send before its outcome is taken.
    InvokeOutcome Next(const std::string& location, const BYTE* request, DWORD size)
    {
        Record(location, request, size);
        std::lock_guard<std::mutex> lock(mutex_);
        if (outcomes_.empty())
            return default_;
        InvokeOutcome o = outcomes_.front();
        outcomes_.pop_front();
        return o;
    }
    std::vector<SentCommand> Sent()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

    // created counts each RecordingFileObjects made, and alive counts those not yet released to
    // zero. outstandingReplies counts fake replies handed out and not yet freed; replies from a
    // real object are not counted.
    std::atomic<int> created{0};
    std::atomic<int> alive{0};
    std::atomic<int> outstandingReplies{0};
    // TestEnvironment points this at its now, so sends are stamped with the test clock in FILETIME
    // units.
    const std::atomic<ULONGLONG>* clock = nullptr;

private:
    std::mutex mutex_;
    std::deque<InvokeOutcome> outcomes_;
    InvokeOutcome default_;
    std::vector<SentCommand> sent_;
};

// Records every send. Its sends answer as the script says, or, given the real
// file-objects object, as that object answers.
class RecordingFileObjects final : public IFileObjects {
public:
    // Starts with one reference, owned by the caller. It takes over the one reference given in
    // real and releases it when this object's count reaches zero.
    explicit RecordingFileObjects(InvokeScript& script, IFileObjects* real = nullptr) : script_(script), real_(real)
    {
        ++script_.created;
        ++script_.alive;
    }

    // Only IUnknown and IFileObjects are answered, both with the same pointer. Each success adds a
    // reference that the caller must release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IFileObjects) {
            *out = static_cast<IFileObjects*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    // At zero the real object is released before this one is deleted, and alive drops, so a test
    // can check that every object made was let go.
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            if (real_ != nullptr)
                real_->Release();
            --script_.alive;
            delete this;
        }
        return static_cast<ULONG>(n);
    }

    // The location labels each recorded send. It is also passed on to the real object when there
    // is one.
    HRESULT STDMETHODCALLTYPE Initialize(const char* location, DWORD length) override
    {
        location_.assign(location, length);
        return real_ != nullptr ? real_->Initialize(location, length) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(const BYTE* request, DWORD size, BYTE** reply, DWORD* replySize) override
    {
        // With a real object the send is logged but uses up no scripted outcome. The reply comes
        // from the real object, and FreeReply gives it back to that object.
        if (real_ != nullptr) {
            script_.Record(location_, request, size);
            return real_->Invoke(request, size, reply, replySize);
        }
        const InvokeOutcome o = script_.Next(location_, request, size);
        if (FAILED(o.invokeResult))
            return o.invokeResult;
        if (o.noReply)
            return S_OK;
        // A raw reply is handed out byte for byte, so a test can send a malformed or foreign
        // reply. Otherwise a reply-part message with replyStatus as its result is serialized,
        // sized by GetSize first.
        std::vector<uint8_t> bytes = o.rawReply;
        if (bytes.empty()) {
            CInvokeData answer(INVOKE_EXECUTE_PENDING_OPERATION);
            answer.SetResult(o.replyStatus);
            bytes.resize(answer.GetSize(INVOKE_PART_REPLY));
            answer.Serialize(bytes.data(), static_cast<uint32_t>(bytes.size()), INVOKE_PART_REPLY);
        }
        *reply = new BYTE[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), *reply);
        *replySize = static_cast<DWORD>(bytes.size());
        ++script_.outstandingReplies;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FreeReply(BYTE* reply) override
    {
        if (real_ != nullptr)
            return real_->FreeReply(reply);
        delete[] reply;
        --script_.outstandingReplies;
        return S_OK;
    }

    // Every other method answers E_NOTIMPL without touching the script.
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TestConnection(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetWindowsUserName(char*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStorageType(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStorageType(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLocation(char*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetLocation(const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetReplicationEnabled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReplicationEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetReplicationFolder(char*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUpdateIntervalMs(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetUpdateIntervalMs(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool*) override { return E_NOTIMPL; }

private:
    InvokeScript& script_;
    IFileObjects* real_;
    LONG refs_ = 1;
    std::string location_;
};

// Installs itself as the execution environment for its lifetime. Runs are held by default and run
// only when the test calls RunOneHeld or its kin. With holdRuns cleared, runs go to the pool and
// are counted, so WaitRunsIdle can tell when all have ended. Time is the atomic now, in FILETIME
// units of 100 ns.
class TestEnvironment : public ExecutionEnvironment {
public:
    // Some UTC time in 2026, as a FILETIME count.
    static constexpr ULONGLONG kStart = 134100000000000000ULL;

    TestEnvironment()
        : idle_(CreateEventA(nullptr, TRUE, TRUE, nullptr)), armed_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        // Each send is stamped with this clock. The environment becomes the global one until the
        // destructor clears it.
        script.clock = &now;
        SetExecutionEnvironment(this);
    }
    ~TestEnvironment() override
    {
        // Pool runs and timer calls report back here when they end.
        WaitRunsIdle(60000);
        // The environment is cleared even when the wait runs out after 60 seconds.
        SetExecutionEnvironment(nullptr);
    }

    ULONGLONG NowUtc() override { return now.load(); }

    // Retry timers run on the test clock: an armed timer fires when Advance moves the
    // clock to its due time, or when FireArmedTimers stands in for time passing
    // outside the clock. With autoTimers an armed timer fires at once on a pool
    // thread, the clock moving on by its delay; with realTimers the system's timer
    // waits in real time. Every Arm is recorded.
    std::unique_ptr<RetryTimer> CreateRetryTimer(RetryTimer::Callback callback, void* context) override
    {
        // The state is shared. The list here lets Advance and RunAllHeldAndRetries find the timer,
        // and the FakeRetryTimer holds it too, so an auto-fire run still queued after the timer is
        // destroyed finds the state alive.
        auto state = std::make_shared<TimerState>(callback, context);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            timers_.push_back(state);
        }
        // The system's timer is made as well, but only an Arm made while realTimers is set uses
        // it.
        return std::make_unique<FakeRetryTimer>(*this, state,
                                                ExecutionEnvironment::CreateRetryTimer(callback, context));
    }

    bool Submit(LPTHREAD_START_ROUTINE run, void* context) override
    {
        // holdRuns is read at each Submit. Clearing it mid-test sends later runs to the pool,
        // while runs already held stay held.
        if (!holdRuns)
            return SubmitToPool(run, context);
        std::lock_guard<std::mutex> lock(mutex_);
        held_.push_back({run, context});
        return true;
    }

    // True once no run or timer call handed to the thread pool is still going.
    bool WaitRunsIdle(DWORD ms) { return WaitForSingleObject(idle_.get(), ms) == WAIT_OBJECT_0; }
    // Counts every hand-over to the pool, including auto-fired timer calls and any hand-over the
    // pool refused.
    int SubmittedToPool()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return submitted_;
    }

    HRESULT CreateFileObjects(IFileObjects** object) override
    {
        // With useComServer, the object the base environment creates is wrapped, and its creation
        // failure is returned as is. Otherwise createResult decides; a failure makes no object, so
        // created does not change.
        if (useComServer) {
            IFileObjects* real = nullptr;
            const HRESULT hr = ExecutionEnvironment::CreateFileObjects(&real);
            if (FAILED(hr))
                return hr;
            *object = new RecordingFileObjects(script, real);
            return S_OK;
        }
        if (FAILED(createResult))
            return createResult;
        *object = new RecordingFileObjects(script);
        return S_OK;
    }

    // Runs the oldest held run on this thread; false when none is held.
    bool RunOneHeld(DWORD* result = nullptr)
    {
        // The run is taken from the queue under the lock but run outside it, so a run that submits
        // more work can queue it without deadlocking on the mutex.
        std::pair<LPTHREAD_START_ROUTINE, void*> next;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (held_.empty())
                return false;
            next = held_.front();
            held_.pop_front();
        }
        const DWORD r = next.first(next.second);
        if (result != nullptr)
            *result = r;
        return true;
    }
    int RunAllHeld()
    {
        int n = 0;
        // Runs queued by the held runs themselves are also run, and counted, before this returns.
        while (RunOneHeld())
            ++n;
        return n;
    }
    // Runs the held runs, then moves the clock on to the next armed timer and fires
    // it, until nothing is held or armed: every retry there is to come, on this
    // thread. Returns the runs it ran.
    int RunAllHeldAndRetries()
    {
        // Each round first drains the held runs, since one of them may arm a retry. The clock only
        // moves forward, so a timer already past due fires without moving it back. The loop ends
        // only when no timer is left armed, so callbacks that re-arm every time keep it going.
        int n = 0;
        for (;;) {
            n += RunAllHeld();
            ULONGLONG due = 0;
            if (!EarliestArmed(&due))
                return n;
            if (now.load() < due)
                now = due;
            FireDue();
        }
    }
    size_t HeldCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_.size();
    }
    void* HeldContext(size_t index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return index < held_.size() ? held_[index].second : nullptr;
    }

    // Moves the clock on and fires, on this thread, the timers that fell due.
    void Advance(ULONGLONG ms)
    {
        // One millisecond is 10000 FILETIME units. Advance(250) adds 2,500,000, so a timer armed
        // for 200 ms just before falls due and fires.
        now += ms * 10000;
        FireDue();
    }
    // Fires every armed timer, due or not; returns how many fired.
    int FireArmedTimers()
    {
        // The clock stays where it is unless autoTimers is set. In that case each firing moves the
        // clock to that timer's due time.
        return Fire([](const TimerState&) { return true; });
    }
    bool AnyTimerArmed()
    {
        ULONGLONG due = 0;
        return EarliestArmed(&due);
    }
    // Every Arm, fake or real, is recorded in order. This includes an Arm on a stopped timer,
    // which does not arm it.
    std::vector<DWORD> Arms()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return arms_;
    }
    // Each Arm sets armed_ and nothing here resets it, so once any timer has been armed this
    // returns true at once.
    bool WaitArmed(DWORD ms) { return WaitForSingleObject(armed_.get(), ms) == WAIT_OBJECT_0; }

    std::atomic<ULONGLONG> now{kStart};
    std::atomic<bool> holdRuns{true};
    std::atomic<bool> autoTimers{false};
    std::atomic<bool> realTimers{false};
    bool useComServer = false;
    HRESULT createResult = S_OK;
    InvokeScript script;

private:
    // What a fake timer shares with the environment. Both FireOne and Stop take firing first and
    // then the environment's mutex.
    struct TimerState {
        TimerState(RetryTimer::Callback cb, void* ctx) : callback(cb), context(ctx)
        {
            InitializeCriticalSection(&firing);
        }
        ~TimerState() { DeleteCriticalSection(&firing); }
        TimerState(const TimerState&) = delete;
        TimerState& operator=(const TimerState&) = delete;
        RetryTimer::Callback callback;
        void* context;
        CRITICAL_SECTION firing; // held while the callback runs; Stop waits for it
        bool armed = false;      // under the environment's mutex
        bool stopped = false;
        // Due time on the test clock, in FILETIME units.
        ULONGLONG due = 0;
        // Raised by each fake Arm. An auto-fire run fires only if no later Arm came after the one
        // it was made for.
        unsigned generation = 0;
    };

    class FakeRetryTimer final : public RetryTimer {
    public:
        FakeRetryTimer(TestEnvironment& env, std::shared_ptr<TimerState> state, std::unique_ptr<RetryTimer> real)
            : env_(env), state_(std::move(state)), real_(std::move(real))
        {
        }
        // Stopping first waits for a callback that is already running. Removing the state from the
        // list then keeps later Fire calls from seeing it.
        ~FakeRetryTimer() override
        {
            Stop();
            env_.Forget(state_);
        }
        // realTimers is checked at each Arm, so one timer can arm the fake way and the real way in
        // turn.
        void Arm(DWORD ms) override
        {
            if (env_.realTimers && real_ != nullptr) {
                env_.Record(ms);
                real_->Arm(ms);
                return;
            }
            env_.ArmFake(state_, ms);
        }
        // Stop is final for the fake side: stopped is never cleared, so later Arms only record
        // their delay. Entering firing blocks until a callback running on another thread returns,
        // so no fake callback is running once Stop returns.
        void Stop() override
        {
            if (real_ != nullptr)
                real_->Stop();
            EnterCriticalSection(&state_->firing);
            {
                std::lock_guard<std::mutex> lock(env_.mutex_);
                state_->stopped = true;
                state_->armed = false;
            }
            LeaveCriticalSection(&state_->firing);
        }

    private:
        TestEnvironment& env_;
        std::shared_ptr<TimerState> state_;
        std::unique_ptr<RetryTimer> real_;
    };

    // A pool run together with the environment it reports to; Trampoline deletes it.
    struct Tracked {
        TestEnvironment* env;
        LPTHREAD_START_ROUTINE run;
        void* context;
    };
    // One auto-fire call: the timer and the arm generation it was made for.
    struct AutoFire {
        TestEnvironment* env;
        std::shared_ptr<TimerState> state;
        unsigned generation;
    };

    // The idle event is reset when the first run goes in flight and set again when the count
    // returns to zero. A refused hand-over undoes its count through RunDone.
    bool SubmitToPool(LPTHREAD_START_ROUTINE run, void* context)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (inFlight_++ == 0)
                ResetEvent(idle_.get());
            ++submitted_;
        }
        auto* tracked = new Tracked{this, run, context};
        if (ExecutionEnvironment::Submit(Trampoline, tracked))
            return true;
        delete tracked;
        RunDone();
        return false;
    }
    static DWORD WINAPI Trampoline(LPVOID p)
    {
        // The record is copied and freed before the run, and RunDone comes after it, so
        // WaitRunsIdle covers the whole run.
        const Tracked t = *static_cast<Tracked*>(p);
        delete static_cast<Tracked*>(p);
        const DWORD result = t.run(t.context);
        t.env->RunDone();
        return result;
    }
    void RunDone()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--inFlight_ == 0)
            SetEvent(idle_.get());
    }

    void Record(DWORD ms)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            arms_.push_back(ms);
        }
        SetEvent(armed_.get());
    }
    // Arming a pending timer again replaces its due time. Arm(500) then Arm(100) at the same clock
    // leaves it due 100 ms on. With autoTimers, the first auto-fire run, if it comes after the
    // second Arm, finds a newer generation and does nothing.
    void ArmFake(const std::shared_ptr<TimerState>& state, DWORD ms)
    {
        unsigned generation = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            arms_.push_back(ms);
            if (state->stopped)
                return;
            state->armed = true;
            // Due is counted from the clock at arm time: with now at kStart, Arm(30) sets due to
            // kStart + 300000.
            state->due = now.load() + static_cast<ULONGLONG>(ms) * 10000;
            generation = ++state->generation;
        }
        SetEvent(armed_.get());
        if (autoTimers)
            SubmitToPool(AutoFireProc, new AutoFire{this, state, generation});
    }
    static DWORD WINAPI AutoFireProc(LPVOID p)
    {
        std::unique_ptr<AutoFire> fire(static_cast<AutoFire*>(p));
        fire->env->FireOne(fire->state, [&](const TimerState& s) { return s.generation == fire->generation; });
        return 0;
    }
    void Forget(const std::shared_ptr<TimerState>& state)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (*it == state) {
                timers_.erase(it);
                return;
            }
        }
    }
    bool EarliestArmed(ULONGLONG* due)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bool any = false;
        for (const auto& t : timers_) {
            if (t->armed && (!any || t->due < *due)) {
                *due = t->due;
                any = true;
            }
        }
        return any;
    }
    void FireDue()
    {
        // Fires every armed timer whose due time is at or before the clock, in the order the
        // timers were created.
        Fire([this](const TimerState& s) { return s.due <= now.load(); });
    }
    template <typename Pick> int Fire(Pick pick)
    {
        // The list is copied so that callbacks can arm, create or destroy timers, which take the
        // mutex, while this loop runs.
        std::vector<std::shared_ptr<TimerState>> timers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            timers = timers_;
        }
        int fired = 0;
        for (const auto& t : timers)
            fired += FireOne(t, pick) ? 1 : 0;
        return fired;
    }
    // The timer's call, when it is still armed, not stopped and picked; the clock
    // moves on to its due time first.
    template <typename Pick> bool FireOne(const std::shared_ptr<TimerState>& state, Pick pick)
    {
        // firing is held across the callback so that Stop waits for it. The mutex is released
        // before the callback so the callback can arm again.
        EnterCriticalSection(&state->firing);
        bool fire = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fire = state->armed && !state->stopped && pick(*state);
            if (fire) {
                state->armed = false;
                // Firing moves the clock only with autoTimers; Advance and RunAllHeldAndRetries
                // move it themselves before firing.
                if (autoTimers && now.load() < state->due)
                    now = state->due;
            }
        }
        if (fire)
            state->callback(state->context);
        LeaveCriticalSection(&state->firing);
        return fire;
    }

    std::mutex mutex_;
    int inFlight_ = 0;
    int submitted_ = 0;
    handles::KernelHandle idle_;
    handles::KernelHandle armed_;
    std::deque<std::pair<LPTHREAD_START_ROUTINE, void*>> held_;
    std::vector<std::shared_ptr<TimerState>> timers_;
    std::vector<DWORD> arms_;
};

// A work item for tests. The computer name is cut to fit the field with its terminator, and the
// rest of the item stays zeroed.
inline ExecutionWorkItem MakeItem(const char* computer, DWORD opId, DWORD appId, LONG priority)
{
    ExecutionWorkItem item{};
    lstrcpynA(item.computer, computer, sizeof(item.computer));
    item.op_id = opId;
    item.app_id = appId;
    item.priority = priority;
    return item;
}
