// An in-memory stand-in for the store, holding only what immediate execution reads
// and writes: operations by id, "IP Address" values by computer, and every
// UpdatePendingOperation call.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "complist/ComputerList.h"

#include "handles/WinHandles.h"

struct RecordedUpdate {
    std::string computer;
    long opId;
    long status;
    HRESULT result;
    std::string remarks;
};

// Implements the store interface with only three working calls: GetPendingOperation, GetSysInfo
// and UpdatePendingOperation. Each of them bumps calls_ under mutex_, and UpdatePendingOperation
// signals updated_ after recording. Every other member returns E_NOTIMPL and counts nothing.
class FakeComputerList : public IComputerList {
public:
    // An auto-reset event (bManualReset FALSE) that starts non-signalled, so each SetEvent
    // releases one wait and then clears itself.
    FakeComputerList() : updated_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

    void AddOperation(long opId, long appId)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Adding an id again overwrites its application id, so the last call wins.
        ops_[opId] = appId;
    }
    void RemoveOperation(long opId)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Erasing an absent id does nothing; after removal GetPendingOperation fails with E_FAIL
        // for that id.
        ops_.erase(opId);
    }
    void SetAddress(const std::string& computer, std::vector<BYTE> blob)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces any earlier blob for the same computer.
        addresses_[computer] = std::move(blob);
    }
    std::vector<RecordedUpdate> Updates()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy taken under the lock, so the caller can inspect it while other threads
        // keep recording.
        return updates_;
    }
    int StoreCalls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counts only the three implemented store calls, including ones that returned an error.
        return calls_;
    }
    // True once at least count updates were recorded.
    bool WaitForUpdates(size_t count, DWORD timeoutMs)
    {
        // The deadline is fixed once; e.g. timeoutMs 500 at tick 1000 gives 1500, and every wait
        // uses only what remains of it.
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            // Checked before any wait, so updates recorded before the call count at once. The loop
            // also rechecks after each wake, because one signal may stand for fewer updates than
            // count.
            if (Updates().size() >= count)
                return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline)
                return false;
            // Wakes on a signal or on timeout; either way the loop rechecks the count and then the
            // clock.
            WaitForSingleObject(updated_.get(), static_cast<DWORD>(deadline - now));
        }
    }

    // The computer name is ignored and the lookup uses opId alone. On success the caller owns a
    // new object, which FreePendingOperation deletes.
    HRESULT GetPendingOperation(const char*, long opId, PendingOperation** op) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_;
        auto it = ops_.find(opId);
        // An unknown id leaves *op untouched.
        if (it == ops_.end())
            return E_FAIL;
        *op = new PendingOperation{};
        (*op)->app_id = it->second;
        (*op)->status = PendingOpPending;
        return S_OK;
    }
    HRESULT FreePendingOperation(PendingOperation* op) override
    {
        // Pairs with the new in GetPendingOperation.
        delete op;
        return S_OK;
    }
    HRESULT GetSysInfo(const char* name, long appId, long id, BYTE** data, long* size) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_;
        *data = nullptr;
        *size = 0;
        // Only the pair appId 4, id 4 is served; any other pair returns E_INVALIDARG with *data
        // null and *size 0, and is still counted.
        if (appId != 4 || id != 4)
            return E_INVALIDARG;
        auto it = addresses_.find(name);
        if (it == addresses_.end()) {
            // The store's answer for a computer without the value: the empty text.
            *data = new BYTE[1]{0};
            *size = 1;
            return S_OK;
        }
        *data = new BYTE[it->second.size() + 1];
        // Copies the stored bytes. The reported size is the blob's own length, e.g. 4 for a
        // four-byte blob.
        std::copy(it->second.begin(), it->second.end(), *data);
        *size = static_cast<long>(it->second.size());
        return S_OK;
    }
    HRESULT FreeSysInfo(BYTE* data) override
    {
        // Array delete matches both new[] allocations in GetSysInfo.
        delete[] data;
        return S_OK;
    }
    HRESULT UpdatePendingOperation(const char* name, long opId, long status, HRESULT result,
                                   const char* remarks) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++calls_;
            // A null remarks pointer is recorded as an empty string, since std::string cannot be
            // built from null.
            updates_.push_back({name, opId, status, result, remarks != nullptr ? remarks : ""});
        }
        // Signalled after the lock is released, so a woken WaitForUpdates can take the mutex in
        // Updates() without blocking.
        SetEvent(updated_.get());
        return S_OK;
    }

    // Not used by immediate execution.
    HRESULT Open(const char*) override { return E_NOTIMPL; }
    HRESULT CopyDatabase(const char*) override { return E_NOTIMPL; }
    HRESULT SetSchemaItem(const SchemaItem*, long*) override { return E_NOTIMPL; }
    HRESULT GetSchemaItem(long, SchemaItem*) override { return E_NOTIMPL; }
    HRESULT DeleteSchemaItem(long) override { return E_NOTIMPL; }
    HRESULT BeginSchemaItems(long*) override { return E_NOTIMPL; }
    HRESULT FirstSchemaItem(long, SchemaItem*) override { return E_NOTIMPL; }
    HRESULT NextSchemaItem(long, SchemaItem*) override { return E_NOTIMPL; }
    HRESULT EndSchemaItems(long) override { return E_NOTIMPL; }
    HRESULT GetSchemaItemList(BYTE**, long*) override { return E_NOTIMPL; }
    HRESULT FreeSchemaItemList(BYTE*) override { return E_NOTIMPL; }
    HRESULT AddComputer(const char*) override { return E_NOTIMPL; }
    HRESULT DeleteComputer(const char*) override { return E_NOTIMPL; }
    HRESULT BeginComputers(long*) override { return E_NOTIMPL; }
    HRESULT FirstComputer(long, char*, long) override { return E_NOTIMPL; }
    HRESULT NextComputer(long, char*, long) override { return E_NOTIMPL; }
    HRESULT EndComputers(long) override { return E_NOTIMPL; }
    HRESULT GetComputerList(BYTE**, long*) override { return E_NOTIMPL; }
    HRESULT FreeComputerList(BYTE*) override { return E_NOTIMPL; }
    HRESULT SetSysInfo(const char*, long, long, const BYTE*, long) override { return E_NOTIMPL; }
    HRESULT AddPendingOperation(const char*, PendingOperation*, long, long*) override { return E_NOTIMPL; }
    HRESULT DeletePendingOperation(const char*, long) override { return E_NOTIMPL; }
    HRESULT DeletePendingOperations(const char*, long) override { return E_NOTIMPL; }
    HRESULT BeginPendingOperations(const char*, long, long*) override { return E_NOTIMPL; }
    HRESULT FirstPendingOperation(long, PendingOperation*) override { return E_NOTIMPL; }
    HRESULT NextPendingOperation(long, PendingOperation*) override { return E_NOTIMPL; }
    HRESULT EndPendingOperations(long) override { return E_NOTIMPL; }
    HRESULT GetPendingOperationList(const char*, long, BYTE**, long*) override { return E_NOTIMPL; }
    HRESULT FreePendingOperationList(BYTE*) override { return E_NOTIMPL; }
    HRESULT AddDowntimeSchedule(const char*, DowntimeSchedule*, long*) override { return E_NOTIMPL; }
    HRESULT DeleteDowntimeSchedule(const char*, long) override { return E_NOTIMPL; }
    HRESULT DeleteDowntimeSchedules(const char*) override { return E_NOTIMPL; }
    HRESULT GetDowntimeSchedule(const char*, long, DowntimeSchedule**) override { return E_NOTIMPL; }
    HRESULT FreeDowntimeSchedule(DowntimeSchedule*) override { return E_NOTIMPL; }
    HRESULT BeginDowntimeSchedules(const char*, long*) override { return E_NOTIMPL; }
    HRESULT FirstDowntimeSchedule(long, DowntimeSchedule*) override { return E_NOTIMPL; }
    HRESULT NextDowntimeSchedule(long, DowntimeSchedule*) override { return E_NOTIMPL; }
    HRESULT EndDowntimeSchedules(long) override { return E_NOTIMPL; }
    HRESULT GetDowntimeScheduleList(const char*, BYTE**, long*) override { return E_NOTIMPL; }
    HRESULT FreeDowntimeScheduleList(BYTE*) override { return E_NOTIMPL; }

private:
    // Guards ops_, addresses_, updates_ and calls_; updated_ is not guarded by it.
    std::mutex mutex_;
    // Operation id mapped to application id.
    std::map<long, long> ops_;
    std::map<std::string, std::vector<BYTE>> addresses_;
    std::vector<RecordedUpdate> updates_;
    int calls_ = 0;
    // Owned by KernelHandle, so the event is closed when the fake is destroyed.
    handles::KernelHandle updated_;
};
