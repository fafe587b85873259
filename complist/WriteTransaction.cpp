/*
 * Opens, joins or fails to open the connection's write transaction on construction, and in the
 * destructor rolls back only a transaction it opened and never committed.
 */
#include "complist/WriteTransaction.h"

WriteTransaction::WriteTransaction(CSqlite3Connection& connection) : connection_(connection), state_(State::Failed)
{
    if (connection_.InWriteTransaction()) {
        state_ = State::Joined;
    } else if (connection_.BeginWriteTransaction()) {
        state_ = State::Owned;
    }
}

WriteTransaction::~WriteTransaction()
{
    if (state_ == State::Owned) {
        connection_.EndWriteTransaction(false);
    }
}

bool WriteTransaction::Commit()
{
    if (state_ != State::Owned) {
        return state_ == State::Joined;
    }
    // Ended is set before the commit, so the destructor never rolls back, whether the commit
    // succeeds or fails.
    state_ = State::Ended;
    return connection_.EndWriteTransaction(true);
}
