// The connection's statements that run through a command: Execute and the
// transactions built on it. The command borrows its connection, so these live in a
// file of their own above both, and the connection's own file never reaches the
// command.
#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Connection.h"

bool CSqlite3Connection::Execute(const char* sql, long* changes)
{
    CSqlite3Command command(*this);
    if (!command.Prepare(sql, nullptr) || !command.Execute(nullptr)) {
        return false;
    }
    if (changes != nullptr) {
        *changes = command.GetChanges();
    }
    return true;
}

bool CSqlite3Connection::BeginTransaction()
{
    return Execute("BEGIN TRANSACTION");
}

bool CSqlite3Connection::BeginWriteTransaction()
{
    // Through a command, which ends a shared read transaction first.
    inWriteTransaction_ = Execute("BEGIN IMMEDIATE TRANSACTION");
    return inWriteTransaction_;
}

bool CSqlite3Connection::EndWriteTransaction(bool commit)
{
    inWriteTransaction_ = false;
    if (commit && CommitTransaction()) {
        return true;
    }
    // Also after a failed COMMIT: the transaction must not stay open.
    RollbackTransaction();
    return false;
}

bool CSqlite3Connection::CommitTransaction()
{
    return Execute("COMMIT TRANSACTION");
}

bool CSqlite3Connection::RollbackTransaction()
{
    if (IsOpen() && !CallerTransactionOpen()) {
        return true;
    }
    return Execute("ROLLBACK TRANSACTION");
}
