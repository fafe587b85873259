// The store object itself: opening the database, the tables, the copy, and the
// operations that it does not serve.
#include "complist/SqlLiteCL.h"
#include "complist/StoreAnswer.h"

#include "complist/ComputerNames.h"
#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Recordset.h"
#include "complist/WriteTransaction.h"

#include <shlwapi.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {

struct TableDefinition {
    const char* name;
    const char* createStatement;
    const char* indexColumn; // null: no index of its own
};

constexpr TableDefinition kTables[] = {
    {"cl_computers",
     "create table cl_computers (cpu_id integer primary key autoincrement,cpu_name text not null "
     "collate nocase)",
     "cpu_name"},
    {"cl_sysinfo",
     "create table cl_sysinfo (sysinfo_id integer primary key autoincrement,cpu_id integer not "
     "null,app_id integer not null,id integer not null,data blob)",
     nullptr},
    {"cl_schema",
     "create table cl_schema (schema_id integer primary key autoincrement,type integer not null,app_id "
     "integer not null,id integer not null,flags int,name text not null collate nocase,description "
     "text collate nocase)",
     nullptr},
    {"cl_pendingops",
     "create table cl_pendingops (op_id integer primary key autoincrement,cpu_id integer not "
     "null,app_id integer not null,id integer not null,status integer not null,result integer not "
     "null,description text collate nocase,expire_date datetime,data blob,last_update "
     "datetime,remarks text collate nocase)",
     nullptr},
    {"cl_downtime",
     "create table cl_downtime (down_id integer primary key autoincrement,cpu_id integer not "
     "null,status integer not null,start_date datetime not null,expire_date datetime,disable_time "
     "datetime not null,enable_time datetime not null,recurrence integer not null,recurrence_info "
     "integer,remarks text collate nocase)",
     nullptr},
};

constexpr char kTableExistsPattern[] = "SELECT name FROM %s.sqlite_master WHERE type='table' AND tbl_name=@tablename";
constexpr char kIndexPattern[] = "CREATE INDEX IF NOT EXISTS %s.idx%s ON %s (%s COLLATE NOCASE)";

// Without these every per-computer lookup scans its whole table, and a refresh of the
// computer view grows with the square of the number of computers.
constexpr const char* kLookupIndexPatterns[] = {
    "CREATE INDEX IF NOT EXISTS %s.idx_sysinfo_cpu ON cl_sysinfo (cpu_id,app_id,id)",
    "CREATE INDEX IF NOT EXISTS %s.idx_pendingops_cpu ON cl_pendingops (cpu_id)",
    "CREATE INDEX IF NOT EXISTS %s.idx_downtime_cpu ON cl_downtime (cpu_id)",
};

constexpr char kLastCheckinName[] = "Last Checkin";
constexpr char kLastCheckinDescription[] = "Time the computer last reported to the server";
constexpr long kLastCheckinAppId = 4;
constexpr long kLastCheckinId = 9;

constexpr char kFindComputer[] = "SELECT cpu_id FROM cl_computers WHERE cpu_name=@name";
// A read inside a transaction: the file's shared lock is then held until its end.
constexpr char kTakeReadLock[] = "SELECT count(*) FROM sqlite_master";

// A copy target must stay beside the database: a bare file name, nothing that climbs
// or names another folder or drive.
bool IsPlainFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= MAX_PATH) {
        return false;
    }
    return std::strpbrk(name, "\\/:") == nullptr && std::strstr(name, "..") == nullptr;
}

} // namespace

CSqlLiteCL::CSqlLiteCL(IComputerListHost* host) : host_(host), queue_(*this)
{
}

CSqlLiteCL::~CSqlLiteCL()
{
    // Runs in flight may still be writing a failure back; they finish while the
    // connection and the lock are still there.
    queue_.Shutdown();
}

bool CSqlLiteCL::PrepareLocked(CSqlite3Command& command, const char* sql)
{
    return command.Prepare(sql, lock_.Get());
}

HRESULT CSqlLiteCL::FreeHandedOutList(BYTE* buffer)
{
    if (buffer == nullptr) {
        return E_INVALIDARG;
    }
    FreeFlatListBuffer(buffer);
    return S_OK;
}

HRESULT CSqlLiteCL::Open(const char* fileName)
{
    return StoreAnswer([&]() -> HRESULT {
        if (host_ == nullptr) {
            return E_POINTER;
        }
        if (fileName == nullptr) {
            return E_INVALIDARG;
        }
        char folder[MAX_PATH] = {};
        host_->GetDataFolder(folder, MAX_PATH);
        folder[MAX_PATH - 1] = '\0';
        databasePath_ = folder;
        databasePath_ += fileName;

        if (!connection_.Open(databasePath_.c_str(), 0)) {
            return E_FAIL;
        }
        if (!EnsureTables(nullptr)) {
            return E_FAIL;
        }
        SchemaItem lastCheckin{};
        lastCheckin.type = SchemaItemSysInfo;
        lastCheckin.id = kLastCheckinId;
        lastCheckin.app_id = kLastCheckinAppId;
        lstrcpynA(lastCheckin.name, kLastCheckinName, sizeof lastCheckin.name);
        lstrcpynA(lastCheckin.description, kLastCheckinDescription, sizeof lastCheckin.description);
        long schemaId = 0;
        SetSchemaItem(&lastCheckin, &schemaId);
        return S_OK;
    });
}

bool CSqlLiteCL::EnsureTables(const char* schema)
{
    const char* schemaName = schema != nullptr ? schema : "main";
    // Creation runs outside any command; hold the lock so no other statement of this
    // store interleaves.
    const EnteredLock held = lock_.Enter();
    // A first look only reads: a file that has its tables needs no write lock. A file
    // that another connection has kept locked for the whole busy timeout fails the
    // open at once, since every statement below would wait as long again.
    bool allThere = true;
    for (const TableDefinition& table : kTables) {
        const TableCheck check = CheckTable(schemaName, table.name);
        if (check == TableCheck::Busy) {
            return false;
        }
        allThere = allThere && check == TableCheck::There;
    }
    bool result = true;
    char sql[512];
    if (!allThere) {
        // The checks and creations are one step towards other stores too: another
        // one opening the same new file at this moment must not make a table between
        // this one's check and its creation, which would then fail and fail the open.
        // A file that takes no write lock (no database) is checked table by table.
        WriteTransaction transaction(connection_);
        if (!transaction.Started() && connection_.GetLastError().GetCode() == SQLITE_BUSY) {
            return false;
        }
        for (const TableDefinition& table : kTables) {
            if (CheckTable(schemaName, table.name) == TableCheck::There) {
                continue;
            }
            if (!connection_.Execute(table.createStatement)) {
                result = false;
                continue;
            }
            if (table.indexColumn != nullptr) {
                std::snprintf(sql, sizeof sql, kIndexPattern, schemaName, table.indexColumn, table.name,
                              table.indexColumn);
                connection_.Execute(sql);
            }
        }
        if (transaction.Started() && !transaction.Commit()) {
            result = false;
        }
    }
    for (const char* pattern : kLookupIndexPatterns) {
        std::snprintf(sql, sizeof sql, pattern, schemaName);
        connection_.Execute(sql);
    }
    return result;
}

CSqlLiteCL::TableCheck CSqlLiteCL::CheckTable(const char* schema, const char* table)
{
    char sql[512];
    std::snprintf(sql, sizeof sql, kTableExistsPattern, schema);
    CSqlite3Command command(connection_);
    CSqlite3Recordset rows(connection_);
    if (PrepareLocked(command, sql) && command.BindString(0, table) && command.Execute(&rows)) {
        return rows.IsEOF() ? TableCheck::Missing : TableCheck::There;
    }
    // A query that cannot run counts as a missing table, unless the file is locked.
    return connection_.GetLastError().GetCode() == SQLITE_BUSY ? TableCheck::Busy : TableCheck::Missing;
}

HRESULT CSqlLiteCL::CopyDatabase(const char* fileName)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsPlainFileName(fileName) || !IsOpen()) {
            return E_INVALIDARG;
        }
        if (StrStrIA(databasePath_.c_str(), fileName) != nullptr) {
            return S_OK;
        }
        char target[MAX_PATH] = {};
        lstrcpynA(target, databasePath_.c_str(), MAX_PATH);
        if (!PathRemoveFileSpecA(target) || !PathAppendA(target, fileName)) {
            return E_FAIL;
        }
        // With the lock held no statement of this store is in flight, and the file's
        // shared lock keeps the commits of other connections (other consoles on the
        // same file) out of it while it is copied: the copy is a committed state, not one
        // torn by a write. When the shared lock cannot be had, nothing is copied.
        const EnteredLock held = lock_.Enter();
        if (!connection_.BeginTransaction()) {
            return E_FAIL;
        }
        bool copied = false;
        {
            CSqlite3Command command(connection_);
            CSqlite3Recordset rows(connection_);
            if (PrepareLocked(command, kTakeReadLock) && command.Execute(&rows)) {
                copied = CopyFileA(databasePath_.c_str(), target, FALSE) != FALSE;
            }
        }
        if (!connection_.CommitTransaction()) {
            connection_.RollbackTransaction();
        }
        return copied ? S_OK : E_FAIL;
    });
}

CSqlLiteCL::Lookup CSqlLiteCL::FindComputer(const char* name, long& cpuId)
{
    CSqlite3Command command(connection_);
    CSqlite3Recordset rows(connection_);
    if (!PrepareLocked(command, kFindComputer) || !command.BindString(0, name) || !command.Execute(&rows)) {
        return Lookup::Failed;
    }
    if (rows.IsEOF() || !rows.GetLong(0, &cpuId)) {
        return Lookup::Missing;
    }
    return Lookup::Found;
}

HRESULT CSqlLiteCL::FindOrAddComputer(const char* name, long& cpuId)
{
    // One scope for the lookup and the addition, so the new row's id is ours.
    const EnteredLock held = lock_.Enter();
    if (FindComputer(name, cpuId) == Lookup::Found) {
        return S_OK;
    }
    const HRESULT added = AddComputer(name);
    if (FAILED(added)) {
        return added;
    }
    if (added == S_OK) {
        cpuId = static_cast<long>(connection_.GetLastInsertRowId());
        return S_OK;
    }
    // Already there (the first lookup failed): the last insert row id belongs to some
    // other row, so ask for the computer's own.
    return FindComputer(name, cpuId) == Lookup::Found ? S_OK : E_FAIL;
}

HRESULT CSqlLiteCL::WriteForComputer(const char* name, const std::function<HRESULT(long cpuId)>& write)
{
    const EnteredLock held = lock_.Enter();
    WriteTransaction transaction(connection_);
    if (!transaction.Started()) {
        return E_FAIL;
    }
    long cpuId = 0;
    const HRESULT found = FindOrAddComputer(name, cpuId);
    if (FAILED(found)) {
        return found;
    }
    const HRESULT written = write(cpuId);
    if (FAILED(written)) {
        return written;
    }
    return transaction.Commit() ? written : E_FAIL;
}

HRESULT CSqlLiteCL::InsertedRow(const CSqlite3Command& command, bool ran, long& newId)
{
    if (!ran || command.GetChanges() < 1) {
        return E_FAIL;
    }
    newId = static_cast<long>(connection_.GetLastInsertRowId());
    return S_OK;
}

HRESULT CSqlLiteCL::ReadComputerRows(const char* name, const char* sql, HRESULT statementFailure,
                                     const std::function<void(const CSqlite3Recordset&)>& readRow)
{
    const EnteredLock held = lock_.Enter();
    long cpuId = 0;
    switch (FindComputer(name, cpuId)) {
    case Lookup::Failed:
        return E_FAIL;
    case Lookup::Missing:
        return E_INVALIDARG;
    case Lookup::Found:
        break;
    }
    CSqlite3Command command(connection_);
    CSqlite3Recordset rows(connection_);
    if (!PrepareLocked(command, sql) || !command.BindLong(0, cpuId) || !command.Execute(&rows)) {
        return statementFailure;
    }
    return ReadEveryRow(rows, readRow) ? S_OK : statementFailure;
}

bool CSqlLiteCL::ReadEveryRow(CSqlite3Recordset& rows, const std::function<void(const CSqlite3Recordset&)>& readRow)
{
    bool stepped = true;
    for (; !rows.IsEOF(); stepped = rows.MoveNext()) {
        readRow(rows);
    }
    return stepped;
}

HRESULT CSqlLiteCL::BeginSchemaItems(long*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::FirstSchemaItem(long, SchemaItem*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::NextSchemaItem(long, SchemaItem*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::EndSchemaItems(long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::BeginComputers(long*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::FirstComputer(long, char*, long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::NextComputer(long, char*, long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::EndComputers(long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::BeginPendingOperations(const char*, long, long*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::FirstPendingOperation(long, PendingOperation*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::NextPendingOperation(long, PendingOperation*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::EndPendingOperations(long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::BeginDowntimeSchedules(const char*, long*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::FirstDowntimeSchedule(long, DowntimeSchedule*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::NextDowntimeSchedule(long, DowntimeSchedule*)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::EndDowntimeSchedules(long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::Reserved1(long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::Reserved2(long, long)
{
    return E_NOTIMPL;
}
HRESULT CSqlLiteCL::Reserved3(long)
{
    return E_NOTIMPL;
}
