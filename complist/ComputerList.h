// The computer list: its interface, the records that cross it and the factory
// functions of the SQLite store. Everything that reads or changes the list, in the
// console or in the file-objects server, goes through IComputerList.
#pragma once

#include <windows.h>

#include <cstddef>

// Record layouts are fixed byte for byte on the 32-bit build: other modules copy them
// whole. On the 64-bit build the pointer fields grow and the records are native; the
// flat buffers keep the 32-bit layout on every build (see FlatLists.h).

// One system-information item or one remote operation that the console knows.
struct SchemaItem {
    long type;      // 0 system-information item, 1 remote operation
    long schema_id; // the store's key; ignored on input
    long id;        // number of the item within its application
    long app_id;
    long flags; // remote operations: 1 program file, 2 program path, 8 text message
    char name[50];
    char description[300];
    char reserved[2];
};

enum SchemaItemType : long {
    SchemaItemSysInfo = 0,
    SchemaItemOperation = 1,
};

// One remote operation queued for one computer. The three pointer fields are
// meaningful in memory only; their sizes count every byte, a text's NUL included.
struct PendingOperation {
    long op_id;
    long app_id;
    long id;
    FILETIME expire_date; // never stored: zero in every record the store hands out
    BYTE* data;
    long data_size;
    char* description;
    long description_size;
    long status;          // one of the PendingOperationStatus bits
    long result;          // HRESULT last reported for the operation
    FILETIME last_update; // UTC
    char* remarks;
    long remarks_size;
};

enum PendingOperationStatus : long {
    PendingOpPending = 1,
    PendingOpExecuting = 2,
    PendingOpCompleted = 4,
    PendingOpCancelled = 8,
};

// One period in which a computer's security is switched off. The FILETIMEs hold local
// wall-clock values as the editor's pickers give them, with no time-zone shift.
struct DowntimeSchedule {
    long down_id;
    long status; // 1 in effect, 0 not
    FILETIME start_date;
    FILETIME expire_date; // all zero: no end
    FILETIME disable_time;
    FILETIME enable_time;
    long recurrence;      // 1 daily, 2 weekly
    long recurrence_info; // weekly: bit 0 Monday ... bit 6 Sunday; daily: 0
    char* remarks;
    long remarks_size;
};

static_assert(sizeof(long) == 4, "the records' words are 32 bits");
static_assert(sizeof(SchemaItem) == 372);
static_assert(offsetof(SchemaItem, name) == 20 && offsetof(SchemaItem, description) == 70);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PendingOperation) == 60);
static_assert(offsetof(PendingOperation, data) == 20 && offsetof(PendingOperation, last_update) == 44 &&
              offsetof(PendingOperation, remarks_size) == 56);
static_assert(sizeof(DowntimeSchedule) == 56);
static_assert(offsetof(DowntimeSchedule, recurrence) == 40 && offsetof(DowntimeSchedule, remarks) == 48);
#endif

// The computer list. A plain abstract class without reference counting: whoever hands
// one out owns it. Results are HRESULTs; only their sign is meaningful to callers.
// Buffers handed out are released through the matching Free operation, never by the
// caller's own allocator.
class IComputerList {
public:
    virtual ~IComputerList() = default;

    virtual HRESULT Open(const char* fileName) = 0;
    virtual HRESULT CopyDatabase(const char* fileName) = 0;

    virtual HRESULT SetSchemaItem(const SchemaItem* item, long* schemaId) = 0;
    virtual HRESULT GetSchemaItem(long schemaId, SchemaItem* item) = 0;
    virtual HRESULT DeleteSchemaItem(long schemaId) = 0;
    virtual HRESULT BeginSchemaItems(long* handle) = 0;
    virtual HRESULT FirstSchemaItem(long handle, SchemaItem* item) = 0;
    virtual HRESULT NextSchemaItem(long handle, SchemaItem* item) = 0;
    virtual HRESULT EndSchemaItems(long handle) = 0;
    virtual HRESULT GetSchemaItemList(BYTE** buffer, long* size) = 0;
    virtual HRESULT FreeSchemaItemList(BYTE* buffer) = 0;

    virtual HRESULT AddComputer(const char* name) = 0;
    virtual HRESULT DeleteComputer(const char* name) = 0;
    virtual HRESULT BeginComputers(long* handle) = 0;
    virtual HRESULT FirstComputer(long handle, char* buffer, long size) = 0;
    virtual HRESULT NextComputer(long handle, char* buffer, long size) = 0;
    virtual HRESULT EndComputers(long handle) = 0;
    virtual HRESULT GetComputerList(BYTE** buffer, long* size) = 0;
    virtual HRESULT FreeComputerList(BYTE* buffer) = 0;

    virtual HRESULT SetSysInfo(const char* name, long appId, long id, const BYTE* data, long size) = 0;
    virtual HRESULT GetSysInfo(const char* name, long appId, long id, BYTE** data, long* size) = 0;
    virtual HRESULT FreeSysInfo(BYTE* data) = 0;

    virtual HRESULT AddPendingOperation(const char* name, PendingOperation* op, long priority, long* opId) = 0;
    virtual HRESULT DeletePendingOperation(const char* name, long opId) = 0;
    virtual HRESULT UpdatePendingOperation(const char* name, long opId, long status, HRESULT result,
                                           const char* remarks) = 0;
    virtual HRESULT DeletePendingOperations(const char* name, long statusMask) = 0;
    virtual HRESULT GetPendingOperation(const char* name, long opId, PendingOperation** op) = 0;
    virtual HRESULT FreePendingOperation(PendingOperation* op) = 0;
    virtual HRESULT BeginPendingOperations(const char* name, long statusMask, long* handle) = 0;
    virtual HRESULT FirstPendingOperation(long handle, PendingOperation* op) = 0;
    virtual HRESULT NextPendingOperation(long handle, PendingOperation* op) = 0;
    virtual HRESULT EndPendingOperations(long handle) = 0;
    virtual HRESULT GetPendingOperationList(const char* name, long reserved, BYTE** buffer, long* size) = 0;
    virtual HRESULT FreePendingOperationList(BYTE* buffer) = 0;

    virtual HRESULT AddDowntimeSchedule(const char* name, DowntimeSchedule* schedule, long* downId) = 0;
    virtual HRESULT DeleteDowntimeSchedule(const char* name, long downId) = 0;
    virtual HRESULT DeleteDowntimeSchedules(const char* name) = 0;
    virtual HRESULT GetDowntimeSchedule(const char* name, long downId, DowntimeSchedule** schedule) = 0;
    virtual HRESULT FreeDowntimeSchedule(DowntimeSchedule* schedule) = 0;
    virtual HRESULT BeginDowntimeSchedules(const char* name, long* handle) = 0;
    virtual HRESULT FirstDowntimeSchedule(long handle, DowntimeSchedule* schedule) = 0;
    virtual HRESULT NextDowntimeSchedule(long handle, DowntimeSchedule* schedule) = 0;
    virtual HRESULT EndDowntimeSchedules(long handle) = 0;
    virtual HRESULT GetDowntimeScheduleList(const char* name, BYTE** buffer, long* size) = 0;
    virtual HRESULT FreeDowntimeScheduleList(BYTE* buffer) = 0;
};

class IComputerList2 : public IComputerList {
public:
    // The buffer is a SysInfoMap; release it with FreeComputerList (every list buffer
    // comes from the same allocator).
    virtual HRESULT GetSysInfoMap(const char* name, BYTE** buffer, long* size) = 0;
    virtual HRESULT Reserved1(long value) = 0;
    virtual HRESULT Reserved2(long value1, long value2) = 0;
    virtual HRESULT Reserved3(long value) = 0;
};

// What the store needs of the program that creates it.
class IComputerListHost {
public:
    virtual ~IComputerListHost() = default;
    // Fills buffer with the folder of the database file, NUL-terminated and ending with
    // a path separator.
    virtual HRESULT GetDataFolder(char* buffer, long size) = 0;
};

// The SQLite store. A store just created is not open: Open it before anything else.
// The host must outlive the store.
HRESULT CreateComputerList(IComputerList** list, IComputerListHost* host);
HRESULT DestroyComputerList(IComputerList* list);
HRESULT CreateComputerList2(IComputerList2** list, IComputerListHost* host);
HRESULT DestroyComputerList2(IComputerList2* list);
