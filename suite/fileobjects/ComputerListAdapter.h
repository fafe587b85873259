// The computer list the server hands out: the SQLite store of the bound location,
// with the sixteen enumeration operations served here from the store's flat lists
// (the store itself answers them E_NOTIMPL).
//
// Begin takes a snapshot of the whole list and gives a handle (a number, never a
// pointer); First restarts at the first element, Next moves on; past the last one
// both answer HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS), a failure, because callers
// loop while the result is not negative. Pointers in handed-out records point into
// the snapshot and stay valid until End. Any number of enumerations may be open at
// once, also nested ones over different computers. Every other operation goes to
// the store unchanged.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "complist/ComputerList.h"

namespace fileobjects {

// The store's database file in the location.
inline constexpr char kComputerListDatabase[] = "complist.db";

// The answer of First and Next past the last element.
inline constexpr HRESULT kEnumerationEnd = HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);

class ComputerListAdapter final : public IComputerList2 {
public:
    // Creates and opens the store over folder (ending with '\').
    static HRESULT Create(const std::string& folder, std::unique_ptr<ComputerListAdapter>& adapter);
    ~ComputerListAdapter() override;

    HRESULT Open(const char* fileName) override;
    HRESULT CopyDatabase(const char* fileName) override;

    HRESULT SetSchemaItem(const SchemaItem* item, long* schemaId) override;
    HRESULT GetSchemaItem(long schemaId, SchemaItem* item) override;
    HRESULT DeleteSchemaItem(long schemaId) override;
    HRESULT BeginSchemaItems(long* handle) override;
    HRESULT FirstSchemaItem(long handle, SchemaItem* item) override;
    HRESULT NextSchemaItem(long handle, SchemaItem* item) override;
    HRESULT EndSchemaItems(long handle) override;
    HRESULT GetSchemaItemList(BYTE** buffer, long* size) override;
    HRESULT FreeSchemaItemList(BYTE* buffer) override;

    HRESULT AddComputer(const char* name) override;
    HRESULT DeleteComputer(const char* name) override;
    HRESULT BeginComputers(long* handle) override;
    HRESULT FirstComputer(long handle, char* buffer, long size) override;
    HRESULT NextComputer(long handle, char* buffer, long size) override;
    HRESULT EndComputers(long handle) override;
    HRESULT GetComputerList(BYTE** buffer, long* size) override;
    HRESULT FreeComputerList(BYTE* buffer) override;

    HRESULT SetSysInfo(const char* name, long appId, long id, const BYTE* data, long size) override;
    HRESULT GetSysInfo(const char* name, long appId, long id, BYTE** data, long* size) override;
    HRESULT FreeSysInfo(BYTE* data) override;

    HRESULT AddPendingOperation(const char* name, PendingOperation* op, long priority, long* opId) override;
    HRESULT DeletePendingOperation(const char* name, long opId) override;
    HRESULT UpdatePendingOperation(const char* name, long opId, long status, HRESULT result,
                                   const char* remarks) override;
    HRESULT DeletePendingOperations(const char* name, long statusMask) override;
    HRESULT GetPendingOperation(const char* name, long opId, PendingOperation** op) override;
    HRESULT FreePendingOperation(PendingOperation* op) override;
    HRESULT BeginPendingOperations(const char* name, long statusMask, long* handle) override;
    HRESULT FirstPendingOperation(long handle, PendingOperation* op) override;
    HRESULT NextPendingOperation(long handle, PendingOperation* op) override;
    HRESULT EndPendingOperations(long handle) override;
    HRESULT GetPendingOperationList(const char* name, long reserved, BYTE** buffer, long* size) override;
    HRESULT FreePendingOperationList(BYTE* buffer) override;

    HRESULT AddDowntimeSchedule(const char* name, DowntimeSchedule* schedule, long* downId) override;
    HRESULT DeleteDowntimeSchedule(const char* name, long downId) override;
    HRESULT DeleteDowntimeSchedules(const char* name) override;
    HRESULT GetDowntimeSchedule(const char* name, long downId, DowntimeSchedule** schedule) override;
    HRESULT FreeDowntimeSchedule(DowntimeSchedule* schedule) override;
    HRESULT BeginDowntimeSchedules(const char* name, long* handle) override;
    HRESULT FirstDowntimeSchedule(long handle, DowntimeSchedule* schedule) override;
    HRESULT NextDowntimeSchedule(long handle, DowntimeSchedule* schedule) override;
    HRESULT EndDowntimeSchedules(long handle) override;
    HRESULT GetDowntimeScheduleList(const char* name, BYTE** buffer, long* size) override;
    HRESULT FreeDowntimeScheduleList(BYTE* buffer) override;

    HRESULT GetSysInfoMap(const char* name, BYTE** buffer, long* size) override;
    HRESULT Reserved1(long value) override;
    HRESULT Reserved2(long value1, long value2) override;
    HRESULT Reserved3(long value) override;

private:
    class Host;
    struct Enumeration;
    enum class Kind { SchemaItems, Computers, PendingOperations, DowntimeSchedules };

    ComputerListAdapter();
    // The one way an enumeration begins: the store's flat list taken through list,
    // read into a new enumeration of kind by unpack, handed back to the store through
    // freeList on every path, and the enumeration kept under a new handle.
    template <class List, class Unpack>
    HRESULT BeginFromList(Kind kind, long* handle, List list, HRESULT (IComputerList2::*freeList)(BYTE*),
                          Unpack unpack);
    HRESULT Begin(std::unique_ptr<Enumeration> enumeration, long* handle);
    // The enumeration of that kind and the index of the element to hand out now
    // (first: 0, next: one on), or a failure.
    HRESULT Step(long handle, Kind kind, bool first, Enumeration** enumeration, std::size_t* index);
    HRESULT End(long handle, Kind kind);
    // First (first) or Next of a record enumeration: a copy of the element into record.
    template <class Record>
    HRESULT Fetch(long handle, Kind kind, bool first, std::vector<Record> Enumeration::*records, Record* record);
    // First (first) or Next of the computers: the name into buffer of size bytes.
    HRESULT FetchName(long handle, bool first, char* buffer, long size);

    std::unique_ptr<Host> host_;
    IComputerList2* store_ = nullptr;
    std::mutex mutex_;
    std::map<long, std::unique_ptr<Enumeration>> enumerations_;
    long nextHandle_ = 1;
};

} // namespace fileobjects
