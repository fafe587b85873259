// Remote operations pending for the computers.
#include "complist/SqlLiteCL.h"
#include "complist/StoreAnswer.h"

#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Recordset.h"
#include "complist/StoredTimes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// datetime('now') stores the current UTC time as text. ReadOperationParts later turns that text
// back into a FILETIME.
constexpr char kInsertOperation[] =
    "INSERT INTO cl_pendingops (cpu_id,app_id,id,status,result,description,data,last_update,remarks) "
    "VALUES(@cpuid,@appid,@id,@status,@result,@desc,@data,datetime('now'),@remark)";
// Only status, result and remarks change, and each update refreshes last_update.
constexpr char kUpdateOperation[] = "UPDATE cl_pendingops SET "
                                    "status=@status,result=@result,remarks=@remarks,last_update=datetime('now') "
                                    "WHERE op_id=@opid";
constexpr char kDeleteOperation[] = "DELETE FROM cl_pendingops WHERE op_id=@opid";
// Status is treated as a set of bits: a row is deleted when it shares any bit with the mask. For
// example, a mask of 6 removes rows with status 2, 4 or 6 but keeps status 1.
constexpr char kDeleteOperations[] = "DELETE FROM cl_pendingops WHERE (cpu_id=@cpuid) AND (status&@status)";
constexpr char kGetOperation[] = "SELECT app_id,id,status,result,description,data,last_update,remarks FROM "
                                 "cl_pendingops WHERE op_id=@opid";
constexpr char kListOperations[] = "SELECT op_id,app_id,id,status,result,description,data,last_update,remarks FROM "
                                   "cl_pendingops WHERE cpu_id=@cpuid";

// This is the largest counted size accepted for an operation's description, remarks or data.
constexpr long kLargestPart = 1000000000;

// A counted part of a caller's record: a size that is negative, beyond what SQLite
// keeps, or that claims bytes without a pointer, is refused before anything is read.
bool ValidPart(const void* pointer, long size)
{
    // For example, (nullptr, 0) passes, while (nullptr, 5) and (p, -1) fail.
    return size >= 0 && size <= kLargestPart && (pointer != nullptr || size == 0);
}

// A text part is read up to its NUL but never beyond its counted size.
long CountedTextLength(const char* text, long size)
{
    // For a size of 0 or less the pointer is never read. "ab" NUL "cd" with size 5 gives 2, and
    // "abcde" with size 3 gives 3.
    return size > 0 ? static_cast<long>(strnlen(text, static_cast<size_t>(size))) : 0;
}

// A heap copy of the column's text with its NUL, or nothing for an empty text.
void ReadText(const CSqlite3Recordset& rows, short column, char*& text, long& size)
{
    std::string value;
    rows.GetStdString(column, &value);
    // An empty column leaves text and size as they were, so a record that started zeroed keeps a
    // null pointer and 0.
    if (value.empty()) {
        return;
    }
    // The size counts the NUL, so "ok" gives 3.
    size = static_cast<long>(value.size()) + 1;
    text = reinterpret_cast<char*>(new BYTE[static_cast<size_t>(size)]);
    std::memcpy(text, value.c_str(), static_cast<size_t>(size));
}

// Columns description, data, last update and remarks, from column first on.
void ReadOperationParts(const CSqlite3Recordset& rows, short first, PendingOperation& op)
{
    ReadText(rows, first, op.description, op.description_size);
    long bytes = 0;
    // The first call passes no buffer and asks only for the size. The second copies into a buffer
    // of exactly that size.
    rows.GetBlob(static_cast<short>(first + 1), nullptr, &bytes);
    if (bytes > 0) {
        op.data = new BYTE[static_cast<size_t>(bytes)];
        op.data_size = bytes;
        rows.GetBlob(static_cast<short>(first + 1), op.data, &bytes);
    }
    std::string lastUpdate;
    rows.GetStdString(static_cast<short>(first + 2), &lastUpdate);
    // An empty or NULL timestamp leaves last_update as it was, zero in a fresh record.
    if (!lastUpdate.empty()) {
        SqliteTextToFileTime(lastUpdate.c_str(), op.last_update);
    }
    ReadText(rows, static_cast<short>(first + 3), op.remarks, op.remarks_size);
}

// A record read for a caller, with what its parts took, until it is handed out.
struct OperationRecordFree {
    void operator()(PendingOperation* op) const
    {
        FreePendingOperationFields(*op);
        delete op;
    }
};

} // namespace

HRESULT CSqlLiteCL::AddPendingOperation(const char* name, PendingOperation* op, long priority, long* opId)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            // An empty name is refused here, before any computer lookup.
            if (!IsOpen() || name == nullptr || op == nullptr || opId == nullptr || name[0] == '\0') {
                return E_INVALIDARG;
            }
            // Every size is checked before a statement is prepared, so a bad part is refused
            // without touching the store.
            if (!ValidPart(op->description, op->description_size) || !ValidPart(op->remarks, op->remarks_size) ||
                !ValidPart(op->data, op->data_size)) {
                return E_INVALIDARG;
            }
            long newId = 0;
            // WriteForComputer hands the computer's cpu_id to the lambda. Its result, including
            // any failure from the lambda, comes back as written.
            const HRESULT written = WriteForComputer(name, [&](long cpuId) -> HRESULT {
                CSqlite3Command command(connection_);
                if (!PrepareLocked(command, kInsertOperation)) {
                    return E_UNEXPECTED;
                }
                // A new operation is always stored as PendingOpPending, whatever status the
                // caller's record holds.
                const bool ran = command.BindLong(0, cpuId) && command.BindLong(1, op->app_id) &&
                    command.BindLong(2, op->id) && command.BindLong(3, PendingOpPending) &&
                    command.BindLong(4, op->result) &&
                    command.BindString(5, op->description_size != 0 ? op->description : "",
                                       CountedTextLength(op->description, op->description_size)) &&
                    command.BindBlob(6, op->data, op->data_size) &&
                    command.BindString(7, op->remarks_size != 0 ? op->remarks : "",
                                       CountedTextLength(op->remarks, op->remarks_size)) &&
                    command.Execute();
                // InsertedRow turns the statement's outcome into the result and puts the new key
                // in newId.
                return InsertedRow(command, ran, newId);
            });
            if (FAILED(written)) {
                return written;
            }
            // The caller's record learns its status and key only once they are stored.
            op->status = PendingOpPending;
            op->op_id = newId;
            *opId = newId;
            // A priority of 0 only stores the operation. Any other value also queues it for
            // execution.
            if (priority == 0) {
                return S_OK;
            }
            // The statement and the lock were let go on the way out of the write: the queue
            // mutex is never awaited while the store's lock is held (the worker takes them
            // the other way round).
            ExecutionWorkItem item{};
            // lstrcpynA cuts a name longer than the item's field and always ends the copy with a
            // NUL.
            lstrcpynA(item.computer, name, sizeof item.computer);
            item.op_id = static_cast<DWORD>(newId);
            item.app_id = static_cast<DWORD>(op->app_id);
            item.priority = priority;
            // The push waits at most kExecutionPushWaitMs. Its outcome does not change the result,
            // because the operation is already stored.
            queue_.PushAndSubmit(item, kExecutionPushWaitMs);
            return S_OK;
        },
        opId);
}

HRESULT CSqlLiteCL::UpdatePendingOperation(const char*, long opId, long status, HRESULT result, const char* remarks)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen()) {
            return E_INVALIDARG;
        }
        CSqlite3Command command(connection_);
        // A null remarks pointer stores an empty text.
        if (!PrepareLocked(command, kUpdateOperation) || !command.BindLong(0, status) || !command.BindLong(1, result) ||
            !command.BindString(2, remarks != nullptr ? remarks : "") || !command.BindLong(3, opId) ||
            !command.Execute()) {
            return E_UNEXPECTED;
        }
        // An unknown opId changes no row and gives E_FAIL.
        return command.GetChanges() == 1 ? S_OK : E_FAIL;
    });
}

HRESULT CSqlLiteCL::DeletePendingOperation(const char*, long opId)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen()) {
            return E_INVALIDARG;
        }
        CSqlite3Command command(connection_);
        if (!PrepareLocked(command, kDeleteOperation) || !command.BindLong(0, opId) || !command.Execute()) {
            return E_FAIL;
        }
        // An unknown opId deletes nothing and gives E_FAIL, unlike DeleteSchemaItem's S_FALSE.
        return command.GetChanges() >= 1 ? S_OK : E_FAIL;
    });
}

HRESULT CSqlLiteCL::DeletePendingOperations(const char* name, long statusMask)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen() || name == nullptr || name[0] == '\0') {
            return E_INVALIDARG;
        }
        // The lock is held across the lookup and the delete, so rows are deleted by the same
        // cpu_id that was just found.
        const EnteredLock held = lock_.Enter();
        long cpuId = 0;
        // A missing computer and a failed lookup both give E_INVALIDARG.
        if (FindComputer(name, cpuId) != Lookup::Found) {
            return E_INVALIDARG;
        }
        CSqlite3Command command(connection_);
        if (!PrepareLocked(command, kDeleteOperations) || !command.BindLong(0, cpuId) ||
            !command.BindLong(1, statusMask) || !command.Execute()) {
            return E_UNEXPECTED;
        }
        // If no row matches the mask, the result is E_FAIL.
        return command.GetChanges() >= 1 ? S_OK : E_FAIL;
    });
}

HRESULT CSqlLiteCL::GetPendingOperation(const char*, long opId, PendingOperation** op)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || op == nullptr) {
                return E_INVALIDARG;
            }
            *op = nullptr;
            CSqlite3Command command(connection_);
            CSqlite3Recordset rows(connection_);
            if (!PrepareLocked(command, kGetOperation) || !command.BindLong(0, opId) || !command.Execute(&rows) ||
                rows.IsEOF()) {
                return E_FAIL;
            }
            // Until the record is handed out, OperationRecordFree owns it, so an exception while
            // reading the parts frees what was already read.
            std::unique_ptr<PendingOperation, OperationRecordFree> record(new PendingOperation{});
            rows.GetLong(0, &record->app_id);
            rows.GetLong(1, &record->id);
            rows.GetLong(2, &record->status);
            rows.GetLong(3, &record->result);
            ReadOperationParts(rows, 4, *record);
            *op = record.release();
            return S_OK;
        },
        op);
}

HRESULT CSqlLiteCL::FreePendingOperation(PendingOperation* op)
{
    return StoreAnswer([&]() -> HRESULT {
        if (op == nullptr) {
            return E_INVALIDARG;
        }
        // The parts are freed before the record, in the same order as OperationRecordFree.
        FreePendingOperationFields(*op);
        delete op;
        return S_OK;
    });
}

HRESULT CSqlLiteCL::GetPendingOperationList(const char* name, long, BYTE** buffer, long* size)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || name == nullptr || name[0] == '\0' || buffer == nullptr || size == nullptr) {
                return E_INVALIDARG;
            }
            OwnedPendingOperations owned;
            // ops refers to the vector inside owned, which keeps the records and their parts for
            // the rest of this call.
            std::vector<PendingOperation>& ops = owned.get();
            // ReadComputerRows runs kListOperations for the named computer and calls the lambda
            // once per row. E_UNEXPECTED is the failure code it is handed.
            const HRESULT read = ReadComputerRows(name, kListOperations, E_UNEXPECTED,
                                                  [&ops](const CSqlite3Recordset& rows) {
                                                      // The record is pushed before its parts are read, so
                                                      // anything ReadOperationParts allocates is already
                                                      // in the vector that owned holds.
                                                      ops.push_back(PendingOperation{});
                                                      PendingOperation& op = ops.back();
                                                      rows.GetLong(0, &op.op_id);
                                                      rows.GetLong(1, &op.app_id);
                                                      rows.GetLong(2, &op.id);
                                                      rows.GetLong(3, &op.status);
                                                      rows.GetLong(4, &op.result);
                                                      ReadOperationParts(rows, 5, op);
                                                  });
            if (FAILED(read)) {
                return read;
            }
            return PackPendingOperationList(ops, buffer, size);
        },
        buffer, size);
}

HRESULT CSqlLiteCL::FreePendingOperationList(BYTE* buffer)
{
    return StoreAnswer([&]() -> HRESULT { return FreeHandedOutList(buffer); });
}
