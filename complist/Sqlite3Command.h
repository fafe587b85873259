// One prepared statement with up to 25 positional parameters. A command given a lock
// holds it from Prepare until Close (or its destructor), so one statement of one
// thread is in flight at a time. Queries prepared under a lock share the connection's
// short read transaction; any other statement ends it first (SharedReadTransaction.h).
//
// The command is the one owner of its statement: a recordset that reads the rows
// gets a BorrowedStatement (StatementOwners.h) and never finalises it.
#pragma once

#include <windows.h>

#include "complist/StatementOwners.h"

#include <cstdint>
#include <string>

class CSqlite3Connection;
class CSqlite3Recordset;

class CSqlite3Command {
public:
    static constexpr int kMaxParameters = 25;

    explicit CSqlite3Command(CSqlite3Connection& connection);
    virtual ~CSqlite3Command();
    CSqlite3Command(const CSqlite3Command&) = delete;
    CSqlite3Command& operator=(const CSqlite3Command&) = delete;

    bool Prepare(const char* sql, CRITICAL_SECTION* lock);
    // Binds every parameter and steps to the first row; the rows go to recordset (or
    // are dropped when it is null).
    bool Execute(CSqlite3Recordset* recordset = nullptr);
    void Close();
    bool IsPrepared() const { return statement_.valid(); }
    int GetChanges() const;

    // Binders copy the value now: nothing the caller passes is read later. An index
    // outside 0 to 24, or a size that does not describe the value, gives false.
    bool BindInt(short index, int value);
    bool BindLong(short index, long value);
    bool BindFloat(short index, float value);
    bool BindDouble(short index, double value);
    // size 5 binds the date alone; a year of 0 binds NULL.
    bool BindDateTime(short index, const SYSTEMTIME& value, short size);
    bool BindStdString(short index, const std::string& value);
    // The binder of the layer's CString slot (type code 4095): the whole text of the
    // string, NULs included, as the text's characters and length.
    bool BindCString(short index, const std::string& value);
    bool BindBool(short index, bool value);
    bool BindInt64(short index, int64_t value);
    // size -1: up to the NUL; -2: NULL; otherwise that many bytes.
    bool BindString(short index, const char* value, long size = -1);
    // A null pointer binds NULL.
    bool BindBlob(short index, const void* value, long size);

    bool SetError(int result);

private:
    enum : unsigned short {
        kTypeInt = 3,
        kTypeFloat = 4,
        kTypeDouble = 5,
        kTypeDateTime = 7,
        kTypeStdString = 8,
        kTypeBool = 11,
        kTypeInt64 = 20,
        kTypeString = 30,
        kTypeBlob = 65,
        kTypeCString = 4095,
    };
    struct Parameter {
        unsigned short type = 0;
        bool isNull = false;
        int64_t integer = 0;
        double real = 0;
        std::string bytes;
    };

    Parameter* Slot(short index);
    bool BindParameter(int position, const Parameter& parameter);

    CSqlite3Connection* connection_;
    unsigned short parameterCount_ = 0;
    Parameter parameters_[kMaxParameters];
    // Taken in this order by Prepare and let go the other way round: the statement is
    // finalised before the gate and the lock that kept other statements out are left.
    EnteredLock heldLock_;
    HeldGate heldGate_;
    Sqlite3Statement statement_;
};
