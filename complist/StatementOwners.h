// The owners of one statement's use. A command holds the store's lock, the
// connection's shared-read gate and its prepared statement from Prepare to Close; each
// is an owner member, so whatever way the command's use ends (Close, the next Prepare,
// a failure, an exception that unwinds the caller) the statement is finalised and the
// gate and the lock are left, in that order, exactly once. Beside them the one way a
// recordset reads a command's statement without owning it.
#pragma once

#include "complist/SharedReadTransaction.h"
#include "complist/StoreLock.h"
#include "handles/Owned.h"

struct sqlite3_stmt;

struct Sqlite3StatementTraits {
    using Handle = sqlite3_stmt*;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle statement);
};
// A prepared statement, finalised by its one owner.
using Sqlite3Statement = handles::Owned<Sqlite3StatementTraits>;

class CSqlite3Command;

// A command's statement as a recordset reads its rows: a borrowing, never an owner.
// Only the command that owns the statement makes one (CSqlite3Command::Execute), and
// it looks through the command's owner rather than holding the statement itself, so
// that once the command closes or prepares again the view finds no statement, never
// a finalised one. Lifetime: the view, and the recordset that keeps it, must not
// outlive its command; an operation declares its command before its recordsets, so
// the recordsets close first.
class BorrowedStatement {
public:
    // Borrows nothing.
    BorrowedStatement() = default;

    sqlite3_stmt* get() const { return owner_ != nullptr ? owner_->get() : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

private:
    friend class CSqlite3Command;
    explicit BorrowedStatement(const Sqlite3Statement& owner) : owner_(&owner) {}

    const Sqlite3Statement* owner_ = nullptr;
};

struct SharedReadGateTraits {
    using Handle = SharedReadTransaction*;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle sharedRead) { sharedRead->LeaveGate(); }
};
// The shared-read gate of a connection, held while one statement is in use.
using HeldGate = handles::Owned<SharedReadGateTraits>;

inline HeldGate EnterGate(SharedReadTransaction& sharedRead)
{
    sharedRead.EnterGate();
    return HeldGate(&sharedRead);
}
