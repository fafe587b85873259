/*
 * Keeps one SQLite connection and the last error its statements met. Open turns the ANSI path into
 * UTF-8, opens the file, sets a busy timeout and attaches the shared read transaction, and Close
 * detaches it before the handle closes. ExecuteWithCallback and CallerTransactionOpen enter the
 * shared read's gate and end its transaction before they touch the handle. CSqlite3Error keeps
 * codes and a message cut to fit its buffer.
 */
#include "complist/Sqlite3Connection.h"

#include <sqlite3.h>

#include <string>

namespace {

constexpr char kSuccessMessage[] = "The operation completed successfully.";
constexpr char kErrorSource[] = "SQLite3";
// SQLite retries a locked database for up to this many milliseconds before failing with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 10000;

void CopyCut(const char* text, char* buffer, long size)
{
    if (buffer == nullptr || size <= 0) {
        return;
    }
    // lstrcpynA copies at most size - 1 characters and always ends with a NUL: "SQLite3" into a
    // size of 5 gives "SQLi". A null text copies as empty.
    lstrcpynA(buffer, text != nullptr ? text : "", size);
}

// ANSI -> UTF-16 -> UTF-8: SQLite reads file names as UTF-8.
bool AnsiToUtf8(const char* ansi, std::string& utf8)
{
    // With -1 the lengths count the terminating NUL, so "a.db" gives 5 in both steps; the final
    // resize drops it, leaving 4.
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (wideLength <= 0) {
        return false;
    }
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), wideLength) <= 0) {
        return false;
    }
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) {
        return false;
    }
    utf8.assign(static_cast<size_t>(utf8Length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), utf8Length, nullptr, nullptr) <= 0) {
        return false;
    }
    utf8.resize(static_cast<size_t>(utf8Length) - 1);
    return true;
}

} // namespace

CSqlite3Error::CSqlite3Error()
{
    Set(0, 0, kSuccessMessage);
}

CSqlite3Error::CSqlite3Error(long code, long secondCode, const char* message)
{
    Set(code, secondCode, message);
}

void CSqlite3Error::Set(long code, long secondCode, const char* message)
{
    code_ = code;
    secondCode_ = secondCode;
    CopyCut(message, message_, sizeof message_);
}

void CSqlite3Error::GetMessage(char* buffer, long size) const
{
    CopyCut(message_, buffer, size);
}

void CSqlite3Error::GetSource(char* buffer, long size) const
{
    CopyCut(kErrorSource, buffer, size);
}

void CSqlite3Error::GetLibraryName(char* buffer, long size) const
{
    CopyCut(kErrorSource, buffer, size);
}

CSqlite3Connection::~CSqlite3Connection()
{
    Close();
}

bool CSqlite3Connection::Open(const char* path, long /*flags*/)
{
    // Reopening closes any earlier handle first; the flags argument is not used.
    Close();
    std::string utf8Path;
    if (path == nullptr || !AnsiToUtf8(path, utf8Path)) {
        return SetError(1, SQLITE_CANTOPEN, "Unable to open database");
    }
    sqlite3* handle = nullptr;
    const int result = sqlite3_open(utf8Path.c_str(), &handle);
    if (result != SQLITE_OK) {
        // sqlite3_open can hand back a handle even when it fails, so the reason is read from it
        // before it is closed.
        if (handle != nullptr) {
            SetError(sqlite3_errcode(handle), result, sqlite3_errmsg(handle));
            // A handle that failed to open is of no use: later calls must see a
            // closed store, not fail inside their statements.
            sqlite3_close(handle);
        } else {
            SetError(1, result, "Unable to open database");
        }
        return false;
    }
    handle_ = handle;
    // This is set only after handle_ is stored, since SetBusyTimeout does nothing while handle_ is
    // null.
    SetBusyTimeout(kBusyTimeoutMs);
    sharedRead_.Attach(handle_);
    return true;
}

bool CSqlite3Connection::Close()
{
    if (handle_ != nullptr) {
        // The shared read is detached while the handle is still open. Closing the handle ends any
        // transaction, so the write flag is cleared along with it.
        sharedRead_.Detach();
        sqlite3_close(handle_);
        handle_ = nullptr;
        inWriteTransaction_ = false;
    }
    return true;
}

bool CSqlite3Connection::ExecuteWithCallback(const char* sql, int (*callback)(void*, int, char**, char**),
                                             void* context)
{
    if (handle_ == nullptr) {
        return SetError(SQLITE_MISUSE, SQLITE_MISUSE, "Database not open");
    }
    // Any SQL may come here, writes and transactions too.
    sharedRead_.EnterGate();
    sharedRead_.BeforeOtherStatement();
    char* message = nullptr;
    // sqlite3_exec may run several statements and calls the callback once per row. Its message is
    // allocated by SQLite, is preferred over sqlite3_errmsg, and is freed here.
    const int result = sqlite3_exec(handle_, sql, callback, context, &message);
    if (result != SQLITE_OK) {
        SetError(sqlite3_errcode(handle_), result, message != nullptr ? message : sqlite3_errmsg(handle_));
        sqlite3_free(message);
    }
    sharedRead_.LeaveGate();
    return result == SQLITE_OK;
}

bool CSqlite3Connection::CallerTransactionOpen()
{
    sharedRead_.EnterGate();
    sharedRead_.BeforeOtherStatement();
    // Autocommit off means a transaction is open. The shared read was ended just before, so only a
    // caller's transaction counts.
    const bool open = handle_ != nullptr && sqlite3_get_autocommit(handle_) == 0;
    sharedRead_.LeaveGate();
    return open;
}

bool CSqlite3Connection::SetBusyTimeout(int milliseconds)
{
    return handle_ != nullptr && sqlite3_busy_timeout(handle_, milliseconds) == SQLITE_OK;
}

int64_t CSqlite3Connection::GetLastInsertRowId() const
{
    return handle_ != nullptr ? sqlite3_last_insert_rowid(handle_) : 0;
}

bool CSqlite3Connection::SetError(long code, long secondCode, const char* message)
{
    // Always false, so failing paths can end with return SetError(...).
    lastError_.Set(code, secondCode, message);
    return false;
}
