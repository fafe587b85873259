// Test doubles for immediate execution: a recording file-objects object whose sends
// answer as scripted, and an environment with a settable clock, recorded pauses and
// runs that can be held back and run one by one on the test's own thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "complist/ExecutionQueue.h"
#include "outside/InvokeData.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"

// One scripted answer to a send. A failing invokeResult is returned with no reply. Otherwise,
// noReply returns S_OK without touching reply, a non-empty rawReply is handed out byte for byte,
// and only when rawReply is empty is a proper reply built that carries replyStatus.
struct InvokeOutcome {
  HRESULT invokeResult = S_OK;   // what Invoke answers
  HRESULT replyStatus = S_OK;    // the reply's result when Invoke succeeds
  bool noReply = false;          // Invoke succeeds but hands out no reply
  std::vector<uint8_t> rawReply; // when not empty: the reply bytes as they stand

  // The braces fill the fields in declaration order: invokeResult, replyStatus, noReply, rawReply.
  static InvokeOutcome Fails(HRESULT hr) { return {hr, S_OK, false, {}}; }
  static InvokeOutcome Replies(HRESULT status) { return {S_OK, status, false, {}}; }
};

struct SentCommand {
  std::string location;
  std::vector<uint8_t> request;
};

// One script is shared by every RecordingFileObjects an environment creates, so sends from
// different objects and threads land in one ordered list; mutex_ guards the queue, the default and
// that list.
class InvokeScript {
 public:
  void Queue(std::vector<InvokeOutcome> outcomes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& o : outcomes) outcomes_.push_back(std::move(o));
  }
  void SetDefault(InvokeOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = std::move(outcome);
  }
  // Records the send before choosing its answer, so sends that fail are counted too. Queued
  // outcomes are used first in, first out; once the queue is empty, every send gets default_.
  InvokeOutcome Next(const std::string& location, const BYTE* request, DWORD size) {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.push_back({location, std::vector<uint8_t>(request, request + size)});
    if (outcomes_.empty()) return default_;
    InvokeOutcome o = outcomes_.front();
    outcomes_.pop_front();
    return o;
  }
  std::vector<SentCommand> Sent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

  // created counts constructions. alive drops on each final Release. outstandingReplies rises for
  // each reply handed out and falls for each FreeReply, and the worker tests require both alive
  // and outstandingReplies to be back at zero.
  std::atomic<int> created{0};
  std::atomic<int> alive{0};
  std::atomic<int> outstandingReplies{0};

 private:
  std::mutex mutex_;
  std::deque<InvokeOutcome> outcomes_;
  InvokeOutcome default_;
  std::vector<SentCommand> sent_;
};

class RecordingFileObjects final : public IFileObjects {
 public:
  // Starts with one reference, which CreateFileObjects hands to its caller.
  explicit RecordingFileObjects(InvokeScript& script) : script_(script) {
    ++script_.created;
    ++script_.alive;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IFileObjects) {
      *out = static_cast<IFileObjects*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // n is kept in a local so the count is never read from the object after delete.
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) {
      --script_.alive;
      delete this;
    }
    return static_cast<ULONG>(n);
  }

  HRESULT STDMETHODCALLTYPE Initialize(const char* location, DWORD length) override {
    // Takes exactly length characters, so the location needs no terminating NUL.
    location_.assign(location, length);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(const BYTE* request, DWORD size, BYTE** reply, DWORD* replySize) override {
    // The location recorded is the one given to Initialize, which is how tests see where a send
    // was bound.
    const InvokeOutcome o = script_.Next(location_, request, size);
    if (FAILED(o.invokeResult)) return o.invokeResult;
    if (o.noReply) return S_OK;
    std::vector<uint8_t> bytes = o.rawReply;
    if (bytes.empty()) {
      // The built reply carries the command number, and GetSize sizes the buffer before Serialize
      // fills it.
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
  HRESULT STDMETHODCALLTYPE FreeReply(BYTE* reply) override {
    delete[] reply;
    --script_.outstandingReplies;
    return S_OK;
  }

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
  // The creator's reference; the object deletes itself when Release brings this to zero.
  LONG refs_ = 1;
  std::string location_;
};

class TestEnvironment : public ExecutionEnvironment {
 public:
  // Some UTC time in 2026, as a FILETIME count.
  static constexpr ULONGLONG kStart = 134100000000000000ULL;

  // idle_ is manual-reset and starts signalled because no run is in flight; paused_ is
  // manual-reset and starts unsignalled until a real pause begins.
  TestEnvironment()
      : idle_(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
        paused_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    SetExecutionEnvironment(this);
  }
  // Pool runs call RunDone on this object through Trampoline, so it must stay installed until they
  // have ended.
  ~TestEnvironment() override {
    // Pool runs report back here when they end.
    WaitRunsIdle(60000);
    SetExecutionEnvironment(nullptr);
    CloseHandle(idle_);
    CloseHandle(paused_);
  }

  ULONGLONG NowUtc() override { return now.load(); }

  // Records the pause; the fake clock moves on by it unless the test asked for real
  // pauses (cut short only by the queue's wake event).
  void Pause(DWORD ms, HANDLE wake) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pauses_.push_back(ms);
    }
    if (realPauses) {
      SetEvent(paused_);
      ExecutionEnvironment::Pause(ms, wake);
      pauseReturned = true;
      return;
    }
    // Converts milliseconds to the clock's 100-nanosecond units: a 30000 ms pause moves now on by
    // 300,000,000.
    now += static_cast<ULONGLONG>(ms) * 10000;
  }

  // Without holding, the run is counted in flight, wrapped so its end is reported, and handed to
  // the pool; if the pool refuses, the count is undone. With holding, the run is only stored and
  // reported as accepted until RunOneHeld runs it.
  bool Submit(LPTHREAD_START_ROUTINE run, void* context) override {
    if (!holdRuns) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // idle_ is reset only on the step from zero to one run in flight, so WaitRunsIdle blocks
        // from the first submitted run until the last one ends.
        if (inFlight_++ == 0) ResetEvent(idle_);
        ++submitted_;
      }
      auto* tracked = new Tracked{this, run, context};
      if (ExecutionEnvironment::Submit(Trampoline, tracked)) return true;
      delete tracked;
      RunDone();
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    held_.push_back({run, context});
    return true;
  }

  // True once no run handed to the thread pool is still going.
  bool WaitRunsIdle(DWORD ms) { return WaitForSingleObject(idle_, ms) == WAIT_OBJECT_0; }
  int SubmittedToPool() {
    std::lock_guard<std::mutex> lock(mutex_);
    return submitted_;
  }

  // Goes through the registered server when useComServer is set. Otherwise it returns createResult
  // if that is a failure, or a new recording object.
  HRESULT CreateFileObjects(IFileObjects** object) override {
    if (useComServer) return ExecutionEnvironment::CreateFileObjects(object);
    if (FAILED(createResult)) return createResult;
    *object = new RecordingFileObjects(script);
    return S_OK;
  }

  // Runs the oldest held run on this thread; false when none is held.
  bool RunOneHeld(DWORD* result = nullptr) {
    std::pair<LPTHREAD_START_ROUTINE, void*> next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (held_.empty()) return false;
      next = held_.front();
      held_.pop_front();
    }
    const DWORD r = next.first(next.second);
    if (result != nullptr) *result = r;
    return true;
  }
  // Keeps going until the list is empty, so runs that held runs submit while running are run too;
  // returns how many ran.
  int RunAllHeld() {
    int n = 0;
    while (RunOneHeld()) ++n;
    return n;
  }
  size_t HeldCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
  }
  // Gives tests the context a held run will receive, which they cast to ExecutionQueue::Shared; it
  // returns null when the index is past the end.
  void* HeldContext(size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < held_.size() ? held_[index].second : nullptr;
  }
  std::vector<DWORD> Pauses() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
  }
  bool WaitPaused(DWORD ms) { return WaitForSingleObject(paused_, ms) == WAIT_OBJECT_0; }

  std::atomic<ULONGLONG> now{kStart};
  // Runs are held by default; the end-to-end fixture switches this off to use the pool.
  std::atomic<bool> holdRuns{true};
  std::atomic<bool> realPauses{false};
  std::atomic<bool> pauseReturned{false};
  bool useComServer = false;
  HRESULT createResult = S_OK;
  InvokeScript script;

 private:
  struct Tracked {
    TestEnvironment* env;
    LPTHREAD_START_ROUTINE run;
    void* context;
  };
  // Copies the wrapper and frees it before running, so the run cannot leave it behind; RunDone
  // follows whatever the run returns.
  static DWORD WINAPI Trampoline(LPVOID p) {
    const Tracked t = *static_cast<Tracked*>(p);
    delete static_cast<Tracked*>(p);
    const DWORD result = t.run(t.context);
    t.env->RunDone();
    return result;
  }
  void RunDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--inFlight_ == 0) SetEvent(idle_);
  }

  std::mutex mutex_;
  int inFlight_ = 0;
  int submitted_ = 0;
  HANDLE idle_;
  std::deque<std::pair<LPTHREAD_START_ROUTINE, void*>> held_;
  std::vector<DWORD> pauses_;
  HANDLE paused_;
};

// lstrcpynA cuts a longer name to fit the buffer and always ends it with a NUL.
inline ExecutionWorkItem MakeItem(const char* computer, DWORD opId, DWORD appId, LONG priority) {
  ExecutionWorkItem item{};
  lstrcpynA(item.computer, computer, sizeof(item.computer));
  item.op_id = opId;
  item.app_id = appId;
  item.priority = priority;
  return item;
}
