#include "complist/ExecutionQueue.h"

#include <objbase.h>

#include <atomic>

#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"

namespace {

// How long Shutdown waits for runs in flight before leaving them behind. Pauses are
// cut short by the wake event, so only a send that hangs in the transport lasts
// this long.
constexpr DWORD kShutdownWaitMs = 15000;

ExecutionEnvironment g_systemEnvironment;
std::atomic<ExecutionEnvironment*> g_environment{&g_systemEnvironment};

// A run left behind executes code of this module after the queue is gone; the
// module must then stay loaded for the rest of the process.
void PinThisModule() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCSTR>(&PinThisModule), &self);
}

}  // namespace

ULONGLONG ExecutionEnvironment::NowUtc() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void ExecutionEnvironment::Pause(DWORD ms, HANDLE wake) {
  WaitForSingleObject(wake, ms);
}

bool ExecutionEnvironment::Submit(LPTHREAD_START_ROUTINE run, void* context) {
  // A run may pause up to 30 seconds: the pool must not count it as a short item.
  return QueueUserWorkItem(run, context, WT_EXECUTELONGFUNCTION) != FALSE;
}

HRESULT ExecutionEnvironment::CreateFileObjects(IFileObjects** object) {
  return CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                          reinterpret_cast<void**>(object));
}

void SetExecutionEnvironment(ExecutionEnvironment* environment) {
  g_environment = environment != nullptr ? environment : &g_systemEnvironment;
}

ExecutionEnvironment& CurrentExecutionEnvironment() {
  return *g_environment.load();
}

// --- Shared ---------------------------------------------------------------------

ExecutionQueue::Shared::Shared(IComputerList& store)
    : m_store(store),
      m_mutex(CreateMutexA(nullptr, FALSE, nullptr)),
      m_wake(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_idle(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {
  InitializeCriticalSection(&m_runLock);
}

ExecutionQueue::Shared::~Shared() {
  DeleteCriticalSection(&m_runLock);
  if (m_idle != nullptr) CloseHandle(m_idle);
  if (m_wake != nullptr) CloseHandle(m_wake);
  if (m_mutex != nullptr) CloseHandle(m_mutex);
}

void ExecutionQueue::Shared::AddRef() {
  InterlockedIncrement(&m_refs);
}

void ExecutionQueue::Shared::Release() {
  if (InterlockedDecrement(&m_refs) == 0) delete this;
}

bool ExecutionQueue::Shared::LockQueue(DWORD waitMs) {
  if (m_mutex == nullptr) return false;
  switch (WaitForSingleObject(m_mutex, waitMs)) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_ABANDONED:
      ReleaseMutex(m_mutex);
      return false;
    default:
      return false;
  }
}

void ExecutionQueue::Shared::UnlockQueue() {
  ReleaseMutex(m_mutex);
}

bool ExecutionQueue::Shared::BeginStoreUse() {
  AcquireSRWLockShared(&m_storeGuard);
  if (m_closing) {
    ReleaseSRWLockShared(&m_storeGuard);
    return false;
  }
  return true;
}

void ExecutionQueue::Shared::EndStoreUse() {
  ReleaseSRWLockShared(&m_storeGuard);
}

bool ExecutionQueue::Shared::Pop(ExecutionWorkItem* item) {
  if (m_queue.empty()) return false;
  *item = m_queue.top();
  m_queue.pop();
  return true;
}

void ExecutionQueue::Shared::DropAll() {
  while (!m_queue.empty()) m_queue.pop();
}

bool ExecutionQueue::Shared::Submit() {
  EnterCriticalSection(&m_runLock);
  if (m_runs++ == 0) ResetEvent(m_idle);
  LeaveCriticalSection(&m_runLock);

  AddRef();  // owned by the run
  if (CurrentExecutionEnvironment().Submit(ImmediateExecutionWorker, this)) return true;
  RunFinished();
  Release();
  return false;
}

void ExecutionQueue::Shared::RunFinished() {
  EnterCriticalSection(&m_runLock);
  if (--m_runs == 0) SetEvent(m_idle);
  LeaveCriticalSection(&m_runLock);
}

bool ExecutionQueue::Shared::Closing() {
  AcquireSRWLockShared(&m_storeGuard);
  const bool closing = m_closing;
  ReleaseSRWLockShared(&m_storeGuard);
  return closing;
}

void ExecutionQueue::Shared::Close() {
  // Waits for every run that is inside a store call; after this no run touches the
  // store again.
  AcquireSRWLockExclusive(&m_storeGuard);
  m_closing = true;
  ReleaseSRWLockExclusive(&m_storeGuard);
  SetEvent(m_wake);
}

bool ExecutionQueue::Shared::WaitIdle(DWORD waitMs) {
  return WaitForSingleObject(m_idle, waitMs) == WAIT_OBJECT_0;
}

// --- ExecutionQueue -------------------------------------------------------------

ExecutionQueue::ExecutionQueue(IComputerList& store) : m_shared(new Shared(store)) {}

ExecutionQueue::~ExecutionQueue() {
  Shutdown();
  m_shared->Release();
}

bool ExecutionQueue::PushAndSubmit(const ExecutionWorkItem& item, DWORD waitMs) {
  if (m_shared->Closing()) return false;
  if (!m_shared->LockQueue(waitMs)) return false;
  bool pushed = false;
  try {
    m_shared->Push(item);
    pushed = true;
  } catch (...) {
    // Out of memory: the operation stays pending in the table, unsent.
  }
  m_shared->UnlockQueue();
  if (pushed) m_shared->Submit();
  return pushed;
}

void ExecutionQueue::Shutdown() {
  if (m_shared->Closing()) return;
  m_shared->Close();
  if (m_shared->LockQueue(kExecutionWorkerWaitMs)) {
    m_shared->DropAll();
    m_shared->UnlockQueue();
  }
  if (!m_shared->WaitIdle(kShutdownWaitMs)) PinThisModule();
}
