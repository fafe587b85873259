/*
 * Builds and runs one prepared SQLite statement whose parameters are staged in 25 slots. The Bind
 * methods only store a typed copy of each value in its slot. Execute resets the statement, clears
 * SQLite's bindings, binds every staged slot and hands the statement, still owned here, to a
 * recordset that steps it. Prepare must come first: it drops any earlier statement, takes the
 * caller's lock and the connection's gate, and empties the slots. Errors are recorded on the
 * connection, whose SetError returns false, so a failing method returns that result.
 */
#include "complist/Sqlite3Command.h"

#include "complist/Sqlite3Connection.h"
#include "complist/Sqlite3Recordset.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {

// SQLite's own limit on one text or blob.
constexpr long kLargestValue = 1000000000;

} // namespace

CSqlite3Command::CSqlite3Command(CSqlite3Connection& connection) : connection_(&connection)
{
}

CSqlite3Command::~CSqlite3Command()
{
    // Close runs here too, so a command that goes out of scope lets go of its statement, gate and
    // lock.
    Close();
}

bool CSqlite3Command::Prepare(const char* sql, CRITICAL_SECTION* lock)
{
    Close();
    // The lock is taken before the gate, and both stay held until Close, whether or not the
    // statement prepares.
    heldLock_ = EnterLock(lock);
    heldGate_ = EnterGate(connection_->SharedRead());
    // Values staged for an earlier statement must not carry over, so the count and every slot are
    // cleared.
    parameterCount_ = 0;
    for (Parameter& parameter : parameters_) {
        parameter = Parameter{};
    }
    sqlite3* handle = connection_->GetHandle();
    if (handle == nullptr || sql == nullptr) {
        connection_->SetError(SQLITE_MISUSE, SQLITE_MISUSE, "Database not open");
        return false;
    }
    // The length passed leaves out the NUL, and with a null tail pointer any SQL after the first
    // statement is ignored.
    const int result = sqlite3_prepare_v2(handle, sql, static_cast<int>(std::strlen(sql)), statement_.receive(),
                                          nullptr);
    if (result != SQLITE_OK) {
        statement_.reset();
        return SetError(result);
    }
    // Only a caller's lock keeps other threads' statements out from between two
    // shared reads.
    connection_->SharedRead().BeforeStatement(statement_.get(), lock != nullptr);
    return true;
}

bool CSqlite3Command::Execute(CSqlite3Recordset* recordset)
{
    if (!statement_) {
        connection_->SetError(SQLITE_MISUSE, SQLITE_MISUSE, "Statement not prepared");
        return false;
    }
    // Resetting first lets the same statement run again after an earlier Execute left it partway
    // through its rows.
    const int reset = sqlite3_reset(statement_.get());
    if (reset != SQLITE_OK) {
        return SetError(reset);
    }
    // Slots left at type 0 are skipped by BindParameter, so clearing here makes them NULL rather
    // than keeping the previous run's value.
    sqlite3_clear_bindings(statement_.get());
    // Slot i binds to position i + 1, since SQLite numbers parameters from 1: with slots 0 and 3
    // set the count is 4, and positions 2 and 3 stay NULL.
    for (int slot = 0; slot < parameterCount_; ++slot) {
        if (!BindParameter(slot + 1, parameters_[slot])) {
            return false;
        }
    }
    // The recordset gets only a borrowed view, so the statement outlives it and can be executed
    // again.
    const BorrowedStatement borrowed(statement_);
    if (recordset != nullptr) {
        return recordset->Attach(borrowed);
    }
    // With no recordset, a local one steps the statement once, to its first row or its end, and is
    // dropped on return.
    CSqlite3Recordset rows(*connection_);
    return rows.Attach(borrowed);
}

bool CSqlite3Command::BindParameter(int position, const Parameter& parameter)
{
    sqlite3_stmt* statement = statement_.get();
    int result = SQLITE_OK;
    // The NULL marker wins over the type, so a year of 0 or a string size of -2 binds NULL
    // whatever type the slot has.
    if (parameter.isNull) {
        result = sqlite3_bind_null(statement, position);
    } else {
        switch (parameter.type) {
        case kTypeInt:
        case kTypeBool:
            // Int and Bool values are narrowed to int; only kTypeInt64 keeps all 64 bits.
            result = sqlite3_bind_int(statement, position, static_cast<int>(parameter.integer));
            break;
        case kTypeInt64:
            result = sqlite3_bind_int64(statement, position, parameter.integer);
            break;
        case kTypeFloat:
        case kTypeDouble:
            result = sqlite3_bind_double(statement, position, parameter.real);
            break;
        case kTypeDateTime:
        case kTypeStdString:
        case kTypeString:
        case kTypeCString:
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the slot may change before the
            // statement runs. An empty string still has a non-null data pointer, so it binds empty
            // text or an empty blob, not NULL.
            result = sqlite3_bind_text(statement, position, parameter.bytes.data(),
                                       static_cast<int>(parameter.bytes.size()), SQLITE_TRANSIENT);
            break;
        case kTypeBlob:
            result = sqlite3_bind_blob(statement, position, parameter.bytes.data(),
                                       static_cast<int>(parameter.bytes.size()), SQLITE_TRANSIENT);
            break;
        default:
            return true; // an unused slot stays NULL
        }
    }
    // Any bind failure is recorded on the connection, and the false from SetError is returned.
    return result == SQLITE_OK || SetError(result);
}

void CSqlite3Command::Close()
{
    statement_.reset();
    heldGate_.reset();
    heldLock_.reset();
}

int CSqlite3Command::GetChanges() const
{
    sqlite3* handle = connection_->GetHandle();
    // sqlite3_changes counts the rows of the connection's latest INSERT, UPDATE or DELETE, which
    // need not be this command's.
    return handle != nullptr ? sqlite3_changes(handle) : 0;
}

CSqlite3Command::Parameter* CSqlite3Command::Slot(short index)
{
    if (index < 0 || index >= kMaxParameters) {
        return nullptr;
    }
    // The count only grows, to the highest index bound plus one, and only Prepare resets it.
    if (parameterCount_ < index + 1) {
        parameterCount_ = static_cast<unsigned short>(index + 1);
    }
    Parameter& parameter = parameters_[index];
    // Rebinding starts from a blank parameter, so no isNull, number or bytes remain from the
    // previous value.
    parameter = Parameter{};
    return &parameter;
}

bool CSqlite3Command::BindInt(short index, int value)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeInt;
    slot->integer = value;
    return true;
}

bool CSqlite3Command::BindLong(short index, long value)
{
    return BindInt(index, static_cast<int>(value));
}

bool CSqlite3Command::BindFloat(short index, float value)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeFloat;
    slot->real = value;
    return true;
}

bool CSqlite3Command::BindDouble(short index, double value)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeDouble;
    slot->real = value;
    return true;
}

bool CSqlite3Command::BindDateTime(short index, const SYSTEMTIME& value, short size)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeDateTime;
    if (value.wYear == 0) {
        slot->isNull = true;
        return true;
    }
    char text[64];
    // This writes YYYY-MM-DD hh:mm:ss.m with the milliseconds unpadded, so 7 ms gives .7 and 700
    // ms gives .700.
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld.%ld", static_cast<long>(value.wYear),
                  static_cast<long>(value.wMonth), static_cast<long>(value.wDay), static_cast<long>(value.wHour),
                  static_cast<long>(value.wMinute), static_cast<long>(value.wSecond),
                  static_cast<long>(value.wMilliseconds));
    slot->bytes = text;
    // size 5 keeps the first 10 characters, the YYYY-MM-DD part.
    if (size == 5) {
        slot->bytes.resize(10);
    }
    return true;
}

bool CSqlite3Command::BindStdString(short index, const std::string& value)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeStdString;
    slot->bytes = value;
    return true;
}

bool CSqlite3Command::BindCString(short index, const std::string& value)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeCString;
    slot->bytes = value;
    return true;
}

bool CSqlite3Command::BindBool(short index, bool value)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeBool;
    slot->integer = value ? 1 : 0;
    return true;
}

bool CSqlite3Command::BindInt64(short index, int64_t value)
{
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeInt64;
    slot->integer = value;
    return true;
}

bool CSqlite3Command::BindString(short index, const char* value, long size)
{
    // Sizes below -2 or above the limit are refused, as is a null pointer with a positive size; a
    // null pointer with size 0 or -1 binds NULL.
    if (size < -2 || size > kLargestValue || (value == nullptr && size > 0)) {
        return false;
    }
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeString;
    if (size == -2 || value == nullptr) {
        slot->isNull = true;
    } else if (size == -1) {
        // -1 copies up to the first NUL; a size of 0 or more copies exactly that many bytes, NULs
        // included.
        slot->bytes.assign(value);
    } else {
        slot->bytes.assign(value, static_cast<size_t>(size));
    }
    return true;
}

bool CSqlite3Command::BindBlob(short index, const void* value, long size)
{
    if (size < 0 || size > kLargestValue) {
        return false;
    }
    Parameter* slot = Slot(index);
    if (slot == nullptr) {
        return false;
    }
    slot->type = kTypeBlob;
    if (value == nullptr) {
        slot->isNull = true;
    } else {
        slot->bytes.assign(static_cast<const char*>(value), static_cast<size_t>(size));
    }
    return true;
}

bool CSqlite3Command::SetError(int result)
{
    sqlite3* handle = connection_->GetHandle();
    // With an open handle, the first code comes from sqlite3_errcode and the second is the failing
    // result; without one, sqlite3_errstr gives a generic message for that result.
    return connection_->SetError(handle != nullptr ? sqlite3_errcode(handle) : result, result,
                                 handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result));
}
