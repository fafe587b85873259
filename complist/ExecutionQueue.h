// The store's execution queue: operations waiting to be sent at once to their
// computers' runtime services, and the thread-pool runs that send them
// (ImmediateExecutionWorker.cpp).
//
// The store owns one ExecutionQueue. AddPendingOperation, after closing its
// statement (so never while holding the statement lock), calls PushAndSubmit; each
// successful push submits exactly one run. Lock order everywhere: queue mutex, then
// the store's statement lock.
//
// Lifetime: runs never outlive the store's usefulness. Shutdown() (also done by the
// destructor) stops new pushes, drops queued entries, wakes runs that are pausing
// between retries and waits for the runs in flight; a run that is still stuck in a
// send after that wait no longer touches the store and is left to finish on its own.
// The store calls Shutdown() first thing in its destructor, while its statements
// still work, since a run may be writing a failure back at that moment.
#pragma once

#include <windows.h>

#include <queue>
#include <vector>

#include "complist/ComputerList.h"

class IFileObjects;

struct ExecutionWorkItem {
  char computer[50];       // at most 49 characters and a NUL
  DWORD op_id;
  DWORD app_id;
  LONG priority;
  DWORD attempts;          // failed sends so far
  FILETIME last_attempt;   // UTC of the last failed send; 0 for a new entry
};

static_assert(sizeof(ExecutionWorkItem{}.computer) == 50);

// Max-heap order: the entry with the greatest priority leaves first; equal
// priorities in no fixed order.
struct ExecutionWorkItemLess {
  bool operator()(const ExecutionWorkItem& a, const ExecutionWorkItem& b) const {
    return a.priority < b.priority;
  }
};

// What the runs take from the system. Tests replace it to drive retries without
// waiting out the pause between them, to hold submitted runs back, or to stand a
// recording object in for the file-objects server.
class ExecutionEnvironment {
 public:
  virtual ~ExecutionEnvironment() = default;
  // Current UTC time as a FILETIME count of 100-ns units.
  virtual ULONGLONG NowUtc();
  // Waits ms milliseconds, or less when wake is signalled (the queue shuts down).
  virtual void Pause(DWORD ms, HANDLE wake);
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

  // The part that runs share with the queue. It stays alive, reference-counted,
  // until the last run that holds it is done, so a run left behind after Shutdown
  // never reaches freed memory.
  class Shared;

 private:
  Shared* m_shared;
};

// The thread-pool work procedure: takes the highest-priority entry and sends it.
// context is the queue's shared part, with one reference owned by the run.
DWORD WINAPI ImmediateExecutionWorker(LPVOID context);

// Fixed values of immediate execution.
inline constexpr DWORD kExecutionPushWaitMs = 3000;
inline constexpr DWORD kExecutionWorkerWaitMs = 5000;
inline constexpr ULONGLONG kExecutionRetrySpacing = 300000000ULL;  // 30 s in 100 ns
inline constexpr DWORD kExecutionMaxSends = 5;
inline constexpr long kAddressAppId = 4;
inline constexpr long kAddressItemId = 4;
inline constexpr int kRuntimeServicePort = 34348;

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
  void Push(const ExecutionWorkItem& item) { m_queue.push(item); }
  bool Pop(ExecutionWorkItem* item);
  void DropAll();

  bool Submit();
  void RunFinished();

  bool Closing();
  void Close();
  bool WaitIdle(DWORD waitMs);

  IComputerList& Store() { return m_store; }
  HANDLE WakeEvent() const { return m_wake; }

 private:
  ~Shared();

  LONG m_refs = 1;
  IComputerList& m_store;
  HANDLE m_mutex;
  std::priority_queue<ExecutionWorkItem, std::vector<ExecutionWorkItem>, ExecutionWorkItemLess> m_queue;
  SRWLOCK m_storeGuard = SRWLOCK_INIT;
  bool m_closing = false;
  HANDLE m_wake;  // manual reset; signalled when the queue shuts down
  CRITICAL_SECTION m_runLock;
  LONG m_runs = 0;
  HANDLE m_idle;  // manual reset; signalled while no run is submitted or running
};
