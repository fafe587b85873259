// What a failing store operation leaves to its caller: every out-parameter at its
// empty value (a caller never reads a value it was not given), and a record that the
// caller passed in exactly as it was given.
#include "complist/ComputerList.h"
#include "complist/FlatLists.h"
#include "complist/SqlLiteCL.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

constexpr char kDatabaseName[] = "complist.db";

// Runs sql on a connection of its own to the store's file.
bool RunSql(const std::string& path, const char* sql)
{
    // Opens a separate connection to the file; it is closed even when the open or the statement
    // fails, and the result is true only if both succeeded.
    sqlite3* db = nullptr;
    const bool ran = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

// Values that no operation hands out, so that one left behind shows.
BYTE* const kStaleBuffer = reinterpret_cast<BYTE*>(0x1);

// Every out-parameter starts at a value no operation hands out; item is filled with 0x5A bytes, so
// any field left untouched fails IsEmpty.
struct Outs {
    Outs() { std::memset(&item, 0x5A, sizeof item); }

    // 77 is nonzero, so a check for 0 shows whether the operation reset the value.
    long number = 77;
    BYTE* buffer = kStaleBuffer;
    long size = 77;
    PendingOperation* op = reinterpret_cast<PendingOperation*>(0x1);
    DowntimeSchedule* schedule = reinterpret_cast<DowntimeSchedule*>(0x1);
    SchemaItem item;
};

// Compares bytes against a value-initialized SchemaItem, whose padding is zero as well, so the
// failing operation must zero the whole record byte by byte.
bool IsEmpty(const SchemaItem& item)
{
    const SchemaItem empty{};
    return std::memcmp(&item, &empty, sizeof item) == 0;
}

struct Case {
    const char* name;
    // Runs one operation with its out-parameters pointing into Outs.
    HRESULT (*call)(IComputerList2*, Outs&);
    // Checks that exactly the out-parameters this call was given are at their empty values.
    bool (*cleared)(const Outs&);
};

const Case kCases[] = {
    {"GetSchemaItem", [](IComputerList2* s, Outs& o) { return s->GetSchemaItem(1, &o.item); },
     [](const Outs& o) { return IsEmpty(o.item); }},
    {"SetSchemaItem",
     [](IComputerList2* s, Outs& o) {
         // A well-formed item with a name, so any failure comes from the store's state and not
         // from the input.
         SchemaItem item{};
         lstrcpynA(item.name, "Item", sizeof item.name);
         return s->SetSchemaItem(&item, &o.number);
     },
     [](const Outs& o) { return o.number == 0; }},
    {"GetSchemaItemList", [](IComputerList2* s, Outs& o) { return s->GetSchemaItemList(&o.buffer, &o.size); },
     [](const Outs& o) { return o.buffer == nullptr && o.size == 0; }},
    {"GetComputerList", [](IComputerList2* s, Outs& o) { return s->GetComputerList(&o.buffer, &o.size); },
     [](const Outs& o) { return o.buffer == nullptr && o.size == 0; }},
    {"GetSysInfo", [](IComputerList2* s, Outs& o) { return s->GetSysInfo("PC1", 4, 9, &o.buffer, &o.size); },
     [](const Outs& o) { return o.buffer == nullptr && o.size == 0; }},
    {"AddPendingOperation",
     [](IComputerList2* s, Outs& o) {
         PendingOperation op{};
         return s->AddPendingOperation("PC1", &op, 0, &o.number);
     },
     [](const Outs& o) { return o.number == 0; }},
    {"GetPendingOperation", [](IComputerList2* s, Outs& o) { return s->GetPendingOperation("PC1", 1, &o.op); },
     [](const Outs& o) { return o.op == nullptr; }},
    {"GetPendingOperationList",
     [](IComputerList2* s, Outs& o) { return s->GetPendingOperationList("PC1", 0, &o.buffer, &o.size); },
     [](const Outs& o) { return o.buffer == nullptr && o.size == 0; }},
    {"AddDowntimeSchedule",
     [](IComputerList2* s, Outs& o) {
         DowntimeSchedule schedule{};
         schedule.start_date = schedule.disable_time = schedule.enable_time = FILETIME{0, 30000000};
         return s->AddDowntimeSchedule("PC1", &schedule, &o.number);
     },
     [](const Outs& o) { return o.number == 0; }},
    {"GetDowntimeSchedule", [](IComputerList2* s, Outs& o) { return s->GetDowntimeSchedule("PC1", 1, &o.schedule); },
     [](const Outs& o) { return o.schedule == nullptr; }},
    {"GetDowntimeScheduleList",
     [](IComputerList2* s, Outs& o) { return s->GetDowntimeScheduleList("PC1", &o.buffer, &o.size); },
     [](const Outs& o) { return o.buffer == nullptr && o.size == 0; }},
};

class StoreFailureOutputs : public testing::Test {
protected:
    // The store is created but not opened; each test opens it as it needs.
    void SetUp() override { ASSERT_EQ(S_OK, CreateComputerList2(&store, &host)); }
    void TearDown() override { DestroyComputerList2(store); }

    std::string DatabasePath() const { return folder.file(kDatabaseName); }

    // Each case gets a fresh Outs, so leftovers from one case cannot satisfy the next one's
    // checks.
    void ExpectEveryCaseFailsAndClears(const char* state)
    {
        for (const Case& c : kCases) {
            Outs outs;
            EXPECT_TRUE(FAILED(c.call(store, outs))) << c.name << ", " << state;
            EXPECT_TRUE(c.cleared(outs)) << c.name << ", " << state;
        }
    }

    vos_test::TempFolder folder{"complist"};
    vos_test::DataFolderHost host{folder.path() + "\\"};
    IComputerList2* store = nullptr;
};

TEST_F(StoreFailureOutputs, OperationsOfAStoreNotOpenLeaveEveryOutParameterEmpty)
{
    ExpectEveryCaseFailsAndClears("not open");
}

TEST_F(StoreFailureOutputs, OperationsWhoseStatementsCannotRunLeaveEveryOutParameterEmpty)
{
    ASSERT_EQ(S_OK, store->Open(kDatabaseName));
    // The tables are dropped through another connection after Open, so the store still counts as
    // open, but every statement of its operations fails.
    ASSERT_TRUE(RunSql(DatabasePath(),
                       "DROP TABLE cl_schema; DROP TABLE cl_computers; DROP TABLE cl_sysinfo; "
                       "DROP TABLE cl_pendingops; DROP TABLE cl_downtime;"));
    ExpectEveryCaseFailsAndClears("tables gone");
}

TEST_F(StoreFailureOutputs, ASchemaItemThatIsNotThereLeavesTheRecordEmpty)
{
    ASSERT_EQ(S_OK, store->Open(kDatabaseName));
    Outs outs;
    // No item 999 exists; the lookup answers E_FAIL and must still zero the record.
    EXPECT_EQ(E_FAIL, store->GetSchemaItem(999, &outs.item));
    EXPECT_TRUE(IsEmpty(outs.item));
}

TEST_F(StoreFailureOutputs, SysInfoQueryOfAStoreNotOpenLeavesTheValuesEmpty)
{
    // A CSqlLiteCL that was never opened; QuerySysInfo must answer E_INVALIDARG.
    CSqlLiteCL direct(&host);
    // The values are filled beforehand, so the check proves the call emptied them rather than
    // leaving them as they were.
    SysInfoValues values{{1, "stale"}};
    EXPECT_EQ(E_INVALIDARG, direct.QuerySysInfo("PC1", values));
    EXPECT_TRUE(values.empty());
}

// The store refuses the insert itself: the computer is found or added, and then the
// row is turned away.
TEST_F(StoreFailureOutputs, RefusedAdditionsLeaveTheCallersRecordAsItWas)
{
    ASSERT_EQ(S_OK, store->Open(kDatabaseName));
    // PC1 exists before the triggers are made, and NEWPC does not, so the loop covers both a found
    // computer and a newly added one.
    ASSERT_EQ(S_OK, store->AddComputer("PC1"));
    // RAISE(ABORT) fails only the insert statement itself, with the message 'refused'.
    ASSERT_TRUE(RunSql(DatabasePath(),
                       "CREATE TRIGGER refuse_ops BEFORE INSERT ON cl_pendingops BEGIN SELECT RAISE(ABORT,'refused'); "
                       "END; CREATE TRIGGER refuse_downtime BEFORE INSERT ON cl_downtime BEGIN SELECT "
                       "RAISE(ABORT,'refused'); END;"));
    for (const char* computer : {"PC1", "NEWPC"}) {
        char description[] = "Launch calc.exe";
        PendingOperation op{};
        // Every field gets a nonzero value, so any reset or write by the store shows in the byte
        // comparison below.
        op.op_id = 41;
        op.app_id = 10;
        op.id = 3;
        op.status = PendingOpCompleted;
        op.result = 7;
        op.description = description;
        op.description_size = sizeof description;
        // A byte copy taken before the call, to compare against afterwards.
        const PendingOperation givenOp = op;
        long opId = 77;
        EXPECT_TRUE(FAILED(store->AddPendingOperation(computer, &op, 1, &opId))) << computer;
        // The status is printed because it is a field the store could overwrite.
        EXPECT_EQ(0, std::memcmp(&givenOp, &op, sizeof op)) << computer << ": status " << op.status;
        // The id must come back as 0 from its starting value of 77, even though the record itself
        // stays untouched.
        EXPECT_EQ(0, opId) << computer;

        DowntimeSchedule schedule{};
        // A nonzero down_id, so a store that writes an id into the caller's record is detected.
        schedule.down_id = 42;
        schedule.status = 1;
        schedule.start_date = schedule.disable_time = schedule.enable_time = FILETIME{0, 30000000};
        schedule.recurrence = 1;
        const DowntimeSchedule givenSchedule = schedule;
        long downId = 77;
        EXPECT_TRUE(FAILED(store->AddDowntimeSchedule(computer, &schedule, &downId))) << computer;
        EXPECT_EQ(0, std::memcmp(&givenSchedule, &schedule, sizeof schedule)) << computer;
        EXPECT_EQ(0, downId) << computer;
    }
}

} // namespace
