/*
 * Reads the rows of one statement: either one it prepares and owns through Open, or one borrowed
 * from a CSqlite3Command through Attach. Both step straight to the first row, and MoveNext sets
 * the end flag on any result but a row. The typed getters read the current row through HasColumn,
 * which refuses at the end of rows or for an index outside the columns. Column names, types and
 * indices need only a statement. Errors go to the connection's last error.
 */
#include "complist/Sqlite3Recordset.h"

#include "complist/Sqlite3Connection.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const char* ColumnText(sqlite3_stmt* statement, int index)
{
    const unsigned char* text = sqlite3_column_text(statement, index);
    // SQLite gives a null pointer for a NULL column, which reads as empty text here.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

// A decimal number at position, read up to the next character that is not a digit.
WORD NumberAt(const char* text, size_t length, size_t position)
{
    // A position past the text reads as 0; strtoul stops at the first non-digit, so "05-" reads as
    // 5.
    if (position >= length) {
        return 0;
    }
    return static_cast<WORD>(std::strtoul(text + position, nullptr, 10));
}

} // namespace

CSqlite3Recordset::CSqlite3Recordset(CSqlite3Connection& connection) : connection_(&connection)
{
}

CSqlite3Recordset::~CSqlite3Recordset()
{
    Close();
}

bool CSqlite3Recordset::Open(const char* sql)
{
    Close();
    sqlite3* handle = connection_->GetHandle();
    if (handle == nullptr || sql == nullptr) {
        return SetError(SQLITE_MISUSE, SQLITE_MISUSE, "Database not open");
    }
    Sqlite3Statement statement;
    const int result = sqlite3_prepare_v2(handle, sql, static_cast<int>(std::strlen(sql)), statement.receive(),
                                          nullptr);
    if (result != SQLITE_OK) {
        return SetError(sqlite3_errcode(handle), result, sqlite3_errmsg(handle));
    }
    // Its own statement runs under no caller's lock: it never joins the shared read
    // transaction, and a write ends it first.
    {
        SharedReadTransaction& sharedRead = connection_->SharedRead();
        const HeldGate gate = EnterGate(sharedRead);
        sharedRead.BeforeStatement(statement.get(), false);
    }
    // own_ takes the statement only once it is prepared, so a failed prepare leaves the recordset
    // closed, as Close left it.
    own_ = std::move(statement);
    rowNumber_ = 0;
    currentIndex_ = -1;
    endOfRows_ = false;
    columnCount_ = sqlite3_column_count(own_.get());
    // Once prepared, Open returns true; an error from the first step goes to the last error and
    // leaves the recordset at its end.
    MoveNext();
    return true;
}

bool CSqlite3Recordset::Attach(BorrowedStatement statement)
{
    Close();
    if (!statement) {
        return false;
    }
    borrowed_ = statement;
    rowNumber_ = 0;
    currentIndex_ = -1;
    columnCount_ = sqlite3_column_count(statement.get());
    endOfRows_ = false;
    // Unlike Open, Attach returns the first step's result, which Execute passes on.
    return MoveNext();
}

void CSqlite3Recordset::Close()
{
    // The borrowed view is dropped without finalising, because the command still owns that
    // statement.
    borrowed_ = BorrowedStatement();
    own_.reset();
    endOfRows_ = true;
    columnCount_ = 0;
}

bool CSqlite3Recordset::MoveNext()
{
    sqlite3_stmt* statement = Statement();
    if (statement == nullptr) {
        return false;
    }
    int result = sqlite3_step(statement);
    // After SQLITE_ERROR, sqlite3_reset returns the failed step's code and readies the statement
    // to run again.
    if (result == SQLITE_ERROR) {
        result = sqlite3_reset(statement);
    }
    // Any result but SQLITE_ROW, an error included, marks the end of rows, and the getters refuse
    // after it.
    endOfRows_ = result != SQLITE_ROW;
    if (result == SQLITE_ROW || result == SQLITE_DONE) {
        return true;
    }
    sqlite3* handle = connection_->GetHandle();
    // Here the step's result is the first code and the handle's code the second, the reverse of
    // CSqlite3Command::SetError.
    return SetError(result, handle != nullptr ? sqlite3_errcode(handle) : result,
                    handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result));
}

int CSqlite3Recordset::GetChanges() const
{
    sqlite3* handle = connection_->GetHandle();
    return handle != nullptr ? sqlite3_changes(handle) : 0;
}

bool CSqlite3Recordset::SetError(long code, long secondCode, const char* message)
{
    return connection_->SetError(code, secondCode, message);
}

bool CSqlite3Recordset::HasColumn(short index) const
{
    return !IsEOF() && index >= 0 && index < columnCount_;
}

bool CSqlite3Recordset::IsNull(short index) const
{
    return HasColumn(index) && sqlite3_column_type(Statement(), index) == SQLITE_NULL;
}

bool CSqlite3Recordset::GetInt(short index, int* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    *value = sqlite3_column_int(Statement(), index);
    return true;
}

bool CSqlite3Recordset::GetLong(short index, long* value) const
{
    int number = 0;
    if (value == nullptr || !GetInt(index, &number)) {
        return false;
    }
    *value = number;
    return true;
}

bool CSqlite3Recordset::GetInt64(short index, int64_t* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    *value = sqlite3_column_int64(Statement(), index);
    return true;
}

bool CSqlite3Recordset::GetFloat(short index, float* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    *value = static_cast<float>(sqlite3_column_double(Statement(), index));
    return true;
}

bool CSqlite3Recordset::GetDouble(short index, double* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    *value = sqlite3_column_double(Statement(), index);
    return true;
}

bool CSqlite3Recordset::GetBool(short index, bool* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    const unsigned char* text = sqlite3_column_text(Statement(), index);
    if (text == nullptr) {
        // A NULL column has no text, so it gives false rather than a value.
        return false;
    }
    *value = std::strchr("1-TtYy", text[0]) != nullptr && text[0] != '\0';
    return true;
}

bool CSqlite3Recordset::GetString(short index, char* buffer, long size) const
{
    if (buffer == nullptr || size <= 0 || !HasColumn(index)) {
        return false;
    }
    // Text longer than size - 1 characters is cut to fit, and NULL copies as empty. GetStdString
    // stops at the first NUL as well.
    lstrcpynA(buffer, ColumnText(Statement(), index), size);
    return true;
}

bool CSqlite3Recordset::GetStdString(short index, std::string* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    value->assign(ColumnText(Statement(), index));
    return true;
}

bool CSqlite3Recordset::GetCString(short index, std::string* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    // The text is fetched before its byte count, so the count describes that text, and embedded
    // NULs are kept.
    const unsigned char* text = sqlite3_column_text(Statement(), index);
    const int bytes = sqlite3_column_bytes(Statement(), index);
    value->assign(text != nullptr ? reinterpret_cast<const char*>(text) : "", text != nullptr ? bytes : 0);
    return true;
}

bool CSqlite3Recordset::GetBlob(short index, void* buffer, long* size) const
{
    if (size == nullptr || !HasColumn(index)) {
        return false;
    }
    const void* blob = sqlite3_column_blob(Statement(), index);
    const int bytes = sqlite3_column_bytes(Statement(), index);
    // *size brings in the buffer's capacity. If the blob fits, it is copied and *size is left as
    // it was. Otherwise *size gets the blob's length and the result is false, so a null buffer
    // asks for the length: a 12-byte blob with *size 8 sets it to 12.
    if (buffer != nullptr && *size >= bytes) {
        if (bytes > 0) {
            std::memcpy(buffer, blob, static_cast<size_t>(bytes));
        }
        return true;
    }
    *size = bytes;
    return false;
}

bool CSqlite3Recordset::GetDateTime(short index, SYSTEMTIME* value) const
{
    if (value == nullptr || !HasColumn(index)) {
        return false;
    }
    *value = SYSTEMTIME{};
    const unsigned char* raw = sqlite3_column_text(Statement(), index);
    if (raw == nullptr) {
        return false;
    }
    char text[40];
    lstrcpynA(text, reinterpret_cast<const char*>(raw), sizeof text);
    const size_t length = std::strlen(text);
    // Length 8 is read as hh:mm:ss. From 10 on, the text is read as YYYY-MM-DD, from 19 a time at
    // offset 11 is added, and from 21 the milliseconds after the dot: "YYYY-MM-DD hh:mm:ss.5"
    // gives 5. Other lengths leave every field 0 and still return true.
    if (length == 8) {
        value->wHour = NumberAt(text, length, 0);
        value->wMinute = NumberAt(text, length, 3);
        value->wSecond = NumberAt(text, length, 6);
    } else if (length >= 10) {
        value->wYear = NumberAt(text, length, 0);
        value->wMonth = NumberAt(text, length, 5);
        value->wDay = NumberAt(text, length, 8);
        if (length >= 19) {
            value->wHour = NumberAt(text, length, 11);
            value->wMinute = NumberAt(text, length, 14);
            value->wSecond = NumberAt(text, length, 17);
        }
        if (length >= 21) {
            value->wMilliseconds = NumberAt(text, length, 20);
        }
    }
    return true;
}

bool CSqlite3Recordset::GetColumnName(short index, char* buffer, long size) const
{
    // A name needs no current row, only a statement and an index below the column count.
    if (Statement() == nullptr || buffer == nullptr || size <= 0 || index < 0 || index >= columnCount_) {
        return false;
    }
    const char* name = sqlite3_column_name(Statement(), index);
    lstrcpynA(buffer, name != nullptr ? name : "", size);
    return true;
}

int CSqlite3Recordset::GetColumnType(short index) const
{
    if (Statement() == nullptr || index < 0 || index >= columnCount_) {
        return 0;
    }
    const char* declared = sqlite3_column_decltype(Statement(), index);
    // An expression column has no declared type, which gives 0.
    if (declared == nullptr) {
        return 0;
    }
    struct Prefix {
        const char* text;
        int code;
    };
    // The first prefix that matches wins, so TIMESTAMP must come before TIME to give 7 rather than
    // 6, and DATETIME matches DATE.
    static constexpr Prefix kPrefixes[] = {
        {"INT", 1},  {"DATE", 5},  {"TIMESTAMP", 7}, {"TIME", 6},    {"BOOL", 8},    {"TEXT", 4},
        {"CHAR", 4}, {"FLOAT", 3}, {"DOUBLE", 3},    {"VARCHAR", 4}, {"NUMERIC", 3}, {"SMALLINT", 1},
    };
    for (const Prefix& prefix : kPrefixes) {
        if (StartsWithNoCase(declared, prefix.text)) {
            return prefix.code;
        }
    }
    return 0;
}

int CSqlite3Recordset::GetColumnIndex(const char* name) const
{
    if (Statement() == nullptr || name == nullptr) {
        return -1;
    }
    // Column names are compared without regard to case and the first match wins; -1 when no column
    // has the name.
    for (int i = 0; i < columnCount_; ++i) {
        const char* column = sqlite3_column_name(Statement(), i);
        if (column != nullptr && _stricmp(column, name) == 0) {
            return i;
        }
    }
    return -1;
}
