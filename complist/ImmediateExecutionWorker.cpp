// One run of immediate execution: take the queued operation of highest priority,
// tell its computer's runtime service to run it now (command 801), and on failure
// write the outcome back and put the entry aside for a retry 30 seconds later, at
// most five sends in all.
#include "complist/ImmediateExecutionWorker.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "complist/ExecutionQueue.h"
#include "handles/ComPtr.h"
#include "outside/InvokeData.h"
#include "outside/IFileObjects.h"

namespace {

constexpr char kLocationFormat[] = "WINSERVER:%s:%d";
constexpr char kRetryRemarks[] = "Immediate execution failed (0x%.8X), %d retries left";
constexpr char kLastRemarks[] = "Immediate execution failed (0x%.8X), waiting for update interval";

// Ends the run's use of the store however a block is left.
class StoreUse {
public:
    explicit StoreUse(ExecutionQueue::Shared& shared) : shared_(shared), ok_(shared.BeginStoreUse()) {}
    ~StoreUse()
    {
        if (ok_)
            shared_.EndStoreUse();
    }
    StoreUse(const StoreUse&) = delete;
    StoreUse& operator=(const StoreUse&) = delete;
    explicit operator bool() const { return ok_; }

private:
    ExecutionQueue::Shared& shared_;
    bool ok_;
};

class QueueLock {
public:
    QueueLock(ExecutionQueue::Shared& shared, DWORD waitMs) : shared_(shared), ok_(shared.LockQueue(waitMs)) {}
    ~QueueLock()
    {
        if (ok_)
            shared_.UnlockQueue();
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
    explicit operator bool() const { return ok_; }

private:
    ExecutionQueue::Shared& shared_;
    bool ok_;
};

FILETIME ToFileTime(ULONGLONG value)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(value);
    ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return ft;
}

enum class Lookup { Send, Gone, Closing };

// The operation must still be stored, for the same application, when its turn
// comes: the console may have deleted it, or its computer, in the meantime, and an
// id SQLite handed out again must not carry the old entry to a new operation.
// Finds the address to send to as well.
Lookup FindOperationAndAddress(ExecutionQueue::Shared& shared, const ExecutionWorkItem& item, std::string* address)
{
    StoreUse use(shared);
    if (!use)
        return Lookup::Closing;
    IComputerList& store = shared.Store();

    PendingOperation* op = nullptr;
    if (FAILED(store.GetPendingOperation(item.computer, static_cast<long>(item.op_id), &op)) || op == nullptr) {
        return Lookup::Gone;
    }
    const bool same = static_cast<DWORD>(op->app_id) == item.app_id;
    store.FreePendingOperation(op);
    if (!same)
        return Lookup::Gone;

    *address = item.computer;
    BYTE* data = nullptr;
    long size = 0;
    if (SUCCEEDED(store.GetSysInfo(item.computer, kAddressAppId, kAddressItemId, &data, &size)) && data != nullptr) {
        const std::string stored = StoredServerName(data, size);
        if (!stored.empty())
            *address = stored;
        store.FreeSysInfo(data);
    }
    return Lookup::Send;
}

HRESULT SendExecuteCommand(const ExecutionWorkItem& item, const std::string& address)
{
    if (!IsValidServerName(address))
        return E_INVALIDARG;

    handles::ComPtr<IFileObjects> fileObjects;
    HRESULT hr = CurrentExecutionEnvironment().CreateFileObjects(fileObjects.receive());
    if (FAILED(hr))
        return hr;
    if (!fileObjects)
        return E_POINTER;

    char location[MAX_PATH];
    const int length = std::snprintf(location, sizeof(location), kLocationFormat, address.c_str(), kRuntimeServicePort);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(location))
        return E_INVALIDARG;
    // A binding that failed shows in the send.
    fileObjects->Initialize(location, static_cast<DWORD>(length));

    CInvokeData message(INVOKE_EXECUTE_PENDING_OPERATION);
    message.AddParam(static_cast<int>(item.app_id));
    message.AddParam(static_cast<int>(item.op_id));
    std::vector<uint8_t> request(message.GetSize(INVOKE_PART_REQUEST));
    hr = message.Serialize(request.data(), static_cast<uint32_t>(request.size()), INVOKE_PART_REQUEST);
    if (FAILED(hr))
        return hr;

    BYTE* reply = nullptr;
    DWORD replySize = 0;
    hr = fileObjects->Invoke(request.data(), static_cast<DWORD>(request.size()), &reply, &replySize);
    if (FAILED(hr))
        return hr;
    if (reply != nullptr) {
        message.Deserialize(reply, replySize);
        fileObjects->FreeReply(reply);
    }
    // No reply, or one that did not arrive whole, leaves the message's E_FAIL.
    return message.GetResult();
}

void RecordFailure(ExecutionQueue::Shared& shared, ExecutionWorkItem item, HRESULT result)
{
    ++item.attempts;
    char remarks[128];
    if (item.attempts < kExecutionMaxSends) {
        std::snprintf(remarks, sizeof(remarks), kRetryRemarks, static_cast<unsigned>(result),
                      static_cast<int>(kExecutionMaxSends - item.attempts));
        item.last_attempt = ToFileTime(CurrentExecutionEnvironment().NowUtc());
        QueueLock lock(shared, kExecutionWorkerWaitMs);
        if (!lock)
            return; // the entry is dropped; the operation keeps its stored state
        StoreUse use(shared);
        if (!use)
            return;
        // The queue's timer brings it back, and asks for its run, once its 30 seconds
        // are over.
        shared.Defer(item);
        shared.Store().UpdatePendingOperation(item.computer, static_cast<long>(item.op_id), PendingOpPending, result,
                                              remarks);
    } else {
        std::snprintf(remarks, sizeof(remarks), kLastRemarks, static_cast<unsigned>(result));
        QueueLock lock(shared, kExecutionWorkerWaitMs);
        if (!lock)
            return;
        StoreUse use(shared);
        if (!use)
            return;
        shared.Store().UpdatePendingOperation(item.computer, static_cast<long>(item.op_id), PendingOpPending, result,
                                              remarks);
    }
}

HRESULT RunOnce(ExecutionQueue::Shared& shared)
{
    HRESULT result = E_FAIL;
    ExecutionWorkItem item{};
    bool taken = false;
    bool sent = false;
    try {
        {
            QueueLock lock(shared, kExecutionWorkerWaitMs);
            if (lock && !shared.Closing())
                taken = shared.Pop(&item);
        }
        if (!taken)
            return result;
        std::string address;
        switch (FindOperationAndAddress(shared, item, &address)) {
        case Lookup::Send:
            sent = true;
            result = SendExecuteCommand(item, address);
            break;
        case Lookup::Gone:
        case Lookup::Closing:
            return S_FALSE;
        }
    } catch (...) {
        result = E_UNEXPECTED;
    }
    if (taken && (sent || result == E_UNEXPECTED) && FAILED(result) && result != E_NOTIMPL && item.op_id != 0) {
        try {
            RecordFailure(shared, item, result);
        } catch (...) {
            // Out of memory while putting the entry back: it is dropped, the operation
            // stays pending in the table.
        }
    }
    return result;
}

} // namespace

std::string StoredServerName(const BYTE* data, long size)
{
    if (data == nullptr || size <= 0)
        return std::string();
    const char* text = reinterpret_cast<const char*>(data);
    const size_t limit = static_cast<size_t>(size);
    const void* nul = std::memchr(text, '\0', limit);
    const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : limit;
    std::string name(text, length);
    return IsValidServerName(name) ? name : std::string();
}

bool IsValidServerName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxServerNameLength)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

DWORD WINAPI ImmediateExecutionWorker(LPVOID context)
{
    // Takes over the reference that the run owns.
    const handles::ComPtr<ExecutionQueue::Shared> shared(static_cast<ExecutionQueue::Shared*>(context));
    // Only a successful initialisation (S_OK or S_FALSE) is balanced: a thread-pool
    // thread left in another apartment answers RPC_E_CHANGED_MODE and must keep it.
    HRESULT result = E_FAIL;
    {
        const handles::ComApartment com(COINIT_APARTMENTTHREADED);
        // Runs asked for while the pool already held its share are served here, one
        // after another.
        do {
            result = RunOnce(*shared.get());
        } while (shared->NextRun());
    }
    return static_cast<DWORD>(result);
}
