// The access layer's shared read transaction: which statements open, join and end
// it, and that another connection's writer is never shut out by it.
#include "complist/SqlLiteCL.h"
#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Connection.h"
#include "complist/Sqlite3Recordset.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kWriterPatienceMs = 10000;

// Holds the connection's gate as a statement in flight does, so the timer cannot end
// the shared transaction while the test looks at it, however slowly the test runs.
class GateHeld {
public:
    explicit GateHeld(CSqlite3Connection& connection) : sharedRead_(connection.SharedRead())
    {
        sharedRead_.EnterGate();
    }
    ~GateHeld() { sharedRead_.LeaveGate(); }
    GateHeld(const GateHeld&) = delete;
    GateHeld& operator=(const GateHeld&) = delete;

private:
    SharedReadTransaction& sharedRead_;
};

class SharedRead : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reader.Open(path.c_str()));
        ASSERT_TRUE(reader.Execute("create table t (k integer primary key, v)"));
        ASSERT_TRUE(reader.Execute("insert into t values (1, 'first')"));
        ASSERT_TRUE(other.Open(path.c_str()));
    }

    // The value of row 1 read through connection, as the store reads: a query
    // prepared under a lock (or under none).
    static std::string ReadValue(CSqlite3Connection& connection, CRITICAL_SECTION* lock)
    {
        CSqlite3Command command(connection);
        CSqlite3Recordset rows(connection);
        std::string value;
        if (!command.Prepare("SELECT v FROM t WHERE k=1", lock) || !command.Execute(&rows) ||
            !rows.GetStdString(0, &value)) {
            return "<failed: " + std::string(connection.GetLastError().Message()) + ">";
        }
        return value;
    }

    static bool WriteValue(CSqlite3Connection& connection, CRITICAL_SECTION* lock, const char* value)
    {
        CSqlite3Command command(connection);
        return command.Prepare("UPDATE t SET v=@v WHERE k=1", lock) && command.BindString(0, value) &&
            command.Execute() && command.GetChanges() == 1;
    }

    vos_test::TempFolder folder{"sharedread"};
    std::string path = folder.file("shared.db");
    StoreLock lock; // the statement lock, as the store gives it to its commands
    CSqlite3Connection reader;
    CSqlite3Connection other;
};

TEST_F(SharedRead, QueryUnderALockOpensOneThatHoldsWritersElsewhere)
{
    GateHeld gate(reader);
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    EXPECT_TRUE(reader.SharedRead().IsActive());
    // Without waiting, the other connection's write cannot commit beside it.
    ASSERT_TRUE(other.SetBusyTimeout(0));
    EXPECT_FALSE(WriteValue(other, nullptr, "second"));
}

TEST_F(SharedRead, EndsByItselfWhenNoReadFollows)
{
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    ASSERT_TRUE(reader.SharedRead().IsActive());
    // The writer waits: for the idle end, or had it none, until its patience runs out.
    ASSERT_TRUE(other.SetBusyTimeout(kWriterPatienceMs));
    EXPECT_TRUE(WriteValue(other, nullptr, "second")) << other.GetLastError().Message();
    EXPECT_FALSE(reader.SharedRead().IsActive());
    EXPECT_EQ("second", ReadValue(reader, lock.Get()));
}

TEST_F(SharedRead, QueriesWithoutALockOpenNone)
{
    EXPECT_EQ("first", ReadValue(reader, nullptr));
    EXPECT_FALSE(reader.SharedRead().IsActive());
}

TEST_F(SharedRead, SwitchedOffOpensNone)
{
    GateHeld gate(reader);
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    ASSERT_TRUE(reader.SharedRead().IsActive());
    reader.SharedRead().SetEnabled(false);
    EXPECT_FALSE(reader.SharedRead().IsActive());
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    EXPECT_FALSE(reader.SharedRead().IsActive());
}

TEST_F(SharedRead, WriteEndsItFirstAndIsCommittedAtOnce)
{
    GateHeld gate(reader);
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    ASSERT_TRUE(reader.SharedRead().IsActive());
    ASSERT_TRUE(WriteValue(reader, lock.Get(), "second"));
    EXPECT_FALSE(reader.SharedRead().IsActive());
    // Committed: another connection sees it without waiting for anything.
    ASSERT_TRUE(other.SetBusyTimeout(0));
    EXPECT_EQ("second", ReadValue(other, nullptr));
    // And the writer's own next read sees it, in a fresh shared transaction.
    EXPECT_EQ("second", ReadValue(reader, lock.Get()));
    EXPECT_TRUE(reader.SharedRead().IsActive());
}

TEST_F(SharedRead, WriteOfARecordsetOfItsOwnEndsItFirst)
{
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    {
        CSqlite3Recordset rows(reader);
        ASSERT_TRUE(rows.Open("UPDATE t SET v='second' WHERE k=1"));
    }
    ASSERT_TRUE(other.SetBusyTimeout(0));
    EXPECT_EQ("second", ReadValue(other, nullptr));
}

struct TransactionCase {
    const char* name;
    const char* begin;
    const char* end;
};

class TransactionTable : public SharedRead, public testing::WithParamInterface<TransactionCase> {};

// A transaction of the caller's cannot start inside the shared one (SQLite refuses
// nested BEGIN), and must not be ended by it.
TEST_P(TransactionTable, BeginsAfterEndingItAndIsLeftToItsOwner)
{
    const TransactionCase& c = GetParam();
    GateHeld gate(reader);
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    ASSERT_TRUE(reader.SharedRead().IsActive());
    EnterCriticalSection(lock.Get());
    ASSERT_TRUE(reader.Execute(c.begin)) << reader.GetLastError().Message();
    EXPECT_FALSE(reader.SharedRead().IsActive());
    // A read inside the caller's transaction joins it and leaves it open.
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    ASSERT_TRUE(WriteValue(reader, lock.Get(), "second"));
    ASSERT_TRUE(other.SetBusyTimeout(0));
    EXPECT_EQ("first", ReadValue(other, nullptr));
    ASSERT_TRUE(reader.Execute(c.end)) << reader.GetLastError().Message();
    LeaveCriticalSection(lock.Get());
    EXPECT_EQ("second", ReadValue(other, nullptr));
}

INSTANTIATE_TEST_SUITE_P(
    Transactions, TransactionTable,
    testing::Values(TransactionCase{"Deferred", "BEGIN TRANSACTION", "COMMIT TRANSACTION"},
                    TransactionCase{"Immediate", "BEGIN IMMEDIATE TRANSACTION", "COMMIT TRANSACTION"},
                    TransactionCase{"Savepoint", "SAVEPOINT outer_work", "RELEASE outer_work"}),
    [](const testing::TestParamInfo<TransactionCase>& info) { return std::string(info.param.name); });

TEST_F(SharedRead, CloseEndsIt)
{
    GateHeld gate(reader);
    EXPECT_EQ("first", ReadValue(reader, lock.Get()));
    ASSERT_TRUE(reader.SharedRead().IsActive());
    ASSERT_TRUE(reader.Close());
    ASSERT_TRUE(other.SetBusyTimeout(0));
    EXPECT_TRUE(WriteValue(other, nullptr, "second")) << other.GetLastError().Message();
}

} // namespace
