#include "complist/SharedReadTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr char kBegin[] = "BEGIN";
constexpr char kCommit[] = "COMMIT";
constexpr char kRollback[] = "ROLLBACK";

// How soon the timer tries again when a statement holds the gate.
constexpr int64_t kBusyRetryMs = 5;

int64_t NowMs()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<int64_t>(now.QuadPart) * 1000 / frequency;
}

// BEGIN and COMMIT of the shared transaction leave no trace in the connection's
// error record: they are not the caller's statements.
bool Run(sqlite3* handle, const char* sql)
{
    return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

SharedReadTransaction::SharedReadTransaction()
{
    InitializeCriticalSection(&gate_);
}

SharedReadTransaction::~SharedReadTransaction()
{
    Detach();
    if (timer_ != nullptr) {
        CloseThreadpoolTimer(timer_);
    }
    DeleteCriticalSection(&gate_);
}

void SharedReadTransaction::Attach(sqlite3* handle)
{
    EnterCriticalSection(&gate_);
    handle_ = handle;
    active_ = false;
    LeaveCriticalSection(&gate_);
}

void SharedReadTransaction::Detach()
{
    EnterCriticalSection(&gate_);
    End();
    handle_ = nullptr;
    LeaveCriticalSection(&gate_);
    StopTimer();
}

void SharedReadTransaction::SetEnabled(bool enabled)
{
    EnterCriticalSection(&gate_);
    if (!enabled) {
        End();
    }
    enabled_ = enabled;
    LeaveCriticalSection(&gate_);
}

bool SharedReadTransaction::IsActive()
{
    EnterCriticalSection(&gate_);
    const bool active = active_ && handle_ != nullptr && sqlite3_get_autocommit(handle_) == 0;
    LeaveCriticalSection(&gate_);
    return active;
}

void SharedReadTransaction::LeaveGate()
{
    if (active_) {
        lastUseMs_ = NowMs();
    }
    LeaveCriticalSection(&gate_);
}

bool SharedReadTransaction::IsPlainRead(sqlite3_stmt* statement)
{
    // BEGIN, COMMIT and their like count as read-only to SQLite, but they must end
    // the shared transaction: only a query is a plain read.
    if (statement == nullptr || sqlite3_stmt_readonly(statement) == 0) {
        return false;
    }
    const char* sql = sqlite3_sql(statement);
    while (sql != nullptr && std::isspace(static_cast<unsigned char>(*sql))) {
        ++sql;
    }
    return sql != nullptr && (_strnicmp(sql, "SELECT", 6) == 0 || _strnicmp(sql, "WITH", 4) == 0);
}

void SharedReadTransaction::BeforeStatement(sqlite3_stmt* statement, bool mayShare)
{
    if (!IsPlainRead(statement)) {
        BeforeOtherStatement();
    } else if (mayShare) {
        BeforeRead();
    }
}

void SharedReadTransaction::BeforeRead()
{
    if (!enabled_ || handle_ == nullptr) {
        return;
    }
    const int64_t now = NowMs();
    if (active_ && sqlite3_get_autocommit(handle_) != 0) {
        // SQLite ended it itself (an error that rolls back): start afresh.
        active_ = false;
    }
    if (active_) {
        if (now - begunMs_ < kAgeLimitMs) {
            lastUseMs_ = now;
            return;
        }
        End();
    }
    // Inside a transaction of someone else's the read simply joins it.
    if (sqlite3_get_autocommit(handle_) != 0) {
        Begin(now);
    }
}

void SharedReadTransaction::BeforeOtherStatement()
{
    End();
}

void SharedReadTransaction::Begin(int64_t now)
{
    if (timer_ == nullptr) {
        timer_ = CreateThreadpoolTimer(&SharedReadTransaction::OnTimer, this, nullptr);
        if (timer_ == nullptr) {
            return; // without a timer nothing would end it: read statement by statement
        }
    }
    if (!Run(handle_, kBegin)) {
        return;
    }
    active_ = true;
    begunMs_ = now;
    lastUseMs_ = now;
    Arm(kIdleLimitMs);
}

void SharedReadTransaction::End()
{
    if (!active_) {
        return;
    }
    active_ = false;
    if (handle_ == nullptr || sqlite3_get_autocommit(handle_) != 0) {
        return;
    }
    // A read transaction has nothing to commit; should COMMIT still fail, ROLLBACK
    // ends it just the same.
    if (!Run(handle_, kCommit)) {
        Run(handle_, kRollback);
    }
}

void SharedReadTransaction::Arm(int64_t delayMs)
{
    if (stopping_ || timer_ == nullptr) {
        return;
    }
    ULARGE_INTEGER relative;
    relative.QuadPart = static_cast<ULONGLONG>(-std::max<int64_t>(delayMs, 1) * 10000);
    FILETIME due;
    due.dwLowDateTime = relative.LowPart;
    due.dwHighDateTime = relative.HighPart;
    SetThreadpoolTimer(timer_, &due, 0, 0);
}

void CALLBACK SharedReadTransaction::OnTimer(PTP_CALLBACK_INSTANCE, PVOID context, PTP_TIMER)
{
    static_cast<SharedReadTransaction*>(context)->OnTimer();
}

void SharedReadTransaction::OnTimer()
{
    if (stopping_) {
        return;
    }
    if (!TryEnterCriticalSection(&gate_)) {
        Arm(kBusyRetryMs);
        return;
    }
    if (active_) {
        const int64_t now = NowMs();
        const int64_t idle = now - lastUseMs_;
        const int64_t age = now - begunMs_;
        if (idle >= kIdleLimitMs || age >= kAgeLimitMs) {
            End();
        } else {
            Arm(std::min(kIdleLimitMs - idle, kAgeLimitMs - age));
        }
    }
    LeaveCriticalSection(&gate_);
}

void SharedReadTransaction::StopTimer()
{
    if (timer_ == nullptr) {
        return;
    }
    stopping_ = true;
    // Twice: a callback that was already past its check may have armed the timer
    // again while the first wait ran; the second finds it stopped for good.
    for (int pass = 0; pass < 2; ++pass) {
        SetThreadpoolTimer(timer_, nullptr, 0, 0);
        WaitForThreadpoolTimerCallbacks(timer_, TRUE);
    }
    stopping_ = false;
}
