#include "suite/fileobjects/ComputerListAdapter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "complist/FlatLists.h"
#include "complist/StoreAnswer.h"
#include "suite/fileobjects/Answers.h"

namespace fileobjects {

// The store's host, which answers GetDataFolder with the folder given to Create.
class ComputerListAdapter::Host final : public IComputerListHost {
public:
    explicit Host(std::string folder) : folder_(std::move(folder)) {}
    HRESULT GetDataFolder(char* buffer, long size) override
    {
        // Unlike CopyOut, a size of zero or less is refused as E_POINTER, so the buffer[0] write
        // below always has room.
        if (!buffer || size <= 0)
            return E_POINTER;
        // For example, "C:\data" is 7 characters and needs a size of at least 8; a size of 7 gets
        // an empty text and ERROR_INSUFFICIENT_BUFFER.
        if (static_cast<long>(folder_.size()) + 1 > size) {
            buffer[0] = '\0';
            return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, folder_.c_str(), folder_.size() + 1);
        return S_OK;
    }

private:
    std::string folder_;
};

namespace {

// A flat list the store handed out, handed back to it when this goes.
class HandedOutList {
public:
    // freeList is the store's free method that matches the list call, such as FreeComputerList for
    // GetComputerList, so each buffer goes back through its own kind.
    HandedOutList(IComputerList2& store, HRESULT (IComputerList2::*freeList)(BYTE*)) : store_(store), free_(freeList) {}
    ~HandedOutList()
    {
        // The buffer is freed only if the list call filled in bytes, and it is freed even when
        // unpacking fails; copying is deleted so it is freed once.
        if (bytes)
            (store_.*free_)(bytes);
    }
    HandedOutList(const HandedOutList&) = delete;
    HandedOutList& operator=(const HandedOutList&) = delete;

    BYTE* bytes = nullptr;
    long size = 0;

private:
    IComputerList2& store_;
    HRESULT (IComputerList2::*free_)(BYTE*);
};

} // namespace

// Only the vector that matches kind is filled, and size() reads that one alone.
struct ComputerListAdapter::Enumeration {
    Kind kind;
    std::size_t next = 0; // index of the element Next hands out
    std::vector<SchemaItem> items;
    std::vector<std::string> names;
    std::vector<PendingOperation> operations;
    std::vector<DowntimeSchedule> schedules;

    explicit Enumeration(Kind k) : kind(k) {}
    // Runs when End removes the enumeration or when the adapter clears its map, so records left
    // unfetched are cleared too.
    ~Enumeration()
    {
        ClearPendingOperationList(operations);
        ClearDowntimeScheduleList(schedules);
    }
    std::size_t size() const
    {
        switch (kind) {
        case Kind::SchemaItems:
            return items.size();
        case Kind::Computers:
            return names.size();
        case Kind::PendingOperations:
            return operations.size();
        case Kind::DowntimeSchedules:
            return schedules.size();
        }
        // Reached only for a kind value outside the four enumerators.
        return 0;
    }
};

ComputerListAdapter::ComputerListAdapter() = default;

HRESULT ComputerListAdapter::Create(const std::string& folder, std::unique_ptr<ComputerListAdapter>& adapter)
{
    // adapter is assigned only after the store is created and opened; on any earlier return,
    // created and all it holds are destroyed.
    return StoreAnswer([&]() -> HRESULT {
        std::unique_ptr<ComputerListAdapter> created(new (std::nothrow) ComputerListAdapter());
        if (!created)
            return E_OUTOFMEMORY;
        // The host is made first because the store receives its pointer at creation.
        created->host_ = std::make_unique<Host>(folder);
        HRESULT hr = CreateComputerList2(&created->store_, created->host_.get());
        if (FAILED(hr)) {
            // Nulls the store pointer so the destructor does not call DestroyComputerList2 on a
            // store that was never made.
            created->store_ = nullptr;
            return hr;
        }
        // If the database fails to open, the half-built adapter is dropped, and its destructor
        // destroys the store that was already created.
        hr = created->store_->Open(kComputerListDatabase);
        if (FAILED(hr))
            return hr;
        adapter = std::move(created);
        return S_OK;
    });
}

ComputerListAdapter::~ComputerListAdapter()
{
    // Enumerations go first, while the store still exists. Because the destructor body runs before
    // members are destroyed, DestroyComputerList2 also runs before host_ is freed.
    enumerations_.clear();
    // The store waits for its immediate-execution runs; the host outlives it.
    if (store_)
        DestroyComputerList2(store_);
}

template <class List, class Unpack>
HRESULT ComputerListAdapter::BeginFromList(Kind kind, long* handle, List list,
                                           HRESULT (IComputerList2::*freeList)(BYTE*), Unpack unpack)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!handle)
                return E_POINTER;
            // From here on, every return path hands the buffer back to the store, whether the list
            // call or the unpacking fails.
            HandedOutList buffer(*store_, freeList);
            HRESULT hr = list(&buffer.bytes, &buffer.size);
            if (FAILED(hr))
                return hr;
            auto e = std::make_unique<Enumeration>(kind);
            hr = unpack(*e, buffer.bytes, buffer.size);
            // The enumeration gets a handle only when unpacking succeeds; on failure nothing is
            // registered.
            return FAILED(hr) ? hr : Begin(std::move(e), handle);
        },
        handle);
}

HRESULT ComputerListAdapter::Begin(std::unique_ptr<Enumeration> enumeration, long* handle)
{
    std::lock_guard lock(mutex_);
    // Handles count up and skip those still in use; they never repeat while open.
    long candidate = nextHandle_;
    while (candidate <= 0 || enumerations_.count(candidate))
        candidate = candidate <= 0 ? 1 : candidate + 1;
    nextHandle_ = candidate + 1;
    enumerations_.emplace(candidate, std::move(enumeration));
    *handle = candidate;
    return S_OK;
}

// A handle is accepted only for its own kind, so a computer handle passed to NextSchemaItem gets
// E_HANDLE. first rewinds to the start, which lets First* restart a walk at any time. Past the
// last element, Step gives kEnumerationEnd and leaves next where it is.
HRESULT ComputerListAdapter::Step(long handle, Kind kind, bool first, Enumeration** enumeration, std::size_t* index)
{
    std::lock_guard lock(mutex_);
    auto it = enumerations_.find(handle);
    if (it == enumerations_.end() || it->second->kind != kind)
        return E_HANDLE;
    Enumeration& e = *it->second;
    if (first)
        e.next = 0;
    if (e.next >= e.size())
        return kEnumerationEnd;
    *enumeration = &e;
    *index = e.next++;
    return S_OK;
}

HRESULT ComputerListAdapter::End(long handle, Kind kind)
{
    // ended is declared before the lock, so the lock is released first and the enumeration, with
    // its record clearing, is destroyed outside the mutex.
    std::unique_ptr<Enumeration> ended;
    std::lock_guard lock(mutex_);
    auto it = enumerations_.find(handle);
    if (it == enumerations_.end() || it->second->kind != kind)
        return E_HANDLE;
    ended = std::move(it->second);
    enumerations_.erase(it);
    return S_OK;
}

template <class Record>
HRESULT ComputerListAdapter::Fetch(long handle, Kind kind, bool first, std::vector<Record> Enumeration::*records,
                                   Record* record)
{
    // A null record is refused before Step, so the walk does not advance.
    if (!record)
        return E_POINTER;
    Enumeration* e = nullptr;
    std::size_t i = 0;
    // Copies the element at the index Step gave into the caller's record.
    HRESULT hr = Step(handle, kind, first, &e, &i);
    if (SUCCEEDED(hr))
        *record = (e->*records)[i];
    return hr;
}

HRESULT ComputerListAdapter::FetchName(long handle, bool first, char* buffer, long size)
{
    if (!buffer)
        return E_POINTER;
    Enumeration* e = nullptr;
    std::size_t i = 0;
    HRESULT hr = Step(handle, Kind::Computers, first, &e, &i);
    // Step has already advanced when CopyOut finds the buffer too small, so the next NextComputer
    // returns the following name; calling FirstComputer rewinds.
    return FAILED(hr) ? hr : CopyOut(e->names[i], buffer, size);
}

// Schema items.

HRESULT ComputerListAdapter::BeginSchemaItems(long* handle)
{
    return BeginFromList(
        Kind::SchemaItems, handle,
        [this](BYTE** buffer, long* size) { return store_->GetSchemaItemList(buffer, size); },
        &IComputerList2::FreeSchemaItemList,
        [](Enumeration& e, const BYTE* buffer, long size) { return UnpackSchemaItemList(e.items, buffer, size); });
}

HRESULT ComputerListAdapter::FirstSchemaItem(long handle, SchemaItem* item)
{
    return Fetch(handle, Kind::SchemaItems, true, &Enumeration::items, item);
}

HRESULT ComputerListAdapter::NextSchemaItem(long handle, SchemaItem* item)
{
    return Fetch(handle, Kind::SchemaItems, false, &Enumeration::items, item);
}

HRESULT ComputerListAdapter::EndSchemaItems(long handle)
{
    return End(handle, Kind::SchemaItems);
}

// Computers.

HRESULT ComputerListAdapter::BeginComputers(long* handle)
{
    return BeginFromList(
        Kind::Computers, handle, [this](BYTE** buffer, long* size) { return store_->GetComputerList(buffer, size); },
        &IComputerList2::FreeComputerList,
        [](Enumeration& e, const BYTE* buffer, long size) { return UnpackComputerNameList(e.names, buffer, size); });
}

HRESULT ComputerListAdapter::FirstComputer(long handle, char* buffer, long size)
{
    return FetchName(handle, true, buffer, size);
}

HRESULT ComputerListAdapter::NextComputer(long handle, char* buffer, long size)
{
    return FetchName(handle, false, buffer, size);
}

HRESULT ComputerListAdapter::EndComputers(long handle)
{
    return End(handle, Kind::Computers);
}

// Pending operations.

HRESULT ComputerListAdapter::BeginPendingOperations(const char* name, long statusMask, long* handle)
{
    return BeginFromList(
        Kind::PendingOperations, handle,
        [this, name](BYTE** buffer, long* size) { return store_->GetPendingOperationList(name, 0, buffer, size); },
        &IComputerList2::FreePendingOperationList,
        [statusMask](Enumeration& e, const BYTE* buffer, long size) {
            std::vector<PendingOperation>& ops = e.operations;
            const HRESULT hr = UnpackPendingOperationList(ops, buffer, size);
            if (FAILED(hr))
                return hr;
            // Only the operations whose status shares a bit with the mask, in the store's order.
            const auto unwanted = std::stable_partition(
                ops.begin(), ops.end(),
                [statusMask](const PendingOperation& op) { return (op.status & statusMask) != 0; });
            // The dropped records have their fields freed here because erase alone would not free
            // them.
            for (auto op = unwanted; op != ops.end(); ++op)
                FreePendingOperationFields(*op);
            ops.erase(unwanted, ops.end());
            return hr;
        });
}

HRESULT ComputerListAdapter::FirstPendingOperation(long handle, PendingOperation* op)
{
    return Fetch(handle, Kind::PendingOperations, true, &Enumeration::operations, op);
}

HRESULT ComputerListAdapter::NextPendingOperation(long handle, PendingOperation* op)
{
    return Fetch(handle, Kind::PendingOperations, false, &Enumeration::operations, op);
}

HRESULT ComputerListAdapter::EndPendingOperations(long handle)
{
    return End(handle, Kind::PendingOperations);
}

// Schedules.

HRESULT ComputerListAdapter::BeginDowntimeSchedules(const char* name, long* handle)
{
    return BeginFromList(
        Kind::DowntimeSchedules, handle,
        [this, name](BYTE** buffer, long* size) { return store_->GetDowntimeScheduleList(name, buffer, size); },
        &IComputerList2::FreeDowntimeScheduleList,
        [](Enumeration& e, const BYTE* buffer, long size) {
            return UnpackDowntimeScheduleList(e.schedules, buffer, size);
        });
}

HRESULT ComputerListAdapter::FirstDowntimeSchedule(long handle, DowntimeSchedule* schedule)
{
    return Fetch(handle, Kind::DowntimeSchedules, true, &Enumeration::schedules, schedule);
}

HRESULT ComputerListAdapter::NextDowntimeSchedule(long handle, DowntimeSchedule* schedule)
{
    return Fetch(handle, Kind::DowntimeSchedules, false, &Enumeration::schedules, schedule);
}

HRESULT ComputerListAdapter::EndDowntimeSchedules(long handle)
{
    return End(handle, Kind::DowntimeSchedules);
}

// Everything else is the store's.

HRESULT ComputerListAdapter::Open(const char* fileName)
{
    // store_ is non-null for any adapter that Create handed out, so these forwarding calls do not
    // check it.
    return store_->Open(fileName);
}
HRESULT ComputerListAdapter::CopyDatabase(const char* fileName)
{
    return store_->CopyDatabase(fileName);
}
HRESULT ComputerListAdapter::SetSchemaItem(const SchemaItem* item, long* schemaId)
{
    return store_->SetSchemaItem(item, schemaId);
}
HRESULT ComputerListAdapter::GetSchemaItem(long schemaId, SchemaItem* item)
{
    return store_->GetSchemaItem(schemaId, item);
}
HRESULT ComputerListAdapter::DeleteSchemaItem(long schemaId)
{
    return store_->DeleteSchemaItem(schemaId);
}
HRESULT ComputerListAdapter::GetSchemaItemList(BYTE** buffer, long* size)
{
    // Unlike BeginSchemaItems, this hands the raw buffer to the caller, who must return it through
    // FreeSchemaItemList.
    return store_->GetSchemaItemList(buffer, size);
}
HRESULT ComputerListAdapter::FreeSchemaItemList(BYTE* buffer)
{
    return store_->FreeSchemaItemList(buffer);
}
HRESULT ComputerListAdapter::AddComputer(const char* name)
{
    return store_->AddComputer(name);
}
HRESULT ComputerListAdapter::DeleteComputer(const char* name)
{
    return store_->DeleteComputer(name);
}
HRESULT ComputerListAdapter::GetComputerList(BYTE** buffer, long* size)
{
    return store_->GetComputerList(buffer, size);
}
HRESULT ComputerListAdapter::FreeComputerList(BYTE* buffer)
{
    return store_->FreeComputerList(buffer);
}
HRESULT ComputerListAdapter::SetSysInfo(const char* name, long appId, long id, const BYTE* data, long size)
{
    return store_->SetSysInfo(name, appId, id, data, size);
}
HRESULT ComputerListAdapter::GetSysInfo(const char* name, long appId, long id, BYTE** data, long* size)
{
    return store_->GetSysInfo(name, appId, id, data, size);
}
HRESULT ComputerListAdapter::FreeSysInfo(BYTE* data)
{
    return store_->FreeSysInfo(data);
}
HRESULT ComputerListAdapter::AddPendingOperation(const char* name, PendingOperation* op, long priority, long* opId)
{
    return store_->AddPendingOperation(name, op, priority, opId);
}
HRESULT ComputerListAdapter::DeletePendingOperation(const char* name, long opId)
{
    return store_->DeletePendingOperation(name, opId);
}
HRESULT ComputerListAdapter::UpdatePendingOperation(const char* name, long opId, long status, HRESULT result,
                                                    const char* remarks)
{
    return store_->UpdatePendingOperation(name, opId, status, result, remarks);
}
HRESULT ComputerListAdapter::DeletePendingOperations(const char* name, long statusMask)
{
    return store_->DeletePendingOperations(name, statusMask);
}
// The record comes from the store and goes back through FreePendingOperation.
HRESULT ComputerListAdapter::GetPendingOperation(const char* name, long opId, PendingOperation** op)
{
    return store_->GetPendingOperation(name, opId, op);
}
HRESULT ComputerListAdapter::FreePendingOperation(PendingOperation* op)
{
    return store_->FreePendingOperation(op);
}
HRESULT ComputerListAdapter::GetPendingOperationList(const char* name, long reserved, BYTE** buffer, long* size)
{
    // reserved is passed on as given, whereas BeginPendingOperations always passes 0.
    return store_->GetPendingOperationList(name, reserved, buffer, size);
}
HRESULT ComputerListAdapter::FreePendingOperationList(BYTE* buffer)
{
    return store_->FreePendingOperationList(buffer);
}
HRESULT ComputerListAdapter::AddDowntimeSchedule(const char* name, DowntimeSchedule* schedule, long* downId)
{
    return store_->AddDowntimeSchedule(name, schedule, downId);
}
HRESULT ComputerListAdapter::DeleteDowntimeSchedule(const char* name, long downId)
{
    return store_->DeleteDowntimeSchedule(name, downId);
}
HRESULT ComputerListAdapter::DeleteDowntimeSchedules(const char* name)
{
    return store_->DeleteDowntimeSchedules(name);
}
HRESULT ComputerListAdapter::GetDowntimeSchedule(const char* name, long downId, DowntimeSchedule** schedule)
{
    return store_->GetDowntimeSchedule(name, downId, schedule);
}
HRESULT ComputerListAdapter::FreeDowntimeSchedule(DowntimeSchedule* schedule)
{
    return store_->FreeDowntimeSchedule(schedule);
}
HRESULT ComputerListAdapter::GetDowntimeScheduleList(const char* name, BYTE** buffer, long* size)
{
    return store_->GetDowntimeScheduleList(name, buffer, size);
}
HRESULT ComputerListAdapter::FreeDowntimeScheduleList(BYTE* buffer)
{
    return store_->FreeDowntimeScheduleList(buffer);
}
HRESULT ComputerListAdapter::GetSysInfoMap(const char* name, BYTE** buffer, long* size)
{
    return store_->GetSysInfoMap(name, buffer, size);
}
// The three Reserved calls forward their values unchanged.
HRESULT ComputerListAdapter::Reserved1(long value)
{
    return store_->Reserved1(value);
}
HRESULT ComputerListAdapter::Reserved2(long value1, long value2)
{
    return store_->Reserved2(value1, value2);
}
HRESULT ComputerListAdapter::Reserved3(long value)
{
    return store_->Reserved3(value);
}

} // namespace fileobjects
