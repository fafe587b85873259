// One write transaction around a lookup and the insert that depends on it, so that
// neither another thread nor another connection to the same file can add the same
// row in between. The store's lock must be held for its whole life: its statements
// run through the connection, which takes no lock of its own.
//
// An operation called from another (AddComputer on the way to adding an operation)
// joins the transaction that its caller already opened.
#pragma once

#include "complist/Sqlite3Connection.h"

class WriteTransaction {
public:
    explicit WriteTransaction(CSqlite3Connection& connection);
    // Rolls back a transaction that this object began and did not commit.
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // False when the write lock could not be had (another connection held it past
    // the busy timeout).
    bool Started() const { return state_ != State::Failed; }
    // Commits a transaction of its own; a joined one is its opener's to commit.
    bool Commit();

private:
    enum class State { Failed, Owned, Joined, Ended };

    CSqlite3Connection& connection_;
    State state_;
};
