// The computer-list store: IComputerList2 over one SQLite database file in the host's
// data folder.
//
// One recursive lock serialises the statements of every operation: a command given
// the lock holds it from Prepare to Close. Operations may call one another while
// holding it (AddComputer from the operations that add a computer on the way).
#pragma once

#include "complist/ComputerList.h"
#include "complist/ExecutionQueue.h"
#include "complist/FlatLists.h"
#include "complist/Sqlite3Connection.h"
#include "complist/StoreLock.h"

#include <functional>
#include <string>

class CSqlite3Command;
class CSqlite3Recordset;

class CSqlLiteCL : public IComputerList2 {
public:
    explicit CSqlLiteCL(IComputerListHost* host);
    ~CSqlLiteCL() override;
    CSqlLiteCL(const CSqlLiteCL&) = delete;
    CSqlLiteCL& operator=(const CSqlLiteCL&) = delete;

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

    bool EnsureTables(const char* schema);
    HRESULT QuerySysInfo(const char* name, SysInfoValues& values);

    // The connection's last SQLite error, for diagnostics.
    const CSqlite3Error& GetLastError() const { return connection_.GetLastError(); }
    // Runs of reads share short read transactions (SharedReadTransaction.h); a
    // measurement of statement-by-statement reads turns that off.
    void SetReadSharing(bool on) { connection_.SharedRead().SetEnabled(on); }

private:
    enum class Lookup { Found, Missing, Failed };
    enum class TableCheck { There, Missing, Busy };

    bool IsOpen() const { return connection_.IsOpen(); }
    // Whether the table is in the schema's database; Busy when another connection
    // kept the file locked for the whole busy timeout.
    TableCheck CheckTable(const char* schema, const char* table);
    // The computer's key by name (without regard to case).
    Lookup FindComputer(const char* name, long& cpuId);
    // The computer's key, adding the computer when it is new; AddComputer's failure
    // when it cannot be added.
    HRESULT FindOrAddComputer(const char* name, long& cpuId);
    // A write that belongs to a computer: under the lock and in one write transaction,
    // the computer's key (the computer added when new) goes to write, and what write
    // did is committed when it succeeds. No other store on the file can add the same
    // computer, or take it away, between the lookup and the write.
    HRESULT WriteForComputer(const char* name, const std::function<HRESULT(long cpuId)>& write);
    // The key of the row that command's insert added, read before anything else runs;
    // E_FAIL when the insert did not run (ran) or added nothing.
    HRESULT InsertedRow(const CSqlite3Command& command, bool ran, long& newId);
    // Runs the query sql, whose one parameter is the computer's key, under the lock and
    // hands each row to readRow. A computer that is not there is the caller's error
    // (E_INVALIDARG); a query that cannot run answers statementFailure.
    HRESULT ReadComputerRows(const char* name, const char* sql, HRESULT statementFailure,
                             const std::function<void(const CSqlite3Recordset&)>& readRow);
    bool PrepareLocked(CSqlite3Command& command, const char* sql);
    // Hands every row to readRow. False when a step fails before the last row: a list
    // that a damaged file or a failing disk cut short is not to pass for the whole.
    static bool ReadEveryRow(CSqlite3Recordset& rows, const std::function<void(const CSqlite3Recordset&)>& readRow);
    // Frees a flat list this store handed out; a null buffer is the caller's error.
    static HRESULT FreeHandedOutList(BYTE* buffer);

    IComputerListHost* host_;
    CSqlite3Connection connection_;
    StoreLock lock_;
    std::string databasePath_;
    // Last, so it goes first: its runs write back through the store's statements.
    ExecutionQueue queue_;
};
