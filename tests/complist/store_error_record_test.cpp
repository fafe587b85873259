// Behind a failure answer (E_UNEXPECTED, E_FAIL) the store keeps SQLite's own code and
// message as its last error, also when the failure has already ended the transaction
// inside SQLite and the store's clean-up then finds nothing to roll back.
#include "complist/ComputerList.h"
#include "complist/SqlLiteCL.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr char kDatabaseName[] = "complist.db";
constexpr char kComputer[] = "PC1";
constexpr int kBusyTimeoutMs = 5000;

// Runs sql on a connection of its own to the store's file.
bool RunSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_busy_timeout(db, kBusyTimeoutMs) == 0 &&
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

HRESULT AddOperation(IComputerList2& store)
{
    PendingOperation op{};
    op.app_id = 11;
    op.id = 3;
    long opId = 0;
    return store.AddPendingOperation(kComputer, &op, 0, &opId);
}

HRESULT AddSchedule(IComputerList2& store)
{
    DowntimeSchedule schedule{};
    schedule.status = 1;
    schedule.start_date = schedule.disable_time = schedule.enable_time = FILETIME{0, 30000000};
    schedule.recurrence = 1;
    long downId = 0;
    return store.AddDowntimeSchedule(kComputer, &schedule, &downId);
}

// A trigger that turns a table's change away and rolls back the whole transaction
// with it, as SQLite itself does after an I/O error or a full disk.
struct Case {
    const char* what;
    const char* trigger;
    HRESULT (*call)(IComputerList2&);
    HRESULT answer;
};

const Case kCases[] = {
    {"the computer's row", "BEFORE DELETE ON cl_computers",
     [](IComputerList2& s) { return s.DeleteComputer(kComputer); }, E_UNEXPECTED},
    {"the computer's schedules", "BEFORE DELETE ON cl_downtime",
     [](IComputerList2& s) { return s.DeleteComputer(kComputer); }, E_UNEXPECTED},
    {"the computer's operations", "BEFORE DELETE ON cl_pendingops",
     [](IComputerList2& s) { return s.DeleteComputer(kComputer); }, E_UNEXPECTED},
    {"a new operation", "BEFORE INSERT ON cl_pendingops", AddOperation, E_FAIL},
};

TEST(StoreErrorRecord, AFailureThatEndedTheTransactionKeepsSqlitesCodeAndMessage)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        vos_test::TempFolder folder("complisterror");
        vos_test::DataFolderHost host(folder.path() + "\\");
        CSqlLiteCL store(&host);
        ASSERT_EQ(S_OK, store.Open(kDatabaseName));
        ASSERT_EQ(S_OK, AddOperation(store));
        ASSERT_EQ(S_OK, AddSchedule(store));
        const std::string path = folder.file(kDatabaseName);
        ASSERT_TRUE(RunSql(path,
                           std::string("CREATE TRIGGER turned_away ") + c.trigger +
                               " BEGIN SELECT RAISE(ROLLBACK,'turned away by a trigger'); END;"));

        EXPECT_EQ(c.answer, c.call(store));
        EXPECT_EQ(SQLITE_CONSTRAINT, store.GetLastError().GetCode());
        EXPECT_STREQ("turned away by a trigger", store.GetLastError().Message());

        // Nothing of the call stayed, and no transaction of it is left open: without the
        // trigger the computer with its rows is there to delete.
        ASSERT_TRUE(RunSql(path, "DROP TRIGGER turned_away;"));
        EXPECT_EQ(S_OK, store.DeleteComputer(kComputer));
    }
}

} // namespace
