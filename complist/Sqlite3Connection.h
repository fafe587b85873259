// The store's way into SQLite: one connection per database, with the last error that
// any of its statements met.
#pragma once

#include <windows.h>

#include <cstdint>

#include "complist/SharedReadTransaction.h"

struct sqlite3;

class CSqlite3Error {
public:
    CSqlite3Error();
    CSqlite3Error(long code, long secondCode, const char* message);

    void Set(long code, long secondCode, const char* message);
    long GetCode() const { return code_; }
    long GetSecondCode() const { return secondCode_; }
    // Copy into the caller's buffer, cut to fit.
    void GetMessage(char* buffer, long size) const;
    void GetSource(char* buffer, long size) const;
    void GetLibraryName(char* buffer, long size) const;
    const char* Message() const { return message_; }

private:
    long code_ = 0;
    long secondCode_ = 0;
    char message_[300] = {};
};

class CSqlite3Connection {
public:
    CSqlite3Connection() = default;
    ~CSqlite3Connection();
    CSqlite3Connection(const CSqlite3Connection&) = delete;
    CSqlite3Connection& operator=(const CSqlite3Connection&) = delete;

    // path is 8-bit ANSI text; SQLite gets it as UTF-8. A file that cannot be opened
    // leaves the connection closed.
    bool Open(const char* path, long flags = 0);
    bool Close();

    // Execute and the transactions run through a command, which borrows this
    // connection: they are defined in Sqlite3ConnectionStatements.cpp, above both.
    bool Execute(const char* sql, long* changes = nullptr);
    bool BeginTransaction();
    bool CommitTransaction();
    // Rolls back the transaction that is open. When SQLite has already ended it (an I/O
    // error, a full disk or a failed allocation rolls the whole transaction back), there
    // is nothing to roll back: true, and the error that ended it stays the last error
    // rather than giving way to "cannot rollback - no transaction is active".
    bool RollbackTransaction();
    // A write transaction: BEGIN IMMEDIATE takes the file's write lock at once
    // (waiting out the busy timeout), so that what the transaction reads stays true
    // for its writes across other connections too. The connection knows it has one
    // open, which the shared read transaction (also a transaction to SQLite) is not.
    bool BeginWriteTransaction();
    bool EndWriteTransaction(bool commit);
    bool InWriteTransaction() const { return inWriteTransaction_; }

    bool IsOpen() const { return handle_ != nullptr; }
    bool ExecuteWithCallback(const char* sql, int (*callback)(void*, int, char**, char**), void* context);
    bool SetBusyTimeout(int milliseconds);

    const CSqlite3Error& GetLastError() const { return lastError_; }
    int64_t GetLastInsertRowId() const;
    bool SetError(long code, long secondCode, const char* message);
    sqlite3* GetHandle() const { return handle_; }

    // Reads that come one after another share a short read transaction (see
    // SharedReadTransaction.h); commands take part through it.
    SharedReadTransaction& SharedRead() { return sharedRead_; }

private:
    // Whether a transaction of the connection's callers is open; a shared read
    // transaction is none of theirs and is ended first.
    bool CallerTransactionOpen();

    sqlite3* handle_ = nullptr;
    CSqlite3Error lastError_;
    bool inWriteTransaction_ = false;
    SharedReadTransaction sharedRead_;
};
