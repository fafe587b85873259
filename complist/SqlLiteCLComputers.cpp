// Schema items and computers.
#include "complist/SqlLiteCL.h"
#include "complist/StoreAnswer.h"

#include "complist/ComputerNames.h"
#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Recordset.h"
#include "complist/WriteTransaction.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The triple of id, application id and type is what SetSchemaItem treats as an item's identity. An
// item whose triple is already stored is updated, not inserted a second time.
constexpr char kFindSchemaItem[] = "SELECT schema_id FROM cl_schema WHERE id=@id AND app_id=@appid AND type=@type";
// The update rewrites name, description, type and flags but keeps the row's key, so a schema id
// handed out earlier still points at the same item.
constexpr char kUpdateSchemaItem[] =
    "UPDATE cl_schema SET name=@name,description=@desc,type=@type,flags=@flags WHERE schema_id=@schemaid";
// No column list is given, so the values must follow the table's column order. The NULL first
// value lets SQLite assign schema_id, which is then read back as the last insert row id.
constexpr char kInsertSchemaItem[] = "INSERT INTO cl_schema VALUES(NULL,@type,@appid,@id,@flags,@name,@desc)";
constexpr char kGetSchemaItem[] =
    "SELECT type,app_id,id,flags,name,description FROM cl_schema WHERE schema_id=@schemaid";
constexpr char kDeleteSchemaItem[] = "DELETE FROM cl_schema WHERE schema_id=@id";
// GetSchemaItemList reads these columns by position: 0 key, 1 type, 2 app id, 3 id, 4 flags, 5
// name, 6 description.
constexpr char kListSchemaItems[] = "SELECT schema_id,type,app_id,id,flags,name,description FROM cl_schema";

constexpr char kFindComputer[] = "SELECT cpu_id FROM cl_computers WHERE cpu_name=@name";
// As with the schema insert, the values follow the table's column order and SQLite assigns the
// NULL key.
constexpr char kInsertComputer[] = "INSERT INTO cl_computers VALUES(NULL,@name)";
constexpr char kDeleteComputer[] = "DELETE FROM cl_computers WHERE cpu_id=@cpuid";
// DeleteComputer fills %s with each name from kComputerChildTables through snprintf, so no caller
// text ever becomes part of the statement.
constexpr char kDeleteComputerRowsPattern[] = "DELETE FROM %s WHERE cpu_id=@cpuid";
// These tables hold rows keyed by a computer's cpu_id, and DeleteComputer clears each of them in
// the transaction that removes the computer. A further table keyed by cpu_id must be listed here
// for its rows to go with the computer.
constexpr const char* kComputerChildTables[] = {"cl_downtime", "cl_pendingops"};
constexpr char kListComputers[] = "SELECT cpu_name FROM cl_computers";

// A fixed text field is bound up to its NUL or its end, whichever comes first.
long FieldLength(const char* field, size_t capacity)
{
    // Because strnlen stops at capacity, a field filled to its end with no NUL is bound in full. A
    // field of capacity N holding "abc" and a NUL gives 3; one with N non-NUL bytes gives N.
    return static_cast<long>(strnlen(field, capacity));
}

// Name and description as the records hand them out: one character less than the
// field could hold.
void ReadSchemaTexts(const CSqlite3Recordset& rows, short nameColumn, SchemaItem& item)
{
    // The copy is never allowed to reach the final byte of either field. The description is always
    // read from nameColumn + 1, so every caller must select name and description side by side.
    rows.GetString(nameColumn, item.name, sizeof item.name - 1);
    rows.GetString(static_cast<short>(nameColumn + 1), item.description, sizeof item.description - 1);
}

} // namespace

HRESULT CSqlLiteCL::SetSchemaItem(const SchemaItem* item, long* schemaId)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || item == nullptr || schemaId == nullptr) {
                return E_INVALIDARG;
            }
            // The lookup and the insert or update are one step: two callers registering the
            // same item at once, in this store or another one on the file, must not both
            // insert it.
            const EnteredLock held = lock_.Enter();
            // The lookup and the write share one transaction. Every early return leaves the
            // transaction object without reaching Commit.
            WriteTransaction transaction(connection_);
            if (!transaction.Started()) {
                return E_FAIL;
            }
            long existing = 0;
            bool found = false;
            {
                CSqlite3Command command(connection_);
                CSqlite3Recordset rows(connection_);
                if (!PrepareLocked(command, kFindSchemaItem) || !command.BindLong(0, item->id) ||
                    !command.BindLong(1, item->app_id) || !command.BindLong(2, item->type) || !command.Execute(&rows)) {
                    return E_FAIL;
                }
                // If a row exists but its key cannot be read, found stays false and the item is
                // inserted.
                found = !rows.IsEOF() && rows.GetLong(0, &existing);
            }
            // The lengths are computed once, before the branch, and bound by whichever statement
            // runs.
            const long nameLength = FieldLength(item->name, sizeof item->name);
            const long descriptionLength = FieldLength(item->description, sizeof item->description);
            CSqlite3Command command(connection_);
            if (found) {
                *schemaId = existing;
                if (!PrepareLocked(command, kUpdateSchemaItem) || !command.BindString(0, item->name, nameLength) ||
                    !command.BindString(1, item->description, descriptionLength) || !command.BindLong(2, item->type) ||
                    !command.BindLong(3, item->flags) || !command.BindLong(4, existing) || !command.Execute() ||
                    command.GetChanges() != 1) {
                    return E_FAIL;
                }
                // The statement is closed before Commit so that none of this transaction's
                // statements is still open when it ends.
                command.Close();
                return transaction.Commit() ? S_OK : E_FAIL;
            }
            if (!PrepareLocked(command, kInsertSchemaItem) || !command.BindLong(0, item->type) ||
                !command.BindLong(1, item->app_id) || !command.BindLong(2, item->id) ||
                !command.BindLong(3, item->flags) || !command.BindString(4, item->name, nameLength) ||
                !command.BindString(5, item->description, descriptionLength) || !command.Execute() ||
                command.GetChanges() < 1) {
                return E_FAIL;
            }
            command.Close();
            // The row id is read before Commit, while the lock still keeps other callers of this
            // store from inserting on the connection.
            const long newId = static_cast<long>(connection_.GetLastInsertRowId());
            if (!transaction.Commit()) {
                return E_FAIL;
            }
            *schemaId = newId;
            return S_OK;
        },
        schemaId);
}

HRESULT CSqlLiteCL::GetSchemaItem(long schemaId, SchemaItem* item)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || item == nullptr) {
                return E_INVALIDARG;
            }
            CSqlite3Command command(connection_);
            CSqlite3Recordset rows(connection_);
            if (!PrepareLocked(command, kGetSchemaItem) || !command.BindLong(0, schemaId) || !command.Execute(&rows) ||
                rows.IsEOF()) {
                return E_FAIL;
            }
            rows.GetLong(0, &item->type);
            rows.GetLong(1, &item->app_id);
            rows.GetLong(2, &item->id);
            rows.GetLong(3, &item->flags);
            ReadSchemaTexts(rows, 4, *item);
            // kGetSchemaItem does not select schema_id, so it is filled from the argument.
            item->schema_id = schemaId;
            return S_OK;
        },
        item);
}

HRESULT CSqlLiteCL::DeleteSchemaItem(long schemaId)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen()) {
            return E_INVALIDARG;
        }
        CSqlite3Command command(connection_);
        if (!PrepareLocked(command, kDeleteSchemaItem) || !command.BindLong(0, schemaId) || !command.Execute()) {
            return E_FAIL;
        }
        // An unknown key deletes nothing and gives S_FALSE rather than an error, so a second
        // delete of the same key also returns S_FALSE.
        return command.GetChanges() == 1 ? S_OK : S_FALSE;
    });
}

HRESULT CSqlLiteCL::GetSchemaItemList(BYTE** buffer, long* size)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || buffer == nullptr || size == nullptr) {
                return E_INVALIDARG;
            }
            // Rows are collected first and packed only once the whole result has been read. A read
            // that stops midway returns E_FAIL with no buffer handed out.
            std::vector<SchemaItem> items;
            {
                CSqlite3Command command(connection_);
                CSqlite3Recordset rows(connection_);
                if (!PrepareLocked(command, kListSchemaItems) || !command.Execute(&rows)) {
                    return E_FAIL;
                }
                const bool whole = ReadEveryRow(rows, [&items](const CSqlite3Recordset& row) {
                    // The item is value-initialised, so any column that is not read stays zero.
                    SchemaItem item{};
                    row.GetLong(0, &item.schema_id);
                    row.GetLong(1, &item.type);
                    row.GetLong(2, &item.app_id);
                    row.GetLong(3, &item.id);
                    row.GetLong(4, &item.flags);
                    ReadSchemaTexts(row, 5, item);
                    items.push_back(item);
                });
                if (!whole) {
                    return E_FAIL;
                }
            }
            // The caller returns the packed buffer through FreeSchemaItemList.
            return PackSchemaItemList(items, buffer, size);
        },
        buffer, size);
}

HRESULT CSqlLiteCL::FreeSchemaItemList(BYTE* buffer)
{
    // Buffers from GetSchemaItemList, GetComputerList and GetPendingOperationList all go back
    // through FreeHandedOutList.
    return StoreAnswer([&]() -> HRESULT { return FreeHandedOutList(buffer); });
}

HRESULT CSqlLiteCL::AddComputer(const char* name)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen() || !IsValidComputerName(name)) {
            return E_INVALIDARG;
        }
        // The lookup and the insert are one step, for this store's threads and for other
        // stores on the same file: a name is never stored twice.
        const EnteredLock held = lock_.Enter();
        WriteTransaction transaction(connection_);
        if (!transaction.Started()) {
            return E_FAIL;
        }
        {
            CSqlite3Command command(connection_);
            CSqlite3Recordset rows(connection_);
            // A failed prepare, bind or execute of the lookup is not reported here. It falls
            // through to the insert, whose own checks decide the result.
            if (PrepareLocked(command, kFindComputer) && command.BindString(0, name) && command.Execute(&rows) &&
                !rows.IsEOF()) {
                // An existing name returns S_FALSE without Commit, since nothing was written.
                return S_FALSE;
            }
        }
        CSqlite3Command command(connection_);
        if (!PrepareLocked(command, kInsertComputer) || !command.BindString(0, name) || !command.Execute() ||
            command.GetChanges() < 1) {
            return E_FAIL;
        }
        command.Close();
        // The callers read the new key as the last insert row id; a commit keeps it.
        return transaction.Commit() ? S_OK : E_FAIL;
    });
}

HRESULT CSqlLiteCL::DeleteComputer(const char* name)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen() || name == nullptr) {
            return E_INVALIDARG;
        }
        // The whole transaction under the lock: no other thread's statement may run
        // inside it.
        const EnteredLock held = lock_.Enter();
        long cpuId = 0;
        // The computer is looked up under the held lock before any transaction begins, so a
        // missing name or a failed lookup writes nothing.
        switch (FindComputer(name, cpuId)) {
        case Lookup::Failed:
            return E_UNEXPECTED;
        case Lookup::Missing:
            return S_FALSE;
        case Lookup::Found:
            break;
        }
        if (!connection_.BeginTransaction()) {
            return E_UNEXPECTED;
        }
        {
            CSqlite3Command command(connection_);
            if (!PrepareLocked(command, kDeleteComputer) || !command.BindLong(0, cpuId) || !command.Execute() ||
                command.GetChanges() < 1) {
                // The command is closed before the rollback so that no statement of the
                // transaction is left open.
                command.Close();
                connection_.RollbackTransaction();
                return E_UNEXPECTED;
            }
        }
        // The buffer holds the pattern with the longest name in kComputerChildTables. Because
        // snprintf truncates, a longer name would cut the statement short rather than overrun the
        // buffer.
        char sql[128];
        // Child rows are deleted after the computer row but in the same transaction, so a failure
        // here also rolls back the computer's deletion. Only Execute is checked, so a table with
        // no rows for this computer passes.
        for (const char* table : kComputerChildTables) {
            std::snprintf(sql, sizeof sql, kDeleteComputerRowsPattern, table);
            CSqlite3Command command(connection_);
            if (!PrepareLocked(command, sql) || !command.BindLong(0, cpuId) || !command.Execute()) {
                command.Close();
                connection_.RollbackTransaction();
                return E_UNEXPECTED;
            }
        }
        if (!connection_.CommitTransaction()) {
            // A commit that fails is followed by a rollback before E_UNEXPECTED is returned.
            connection_.RollbackTransaction();
            return E_UNEXPECTED;
        }
        return S_OK;
    });
}

HRESULT CSqlLiteCL::GetComputerList(BYTE** buffer, long* size)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || buffer == nullptr || size == nullptr) {
                return E_INVALIDARG;
            }
            std::vector<std::string> names;
            {
                CSqlite3Command command(connection_);
                CSqlite3Recordset rows(connection_);
                if (!PrepareLocked(command, kListComputers) || !command.Execute(&rows)) {
                    return E_FAIL;
                }
                // One string is reused for every row instead of a new one each time.
                std::string name;
                const bool whole = ReadEveryRow(rows, [&names, &name](const CSqlite3Recordset& row) {
                    // A row whose name cannot be read, is empty or is longer than kMaxComputerName
                    // is skipped rather than failing the whole list.
                    if (row.GetStdString(0, &name) && !name.empty() && name.size() <= kMaxComputerName) {
                        names.push_back(name);
                    }
                });
                if (!whole) {
                    return E_FAIL;
                }
            }
            // The caller returns the packed buffer through FreeComputerList.
            return PackComputerNameList(names, buffer, size);
        },
        buffer, size);
}

HRESULT CSqlLiteCL::FreeComputerList(BYTE* buffer)
{
    return StoreAnswer([&]() -> HRESULT { return FreeHandedOutList(buffer); });
}
