// Runs of reads on one connection share one short read transaction.
//
// Outside a transaction every statement takes and drops the database file's locks
// and revalidates SQLite's page cache: a server round trip per lock under Wine, a
// network round trip on a share, some hundred microseconds per lookup. Inside one
// read transaction the same lookup costs under a microsecond. So the first read of a
// run opens a deferred transaction and the reads after it share it; it is ended
//   - before any statement that is not a plain read (a write, BEGIN, COMMIT, DDL),
//     so a write is never held back in it and is seen by the next read at once;
//   - by a timer once no statement has used it for kIdleLimitMs;
//   - by the next read once it has lasted kAgeLimitMs, so that a writer on another
//     connection, which keeps new readers out while it waits, gets in.
// While it lasts it holds only SQLite's shared lock: readers elsewhere go on, and a
// writer elsewhere waits at most about kAgeLimitMs. No write of another connection
// can commit inside it, so every read still sees the latest committed state.
//
// The gate serialises this bookkeeping with the connection's statements: a command
// holds it from Prepare to Close, so the timer ends the transaction only between
// statements and never disturbs one that is running or the error it reports. The
// timer only tries the gate and never waits for it, so it cannot deadlock with a
// thread that holds the gate while it closes the connection.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

class SharedReadTransaction {
public:
    static constexpr int64_t kIdleLimitMs = 20;
    static constexpr int64_t kAgeLimitMs = 100;

    SharedReadTransaction();
    ~SharedReadTransaction();
    SharedReadTransaction(const SharedReadTransaction&) = delete;
    SharedReadTransaction& operator=(const SharedReadTransaction&) = delete;

    // The database handle the transaction runs on; Detach ends it and stops the
    // timer before the handle is closed.
    void Attach(sqlite3* handle);
    void Detach();

    // Measurements of the cost of statement-by-statement reads turn sharing off;
    // turning it off ends a transaction in progress.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    // Whether a shared read transaction is open now.
    bool IsActive();

    void EnterGate() { EnterCriticalSection(&gate_); }
    void LeaveGate();

    // Under the gate, just before a prepared statement runs. A plain read joins the
    // shared transaction (opening one) when mayShare; any other statement ends it.
    // Only reads whose callers serialise their statements with a lock of their own
    // share: what such a lock does not cover may run between two of them.
    void BeforeStatement(sqlite3_stmt* statement, bool mayShare);
    void BeforeOtherStatement();

private:
    static bool IsPlainRead(sqlite3_stmt* statement);
    void BeforeRead();
    static void CALLBACK OnTimer(PTP_CALLBACK_INSTANCE, PVOID context, PTP_TIMER);
    void OnTimer();
    void Begin(int64_t now);
    void End();
    void Arm(int64_t delayMs);
    void StopTimer();

    CRITICAL_SECTION gate_;
    sqlite3* handle_ = nullptr;
    bool enabled_ = true;
    bool active_ = false;
    int64_t begunMs_ = 0;
    int64_t lastUseMs_ = 0;
    PTP_TIMER timer_ = nullptr;
    std::atomic<bool> stopping_{false};
};
