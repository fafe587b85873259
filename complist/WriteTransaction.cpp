#include "complist/WriteTransaction.h"

WriteTransaction::WriteTransaction(CSqlite3Connection& connection) : connection_(connection), state_(State::Failed)
{
    if (connection_.InTransaction()) {
        state_ = State::Joined;
    } else if (connection_.BeginImmediateTransaction()) {
        state_ = State::Owned;
    }
}

WriteTransaction::~WriteTransaction()
{
    if (state_ == State::Owned) {
        connection_.RollbackTransaction();
    }
}

bool WriteTransaction::Commit()
{
    if (state_ != State::Owned) {
        return state_ == State::Joined;
    }
    state_ = State::Ended;
    if (connection_.CommitTransaction()) {
        return true;
    }
    connection_.RollbackTransaction();
    return false;
}
