// The owners of one statement's use. A command holds the store's lock, the
// connection's shared-read gate and its prepared statement from Prepare to Close; each
// is an owner member, so whatever way the command's use ends (Close, the next Prepare,
// a failure, an exception that unwinds the caller) the statement is finalised and the
// gate and the lock are left, in that order, exactly once.
#pragma once

#include <windows.h>

#include "complist/SharedReadTransaction.h"
#include "handles/Owned.h"

struct sqlite3_stmt;

struct Sqlite3StatementTraits {
    using Handle = sqlite3_stmt*;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle statement);
};
// A prepared statement, finalised by its one owner.
using Sqlite3Statement = handles::Owned<Sqlite3StatementTraits>;

struct EnteredLockTraits {
    using Handle = CRITICAL_SECTION*;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle lock) { LeaveCriticalSection(lock); }
};
// A critical section this thread has entered and leaves when the owner lets it go.
using EnteredLock = handles::Owned<EnteredLockTraits>;

// Enters lock (none given: holds nothing).
inline EnteredLock EnterLock(CRITICAL_SECTION* lock)
{
    if (lock != nullptr) {
        EnterCriticalSection(lock);
    }
    return EnteredLock(lock);
}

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
