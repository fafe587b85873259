// The rows of one statement with typed column access: either a statement it prepared
// itself (Open), which it owns, or a command's (Attach), which it borrows as a
// BorrowedStatement and never finalises. Reading through the command's owner, a
// recordset whose command has closed finds no statement and no row, never a
// finalised one; still, a recordset that borrows must close before its command.
#pragma once

#include <windows.h>

#include "complist/StatementOwners.h"

#include <cstdint>
#include <string>

class CSqlite3Connection;

class CSqlite3Recordset {
public:
    explicit CSqlite3Recordset(CSqlite3Connection& connection);
    virtual ~CSqlite3Recordset();
    CSqlite3Recordset(const CSqlite3Recordset&) = delete;
    CSqlite3Recordset& operator=(const CSqlite3Recordset&) = delete;

    bool Open(const char* sql);
    bool Attach(BorrowedStatement statement);
    void Close();
    bool IsOpen() const { return Statement() != nullptr; }
    bool IsEOF() const { return Statement() == nullptr || endOfRows_; }
    bool MoveNext();
    int GetChanges() const;
    int GetColumnCount() const { return columnCount_; }
    bool SetError(long code, long secondCode, const char* message);

    bool GetInt(short index, int* value) const;
    bool GetLong(short index, long* value) const;
    bool GetInt64(short index, int64_t* value) const;
    bool GetFloat(short index, float* value) const;
    bool GetDouble(short index, double* value) const;
    bool GetBool(short index, bool* value) const;
    bool GetString(short index, char* buffer, long size) const;
    // The column's text up to its first NUL; NULL reads as empty.
    bool GetStdString(short index, std::string* value) const;
    // The getter of the layer's CString slot: the column's whole text, NULs included;
    // NULL reads as empty.
    bool GetCString(short index, std::string* value) const;
    // With a buffer too small (or none) stores the blob's size and returns false.
    bool GetBlob(short index, void* buffer, long* size) const;
    bool GetDateTime(short index, SYSTEMTIME* value) const;
    // Whether the column holds SQL NULL on the current row.
    bool IsNull(short index) const;

    bool GetColumnName(short index, char* buffer, long size) const;
    int GetColumnType(short index) const;
    int GetColumnIndex(const char* name) const;

private:
    bool HasColumn(short index) const;
    sqlite3_stmt* Statement() const { return own_ ? own_.get() : borrowed_.get(); }

    CSqlite3Connection* connection_;
    // What Open prepared; empty while the rows are a command's.
    Sqlite3Statement own_;
    // The command's statement that Attach was given; empty while the rows are own_.
    BorrowedStatement borrowed_;
    int columnCount_ = 0;
    bool endOfRows_ = true;
    long rowNumber_ = 0;
    long currentIndex_ = -1;
};
