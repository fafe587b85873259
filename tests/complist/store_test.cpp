// The SQLite computer-list store, through its interface, on a real file in a folder
// of its own.
#include "complist/ComputerList.h"
#include "complist/ExecutionQueue.h"
#include "complist/FlatLists.h"
#include "complist/StoredTimes.h"
#include "handles/WinHandles.h"
#include "tests/support/CountingEnvironment.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/LocalTimes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The name handed to Open; the store joins it to the host's folder, and DatabasePath joins it to
// the temp folder, so the raw queries below read the same file the store writes.
constexpr char kDatabaseName[] = "complist.db";

// Rows of a query on a raw connection to the same file, one text per row and column
// joined by '|'.
std::vector<std::string> Query(const std::string& path, const char* sql)
{
    // Each call opens a connection of its own, apart from the store's, so the rows show what has
    // reached the file rather than what the store reports.
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the handle is closed on that path
    // too and the caller gets no rows.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    // A statement that fails to prepare also gives an empty vector. A write such as an UPDATE
    // prepares and steps to SQLITE_DONE, so Query can run it and return no rows.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const unsigned char* text = sqlite3_column_text(statement, i);
                // SQL NULL becomes "<null>", while the empty text adds nothing between separators.
                // For example, description "ab" with remarks '' reads as "ab|", not "ab|<null>".
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "<null>");
            }
            rows.push_back(row);
        }
    }
    // sqlite3_finalize accepts a null statement, so this also runs when prepare failed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Each test gets a new temp folder, a host whose path ends in a backslash, and a store already
// opened on complist.db in that folder.
class Store : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp ends the test before its body runs, so the body can take
        // store to be open.
        ASSERT_EQ(S_OK, CreateComputerList2(&store, &host));
        ASSERT_EQ(S_OK, store->Open(kDatabaseName));
    }
    // The store is destroyed here, before the fixture's members are torn down.
    void TearDown() override { DestroyComputerList2(store); }

    std::string DatabasePath() const { return folder.file(kDatabaseName); }

    // Fetches the packed name list, unpacks it and frees the buffer through the store's own
    // FreeComputerList. EXPECT is used rather than ASSERT because fatal assertions cannot return
    // from a function that returns a value.
    std::vector<std::string> ComputerNames()
    {
        BYTE* buffer = nullptr;
        long size = 0;
        std::vector<std::string> names;
        EXPECT_EQ(S_OK, store->GetComputerList(&buffer, &size));
        EXPECT_EQ(S_OK, UnpackComputerNameList(names, buffer, size));
        store->FreeComputerList(buffer);
        return names;
    }

    // Members are built in declaration order, and host reads folder.path(), so folder must stay
    // declared before host.
    vos_test::TempFolder folder{"complist"};
    vos_test::DataFolderHost host{folder.path() + "\\"};
    IComputerList2* store = nullptr;
};

// --- the database file ---------------------------------------------------------------

TEST_F(Store, OpenCreatesTheTablesAndIndexesOfAFreshFile)
{
    // SQLite keeps each statement as given, with its first two words in upper case.
    const std::vector<std::string> expected = {
        "table|cl_computers|CREATE TABLE cl_computers (cpu_id integer primary key autoincrement,cpu_name text not "
        "null collate nocase)",
        "index|idxcpu_name|CREATE INDEX idxcpu_name ON cl_computers (cpu_name COLLATE NOCASE)",
        "table|cl_sysinfo|CREATE TABLE cl_sysinfo (sysinfo_id integer primary key autoincrement,cpu_id integer not "
        "null,app_id integer not null,id integer not null,data blob)",
        "table|cl_schema|CREATE TABLE cl_schema (schema_id integer primary key autoincrement,type integer not "
        "null,app_id integer not null,id integer not null,flags int,name text not null collate nocase,description "
        "text collate nocase)",
        "table|cl_pendingops|CREATE TABLE cl_pendingops (op_id integer primary key autoincrement,cpu_id integer not "
        "null,app_id integer not null,id integer not null,status integer not null,result integer not "
        "null,description text collate nocase,expire_date datetime,data blob,last_update datetime,remarks text "
        "collate nocase)",
        "table|cl_downtime|CREATE TABLE cl_downtime (down_id integer primary key autoincrement,cpu_id integer not "
        "null,status integer not null,start_date datetime not null,expire_date datetime,disable_time datetime not "
        "null,enable_time datetime not null,recurrence integer not null,recurrence_info integer,remarks text "
        "collate nocase)",
        "index|idx_sysinfo_cpu|CREATE INDEX idx_sysinfo_cpu ON cl_sysinfo (cpu_id,app_id,id)",
        "index|idx_pendingops_cpu|CREATE INDEX idx_pendingops_cpu ON cl_pendingops (cpu_id)",
        "index|idx_downtime_cpu|CREATE INDEX idx_downtime_cpu ON cl_downtime (cpu_id)",
    };
    // Leaves out SQLite's own objects, such as the sqlite_sequence table that AUTOINCREMENT
    // creates, and orders by rowid so the list follows creation order.
    const char* schemaQuery = "SELECT type,name,sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid";
    EXPECT_EQ(expected, Query(DatabasePath(), schemaQuery));
    // A fresh file gets one seeded schema row: type 0, app_id 4, id 9, flags 0, named "Last
    // Checkin".
    EXPECT_EQ((std::vector<std::string>{"0|4|9|0|Last Checkin"}),
              Query(DatabasePath(), "SELECT type,app_id,id,flags,name FROM cl_schema"));

    // Opening the same file again must leave the schema text unchanged and must not add the seeded
    // row a second time.
    ASSERT_EQ(S_OK, store->Open(kDatabaseName));
    EXPECT_EQ(expected, Query(DatabasePath(), schemaQuery));
    EXPECT_EQ(1u, Query(DatabasePath(), "SELECT * FROM cl_schema").size());
}

// A file that already has a bare cl_computers table, made without the nocase collation, is opened
// by the older interface.
TEST(StoreOpen, MissingTablesAreAddedWithoutTheNameIndex)
{
    vos_test::TempFolder folder("complistpart");
    const std::string path = folder.file("part.db");
    sqlite3* db = nullptr;
    // The table is created over a raw connection, and that connection is closed before the store
    // opens the file, so no lock is held.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(db, "create table cl_computers (cpu_id integer primary key, cpu_name text)", nullptr,
                           nullptr, nullptr));
    sqlite3_close(db);

    vos_test::DataFolderHost host(folder.path() + "\\");
    IComputerList* store = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList(&store, &host));
    EXPECT_EQ(S_OK, store->Open("part.db"));
    DestroyComputerList(store);
    // Five tables means the existing one was kept and the other four were added. The absent
    // idxcpu_name shows that the name index is not added to a cl_computers table the store did not
    // create.
    EXPECT_EQ(5u, Query(path, "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'cl_%'").size());
    EXPECT_TRUE(Query(path, "SELECT name FROM sqlite_master WHERE name='idxcpu_name'").empty());
}

// Each failed Open must leave a store that refuses work instead of crashing, and the same holds
// for a store that was never opened.
TEST(StoreOpen, FailuresLeaveAStoreThatRefusesEveryOperation)
{
    vos_test::TempFolder folder("complistfail");
    const std::string junk = folder.file("junk.db");
    {
        // The handle closes at the end of this block, so the store can open junk.db afterwards.
        const handles::FileHandle file(CreateFileA(junk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file.valid());
        const char text[] = "this is not an SQLite database file, only some text that is long enough to be read";
        DWORD written = 0;
        WriteFile(file.get(), text, sizeof text, &written, nullptr);
    }

    vos_test::DataFolderHost host(folder.path() + "\\");
    // A host path to a folder that does not exist, so SQLite cannot create a.db there.
    vos_test::DataFolderHost missingFolder(folder.path() + "\\no such folder\\");
    // Each case names a host and a file, and gives the result Open must return.
    struct Case {
        const char* what;
        IComputerListHost* host;
        const char* file;
        HRESULT open;
    } cases[] = {
        {"no host", nullptr, "a.db", E_POINTER},
        {"folder missing", &missingFolder, "a.db", E_FAIL},
        {"not a database", &host, "junk.db", E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IComputerList* store = nullptr;
        ASSERT_EQ(S_OK, CreateComputerList(&store, c.host));
        // Before any Open, AddComputer returns E_INVALIDARG in every case.
        EXPECT_EQ(E_INVALIDARG, store->AddComputer("PC1"));
        EXPECT_EQ(c.open, store->Open(c.file));
        // This is true for "no host" (E_POINTER) and for "folder missing" (E_FAIL, but the file is
        // a.db). Only "not a database" (E_FAIL with junk.db) takes the else branch.
        if (c.open != E_FAIL || std::strcmp(c.file, "junk.db") != 0) {
            EXPECT_EQ(E_INVALIDARG, store->AddComputer("PC1"));
            BYTE* buffer = nullptr;
            long size = 0;
            EXPECT_EQ(E_INVALIDARG, store->GetComputerList(&buffer, &size));
            EXPECT_EQ(E_INVALIDARG, store->CopyDatabase("copy.db"));
        } else {
            // Opened, but not a database: statements fail, nothing crashes.
            EXPECT_GT(0, store->AddComputer("PC1"));
        }
        DestroyComputerList(store);
    }
}

// Without a trailing separator the file name is appended straight to the folder path. A folder
// ending in complistglue therefore yields complistgluex.db beside it, not inside it.
TEST(StoreOpen, HostFolderWithoutSeparatorGluesTheNames)
{
    vos_test::TempFolder folder("complistglue");
    vos_test::DataFolderHost host(folder.path());
    IComputerList* store = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList(&store, &host));
    ASSERT_EQ(S_OK, store->Open("x.db"));
    DestroyComputerList(store);
    const std::string glued = folder.path() + "x.db";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(glued.c_str()));
    // The glued file lies outside the temp folder, so the test deletes it itself.
    DeleteFileA(glued.c_str());
}

// Both destroy functions accept null. Each also takes an object from the other factory, cast
// across the two interfaces that IComputerList2 derives from.
TEST(StoreFactory, DestroyAcceptsNullAndEitherPair)
{
    EXPECT_EQ(S_OK, DestroyComputerList(nullptr));
    EXPECT_EQ(S_OK, DestroyComputerList2(nullptr));
    vos_test::DataFolderHost host("C:\\");
    IComputerList* first = nullptr;
    IComputerList2* second = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList(&first, &host));
    ASSERT_EQ(S_OK, CreateComputerList2(&second, &host));
    EXPECT_EQ(E_INVALIDARG, second->AddComputer("PC1"));
    EXPECT_EQ(S_OK, DestroyComputerList2(static_cast<IComputerList2*>(first)));
    EXPECT_EQ(S_OK, DestroyComputerList(second));
    // A null out-pointer is refused with E_POINTER before anything is created.
    EXPECT_EQ(E_POINTER, CreateComputerList(nullptr, &host));
}

// Copies may only go into the open database's folder, by a bare name. Dot-dot parts, slashes, a
// drive prefix, ".." and the empty name are all refused.
TEST_F(Store, CopyDatabaseCopiesBesideTheDatabaseOnly)
{
    ASSERT_EQ(S_OK, store->AddComputer("PC1"));
    // The case "COMPLIST.DB" names the open file itself, ignoring case: the call succeeds but
    // makes no copy. copied marks the one case whose copy is queried for PC1.
    struct Case {
        const char* name;
        HRESULT result;
        bool copied;
    } cases[] = {
        {"COMPLIST.DB", S_OK, false}, // the open file itself, any case
        {"copy.db", S_OK, true},
        {"..\\escape.db", E_INVALIDARG, false},
        {"sub/escape.db", E_INVALIDARG, false},
        {"C:escape.db", E_INVALIDARG, false},
        {"..", E_INVALIDARG, false},
        {"", E_INVALIDARG, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, store->CopyDatabase(c.name));
        if (c.copied) {
            EXPECT_EQ((std::vector<std::string>{"PC1"}),
                      Query(folder.file(c.name), "SELECT cpu_name FROM cl_computers"));
        }
    }
    // A null name is refused like the malformed names above.
    EXPECT_EQ(E_INVALIDARG, store->CopyDatabase(nullptr));
    // Only the database and its one copy are in the folder.
    WIN32_FIND_DATAA found;
    // Counts the files, not the directories, in the temp folder. Exactly two (complist.db and
    // copy.db) shows that neither the self-copy nor any refused name left a file.
    const handles::FindHandle search(FindFirstFileA(folder.file("*").c_str(), &found));
    int files = 0;
    // The handle tests false when nothing matched, and the loop is then skipped.
    if (search) {
        do {
            files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        } while (FindNextFileA(search.get(), &found));
    }
    EXPECT_EQ(2, files);
}

// Each enumeration call and reserved slot returns E_NOTIMPL. The sentinels 77, 5, "keep", 3 and 4
// show that no out-argument was written.
TEST_F(Store, EnumerationsAndReservedSlotsAreNotServed)
{
    long handle = 77;
    SchemaItem item{};
    item.id = 5;
    char name[16] = "keep";
    PendingOperation op{};
    op.op_id = 3;
    DowntimeSchedule schedule{};
    schedule.down_id = 4;
    // Calls in a braced initializer run left to right, so the stubs are called in the listed
    // order.
    const HRESULT results[] = {
        store->BeginSchemaItems(&handle),
        store->FirstSchemaItem(1, &item),
        store->NextSchemaItem(1, &item),
        store->EndSchemaItems(1),
        store->BeginComputers(&handle),
        store->FirstComputer(1, name, sizeof name),
        store->NextComputer(1, name, sizeof name),
        store->EndComputers(1),
        store->BeginPendingOperations("PC", 15, &handle),
        store->FirstPendingOperation(1, &op),
        store->NextPendingOperation(1, &op),
        store->EndPendingOperations(1),
        store->BeginDowntimeSchedules("PC", &handle),
        store->FirstDowntimeSchedule(1, &schedule),
        store->NextDowntimeSchedule(1, &schedule),
        store->EndDowntimeSchedules(1),
        store->Reserved1(1),
        store->Reserved2(1, 2),
        store->Reserved3(1),
    };
    for (HRESULT result : results) {
        EXPECT_EQ(E_NOTIMPL, result);
    }
    EXPECT_EQ(77, handle);
    EXPECT_EQ(5, item.id);
    EXPECT_STREQ("keep", name);
    EXPECT_EQ(3, op.op_id);
    EXPECT_EQ(4, schedule.down_id);
}

// --- schema items and computers -----------------------------------------------------

TEST_F(Store, SchemaItemRegisteredTwiceKeepsItsIdAndTakesTheNewTexts)
{
    // schema_id is set to 12345 to show the store assigns its own key instead of taking the
    // caller's.
    SchemaItem item{};
    item.type = SchemaItemOperation;
    item.schema_id = 12345; // ignored
    item.id = 3;
    item.app_id = 10;
    item.flags = 2;
    std::strcpy(item.name, "Launch");
    std::strcpy(item.description, "first");
    long first = 0;
    ASSERT_EQ(S_OK, store->SetSchemaItem(&item, &first));
    EXPECT_NE(12345, first);
    std::strcpy(item.name, "Launch program");
    std::strcpy(item.description, "second");
    item.flags = 8;
    long second = 0;
    ASSERT_EQ(S_OK, store->SetSchemaItem(&item, &second));
    // With type, app_id and id unchanged, the second call updates the same row and hands back the
    // same schema_id, even though name, description and flags changed.
    EXPECT_EQ(first, second);

    SchemaItem read{};
    // Filling the struct with 0x5A first makes any field GetSchemaItem leaves alone visible;
    // reserved[0] still holding 0x5A shows reserved is not written.
    std::memset(&read, 0x5A, sizeof read);
    ASSERT_EQ(S_OK, store->GetSchemaItem(first, &read));
    EXPECT_EQ(first, read.schema_id);
    EXPECT_EQ(SchemaItemOperation, read.type);
    EXPECT_EQ(8, read.flags);
    EXPECT_STREQ("Launch program", read.name);
    EXPECT_STREQ("second", read.description);
    EXPECT_EQ(0x5A, static_cast<unsigned char>(read.reserved[0]));

    BYTE* buffer = nullptr;
    long size = 0;
    // The packed list holds the seeded row first and then this one. Unlike GetSchemaItem, its
    // unpacked reserved bytes come back zero.
    ASSERT_EQ(S_OK, store->GetSchemaItemList(&buffer, &size));
    std::vector<SchemaItem> items;
    ASSERT_EQ(S_OK, UnpackSchemaItemList(items, buffer, size));
    EXPECT_EQ(S_OK, store->FreeSchemaItemList(buffer));
    ASSERT_EQ(2u, items.size()); // "Last Checkin" and this one
    EXPECT_STREQ("Last Checkin", items[0].name);
    EXPECT_STREQ("Launch program", items[1].name);
    EXPECT_EQ(0, items[1].reserved[0]);

    // A second delete finds no row and answers S_FALSE; reading the deleted id fails with E_FAIL.
    EXPECT_EQ(S_OK, store->DeleteSchemaItem(first));
    EXPECT_EQ(S_FALSE, store->DeleteSchemaItem(first));
    EXPECT_EQ(E_FAIL, store->GetSchemaItem(first, &read));
    EXPECT_EQ(E_INVALIDARG, store->SetSchemaItem(nullptr, &first));
    EXPECT_EQ(E_INVALIDARG, store->SetSchemaItem(&item, nullptr));
    EXPECT_EQ(E_INVALIDARG, store->FreeSchemaItemList(nullptr));
}

// name and description are filled to their full sizes with no NUL. The store keeps 50 and 300
// characters, while reading back gives shorter texts of 48 and 298 that strlen can measure.
TEST_F(Store, SchemaTextsFillingTheirFieldsAreCutOnReading)
{
    SchemaItem item{};
    std::memset(item.name, 'n', sizeof item.name); // no NUL at all
    std::memset(item.description, 'd', sizeof item.description);
    long id = 0;
    ASSERT_EQ(S_OK, store->SetSchemaItem(&item, &id));
    EXPECT_EQ(
        (std::vector<std::string>{"50|300"}),
        Query(
            DatabasePath(),
            ("SELECT length(name),length(description) FROM cl_schema WHERE schema_id=" + std::to_string(id)).c_str()));
    SchemaItem read{};
    ASSERT_EQ(S_OK, store->GetSchemaItem(id, &read));
    EXPECT_EQ(48u, std::strlen(read.name));
    EXPECT_EQ(298u, std::strlen(read.description));
}

// Names of 1 to 15 characters are accepted, spaces and '~' included. Tab, DEL and the byte 0xE9
// are refused. The lowercase repeat of a stored name is S_FALSE, because names compare without
// case.
TEST_F(Store, ComputerNamesFollowTheNameRules)
{
    struct Case {
        const char* name;
        HRESULT result;
    } cases[] = {
        {"", E_INVALIDARG},           {"ABCDEFGHIJKLMNOP", E_INVALIDARG}, // 16
        {"PC\t1", E_INVALIDARG},      {"PC\x7F", E_INVALIDARG},
        {"PC\xE9", E_INVALIDARG},     {"ABCDEFGHIJKLMNO", S_OK}, // 15
        {"abcdefghijklmno", S_FALSE}, {"Lab PC ~1", S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, store->AddComputer(c.name));
    }
    EXPECT_EQ(E_INVALIDARG, store->AddComputer(nullptr));
    EXPECT_EQ((std::vector<std::string>{"ABCDEFGHIJKLMNO", "Lab PC ~1"}), ComputerNames());
}

// An empty list is not a null buffer: it is one NUL byte of size 1, and it still has to be freed.
TEST_F(Store, EmptyComputerListIsTheSingleNul)
{
    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_EQ(S_OK, store->GetComputerList(&buffer, &size));
    EXPECT_EQ(1, size);
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(S_OK, store->FreeComputerList(buffer));
    EXPECT_EQ(E_INVALIDARG, store->FreeComputerList(nullptr));
    EXPECT_EQ(E_INVALIDARG, store->GetComputerList(nullptr, &size));
}

// AddPendingOperation and AddDowntimeSchedule create PC1 and PC2 on first use. The differing cases
// "PC1", "pc1" and "Pc1" all reach the one computer.
TEST_F(Store, DeleteComputerTakesItsOperationsAndSchedulesButNotItsValues)
{
    PendingOperation op{};
    long opId = 0;
    ASSERT_EQ(S_OK, store->AddPendingOperation("PC1", &op, 0, &opId));
    DowntimeSchedule schedule{};
    schedule.recurrence = 1;
    long downId = 0;
    ASSERT_EQ(S_OK, store->AddDowntimeSchedule("pc1", &schedule, &downId));
    const BYTE value[] = "10.0.0.1";
    ASSERT_EQ(S_OK, store->SetSysInfo("PC1", 4, 4, value, sizeof value));
    ASSERT_EQ(S_OK, store->AddPendingOperation("PC2", &op, 0, &opId));

    // An unknown computer is not an error: S_FALSE.
    EXPECT_EQ(S_FALSE, store->DeleteComputer("PC9"));
    EXPECT_EQ(S_OK, store->DeleteComputer("Pc1"));
    EXPECT_EQ((std::vector<std::string>{"PC2"}), ComputerNames());
    // One operation is left (PC2's) and no schedule, while PC1's sysinfo row stays behind.
    EXPECT_EQ((std::vector<std::string>{"1"}), Query(DatabasePath(), "SELECT count(*) FROM cl_pendingops"));
    EXPECT_EQ((std::vector<std::string>{"0"}), Query(DatabasePath(), "SELECT count(*) FROM cl_downtime"));
    EXPECT_EQ((std::vector<std::string>{"1"}), Query(DatabasePath(), "SELECT count(*) FROM cl_sysinfo"));

    // Added again, the computer is a new one: its old value is out of reach.
    ASSERT_EQ(S_OK, store->AddComputer("PC1"));
    BYTE* data = nullptr;
    long size = 0;
    // AUTOINCREMENT never reuses a cpu_id, so the re-added PC1 gets a new id and the left-behind
    // row keyed by the old id is not found: S_FALSE.
    EXPECT_EQ(S_FALSE, store->GetSysInfo("PC1", 4, 4, &data, &size));
    store->FreeSysInfo(data);
    EXPECT_EQ(E_INVALIDARG, store->DeleteComputer(nullptr));
}

// --- system information -------------------------------------------------------------

TEST_F(Store, SysInfoValuesAreSetReadAndCleared)
{
    // Five bytes, the terminating NUL included; size 5 is checked below.
    const BYTE value[] = {'1', '0', '.', '1', 0};
    // Setting a value for an unknown computer creates the computer, so NEWPC shows up in the list.
    ASSERT_EQ(S_OK, store->SetSysInfo("NEWPC", 4, 4, value, sizeof value));
    EXPECT_EQ((std::vector<std::string>{"NEWPC"}), ComputerNames());

    BYTE* data = nullptr;
    long size = 0;
    // Looked up by "newpc": values are found without regard to the case of the name.
    ASSERT_EQ(S_OK, store->GetSysInfo("newpc", 4, 4, &data, &size));
    ASSERT_EQ(5, size);
    EXPECT_EQ(0, std::memcmp(data, value, 5));
    EXPECT_EQ(S_OK, store->FreeSysInfo(data));

    const BYTE other[] = {'x', 0};
    ASSERT_EQ(S_OK, store->SetSysInfo("NEWPC", 4, 4, other, sizeof other));
    ASSERT_EQ(S_OK, store->GetSysInfo("NEWPC", 4, 4, &data, &size));
    EXPECT_EQ(2, size);
    store->FreeSysInfo(data);

    // A null pointer with size 0 removes the value. A read then answers S_FALSE but still hands
    // out a one-byte buffer holding 0, which must be freed.
    ASSERT_EQ(S_OK, store->SetSysInfo("NEWPC", 4, 4, nullptr, 0));
    ASSERT_EQ(S_FALSE, store->GetSysInfo("NEWPC", 4, 4, &data, &size));
    EXPECT_EQ(1, size);
    EXPECT_EQ(0, data[0]);
    store->FreeSysInfo(data);
    // Clearing a value that is already gone succeeds as a no-op.
    EXPECT_EQ(S_OK, store->SetSysInfo("NEWPC", 4, 4, nullptr, 0)); // nothing there, nothing to do

    // A null pointer with a size stores SQL NULL, which reads as no value.
    ASSERT_EQ(S_OK, store->SetSysInfo("NEWPC", 4, 5, nullptr, 5));
    // The row written with a null pointer and size 5 reads as no value.
    EXPECT_EQ(S_FALSE, store->GetSysInfo("NEWPC", 4, 5, &data, &size));
    store->FreeSysInfo(data);
    EXPECT_EQ(E_INVALIDARG, store->FreeSysInfo(nullptr));
}

// None of these refused calls may create the computer or a sysinfo row, which the empty name list
// and the count of 0 below confirm.
TEST_F(Store, SysInfoArgumentsAreChecked)
{
    const BYTE value[] = "v";
    struct Case {
        const char* what;
        const char* name;
        long size;
        HRESULT result;
    } cases[] = {
        {"null name", nullptr, 2, E_INVALIDARG},
        {"empty name", "", 2, E_INVALIDARG},
        {"tab in name", "P\tC", 2, E_INVALIDARG},
        {"negative size", "PC", -1, E_INVALIDARG},
        {"16 characters, new", "ABCDEFGHIJKLMNOP", 2, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, store->SetSysInfo(c.name, 1, 1, value, c.size));
    }
    EXPECT_TRUE(ComputerNames().empty());
    EXPECT_EQ((std::vector<std::string>{"0"}), Query(DatabasePath(), "SELECT count(*) FROM cl_sysinfo"));
    // data starts as a non-null value, so refusing the empty name does not depend on the
    // out-pointer being null.
    BYTE* data = reinterpret_cast<BYTE*>(1);
    long size = 0;
    EXPECT_EQ(E_INVALIDARG, store->GetSysInfo("PC", 1, 1, nullptr, &size));
    EXPECT_EQ(E_INVALIDARG, store->GetSysInfo("", 1, 1, &data, &size));
}

// The map goes from computer name to (sysinfo_id to value). Its buffer is released through
// FreeComputerList.
TEST_F(Store, SysInfoMapIsKeyedByRowIds)
{
    const BYTE first[] = "alpha";
    const BYTE second[] = "beta";
    ASSERT_EQ(S_OK, store->SetSysInfo("PC1", 4, 1, first, sizeof first));
    ASSERT_EQ(S_OK, store->SetSysInfo("PC1", 4, 2, second, sizeof second));
    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_EQ(S_OK, store->GetSysInfoMap("PC1", &buffer, &size));
    SysInfoMap map;
    ASSERT_EQ(S_OK, UnpackSysInfoMap(map, buffer, size));
    store->FreeComputerList(buffer);
    // The row ids come from the file, ordered by id, so ids 1 and 2 pair with "alpha" and "beta".
    const std::vector<std::string> ids = Query(DatabasePath(), "SELECT sysinfo_id FROM cl_sysinfo ORDER BY id");
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ((SysInfoMap{{"PC1", {{std::stoul(ids[0]), "alpha"}, {std::stoul(ids[1]), "beta"}}}}), map);

    // An unknown computer yields one entry with an empty inner map. The empty name below yields no
    // entry at all.
    ASSERT_EQ(S_OK, store->GetSysInfoMap("NOPC", &buffer, &size));
    ASSERT_EQ(S_OK, UnpackSysInfoMap(map, buffer, size));
    store->FreeComputerList(buffer);
    EXPECT_EQ((SysInfoMap{{"NOPC", {}}}), map);

    ASSERT_EQ(S_OK, store->GetSysInfoMap("", &buffer, &size));
    ASSERT_EQ(S_OK, UnpackSysInfoMap(map, buffer, size));
    store->FreeComputerList(buffer);
    EXPECT_TRUE(map.empty());
}

// --- pending operations -------------------------------------------------------------

TEST_F(Store, AddedOperationGetsItsKeyAndStatusPending)
{
    // status 8 is given but ignored: the store writes status 1 into both the row and the caller's
    // struct, and puts the new key into op.op_id.
    PendingOperation op{};
    op.app_id = 10;
    op.id = 3;
    op.status = 8;
    op.result = 7;
    char description[] = "Launch calc.exe";
    op.description = description;
    op.description_size = sizeof description;
    BYTE data[] = "C:\\calc.exe";
    op.data = data;
    op.data_size = sizeof data;
    char remarks[] = "by hand";
    op.remarks = remarks;
    op.remarks_size = sizeof remarks;
    long opId = 0;
    ASSERT_EQ(S_OK, store->AddPendingOperation("NEWPC", &op, 0, &opId));
    EXPECT_EQ(1, op.status);
    EXPECT_EQ(opId, op.op_id);
    EXPECT_EQ((std::vector<std::string>{std::to_string(opId) + "|10|3|1|7|Launch calc.exe|by hand"}),
              Query(DatabasePath(),
                    "SELECT p.op_id,app_id,id,status,result,description,remarks FROM cl_pendingops p JOIN "
                    "cl_computers c ON c.cpu_id=p.cpu_id WHERE c.cpu_name='NEWPC'"));

    PendingOperation* read = nullptr;
    FILETIME before;
    GetSystemTimeAsFileTime(&before);
    // The computer name is not used here; the record is found by opId alone. The record handed out
    // carries op_id 0, not its key.
    ASSERT_EQ(S_OK, store->GetPendingOperation("ignored", opId, &read));
    EXPECT_EQ(0, read->op_id);
    EXPECT_EQ(1, read->status);
    EXPECT_STREQ("Launch calc.exe", read->description);
    EXPECT_EQ(static_cast<long>(sizeof description), read->description_size);
    ASSERT_EQ(static_cast<long>(sizeof data), read->data_size);
    EXPECT_EQ(0, std::memcmp(read->data, data, sizeof data));
    EXPECT_STREQ("by hand", read->remarks);
    // Stored as UTC to the second, just now.
    const ULONGLONG stored = (static_cast<ULONGLONG>(read->last_update.dwHighDateTime) << 32) |
        read->last_update.dwLowDateTime;
    // FILETIMEs count 100 ns ticks, so 600000000 is 60 s. Because the stored time is truncated to
    // the second when the operation is added, it is at most the time taken just after, and it must
    // lie within the 60 s before that time.
    const ULONGLONG now = (static_cast<ULONGLONG>(before.dwHighDateTime) << 32) | before.dwLowDateTime;
    EXPECT_LE(stored, now);
    EXPECT_GT(stored + 600000000ULL, now);
    EXPECT_EQ(S_OK, store->FreePendingOperation(read));
    EXPECT_EQ(E_INVALIDARG, store->FreePendingOperation(nullptr));
}

// Texts are read only up to their counted sizes. A description of size 2 out of "abcd" stores
// "ab", and remarks of size 0 store '' without the text being read.
TEST_F(Store, OperationPartsAreReadNoFurtherThanTheirCountedSizes)
{
    PendingOperation op{};
    char description[] = {'a', 'b', 'c', 'd'}; // no NUL within its size
    op.description = description;
    op.description_size = 2;
    char remarks[] = "unused";
    op.remarks = remarks;
    op.remarks_size = 0;
    long opId = 0;
    ASSERT_EQ(S_OK, store->AddPendingOperation("PC", &op, 0, &opId));
    EXPECT_EQ((std::vector<std::string>{"ab|"}),
              Query(DatabasePath(), "SELECT description,remarks FROM cl_pendingops"));

    // Each case must be refused with E_INVALIDARG and add no row; the count of 1 below is the
    // first operation alone. With "oversized data" the size itself must be refused, since reading
    // it would run far past the four bytes given.
    struct Case {
        const char* what;
        long descriptionSize;
        long dataSize;
        bool nullData;
    } cases[] = {
        {"negative description size", -1, 0, true},
        {"negative data size", 0, -5, true},
        {"data size without data", 0, 4, true},
        {"oversized data", 0, 0x7FFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PendingOperation bad{};
        bad.description = description;
        bad.description_size = c.descriptionSize;
        bad.data = c.nullData ? nullptr : reinterpret_cast<BYTE*>(description);
        bad.data_size = c.dataSize;
        EXPECT_EQ(E_INVALIDARG, store->AddPendingOperation("PC", &bad, 0, &opId));
    }
    EXPECT_EQ((std::vector<std::string>{"1"}), Query(DatabasePath(), "SELECT count(*) FROM cl_pendingops"));
}

// CountingEnvironment counts submitted runs. Priority 0 queues nothing and priority 1 submits one
// run. The global environment is reset at the end so later tests do not see it.
TEST_F(Store, PriorityQueuesOneRunPerOperation)
{
    CountingEnvironment environment;
    SetExecutionEnvironment(&environment);
    PendingOperation op{};
    long opId = 0;
    ASSERT_EQ(S_OK, store->AddPendingOperation("PC", &op, 0, &opId));
    EXPECT_EQ(0, environment.submitted);
    ASSERT_EQ(S_OK, store->AddPendingOperation("PC", &op, 1, &opId));
    EXPECT_EQ(1, environment.submitted);
    // The run answered E_NOTIMPL: nothing was written back.
    EXPECT_EQ((std::vector<std::string>{"1|0|"}),
              Query(DatabasePath(),
                    ("SELECT status,result,remarks FROM cl_pendingops WHERE op_id=" + std::to_string(opId)).c_str()));
    SetExecutionEnvironment(nullptr);
}

// Four operations get statuses 1, 2, 4 and 8 with result E_FAIL. Only the first update has null
// remarks.
TEST_F(Store, OperationsAreUpdatedAndDeleted)
{
    PendingOperation op{};
    long ids[4] = {};
    for (long& id : ids) {
        ASSERT_EQ(S_OK, store->AddPendingOperation("PC", &op, 0, &id));
    }
    const long statuses[4] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(S_OK, store->UpdatePendingOperation("x", ids[i], statuses[i], E_FAIL, i == 0 ? nullptr : "r"));
    }
    // An unknown op id fails with E_FAIL instead of updating nothing quietly.
    EXPECT_EQ(E_FAIL, store->UpdatePendingOperation("x", 999, 1, S_OK, nullptr));
    // E_FAIL is 0x80004005, stored as the signed 32-bit integer -2147467259. Null remarks are
    // stored as the empty text, not NULL, which would show as "<null>".
    EXPECT_EQ((std::vector<std::string>{"1|-2147467259|"}),
              Query(DatabasePath(),
                    ("SELECT status,result,remarks FROM cl_pendingops WHERE op_id=" + std::to_string(ids[0])).c_str()));

    // Status 12 (4+8) removes the operations with statuses 4 and 8 and leaves 1 and 2. A second
    // try matches nothing and gives E_FAIL, and an unknown computer gives E_INVALIDARG.
    EXPECT_EQ(S_OK, store->DeletePendingOperations("pc", 12));
    EXPECT_EQ(E_FAIL, store->DeletePendingOperations("PC", 12));
    EXPECT_EQ(E_INVALIDARG, store->DeletePendingOperations("NOPC", 15));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}),
              Query(DatabasePath(), "SELECT status FROM cl_pendingops ORDER BY op_id"));

    EXPECT_EQ(S_OK, store->DeletePendingOperation("x", ids[0]));
    EXPECT_EQ(E_FAIL, store->DeletePendingOperation("x", ids[0]));
    // read starts as a non-null value, so the null afterwards shows the failed call cleared it.
    PendingOperation* read = reinterpret_cast<PendingOperation*>(1);
    EXPECT_EQ(E_FAIL, store->GetPendingOperation("x", ids[0], &read));
    EXPECT_EQ(nullptr, read) << "a failed read hands out no record";
}

TEST_F(Store, OperationListPacksEveryOperationOfTheComputer)
{
    BYTE* buffer = nullptr;
    long size = 0;
    // The list of a computer that does not exist is refused; a known computer with no operations
    // gets a 4-byte list.
    EXPECT_EQ(E_INVALIDARG, store->GetPendingOperationList("PC", 0, &buffer, &size));
    ASSERT_EQ(S_OK, store->AddComputer("PC"));
    ASSERT_EQ(S_OK, store->GetPendingOperationList("PC", 0, &buffer, &size));
    EXPECT_EQ(4, size);
    std::vector<PendingOperation> ops;
    EXPECT_EQ(S_OK, UnpackPendingOperationList(ops, buffer, size));
    EXPECT_TRUE(ops.empty());
    store->FreePendingOperationList(buffer);

    PendingOperation op{};
    op.app_id = 10;
    char description[] = "ab";
    op.description = description;
    op.description_size = 3;
    BYTE data[] = {1, 2};
    op.data = data;
    op.data_size = 2;
    long opId = 0;
    ASSERT_EQ(S_OK, store->AddPendingOperation("PC", &op, 0, &opId));
    ASSERT_EQ(S_OK, store->AddPendingOperation("OTHER", &op, 0, &opId));
    // Looked up by "pc" without case; the operation added for OTHER must not appear.
    ASSERT_EQ(S_OK, store->GetPendingOperationList("pc", 123, &buffer, &size));
    // Empty remarks are stored as the empty text and come back as none.
    EXPECT_EQ(4 + 60 + 3 + 1 + 0 + 1 + 2, size);
    ASSERT_EQ(S_OK, UnpackPendingOperationList(ops, buffer, size));
    EXPECT_EQ(S_OK, store->FreePendingOperationList(buffer));
    ASSERT_EQ(1u, ops.size());
    EXPECT_EQ(10, ops[0].app_id);
    EXPECT_STREQ("ab", ops[0].description);
    EXPECT_EQ(nullptr, ops[0].remarks);
    EXPECT_NE(0u, ops[0].last_update.dwHighDateTime);
    // Frees the copies that unpacking allocated for each operation.
    ClearPendingOperationList(ops);
    EXPECT_EQ(E_INVALIDARG, store->FreePendingOperationList(nullptr));
}

// --- schedules ----------------------------------------------------------------------

TEST_F(Store, SchedulesComeBackAsTheyWereStored)
{
    DowntimeSchedule schedule{};
    schedule.status = 1;
    schedule.start_date = LocalTime(2026, 3, 2, 0, 0, 0);
    schedule.expire_date = FILETIME{};
    schedule.disable_time = LocalTime(1899, 12, 30, 12, 30, 15);
    schedule.enable_time = LocalTime(1899, 12, 30, 18, 0, 0);
    schedule.recurrence = 2;
    schedule.recurrence_info = 65;
    char remarks[] = "Backups";
    schedule.remarks = remarks;
    schedule.remarks_size = sizeof remarks;
    long downId = 0;
    // The new key is written back into the caller's schedule.
    ASSERT_EQ(S_OK, store->AddDowntimeSchedule("NEWPC", &schedule, &downId));
    EXPECT_EQ(downId, schedule.down_id);

    // The empty end date is kept as the text of 1 January 1601.
    std::string zeroText;
    // A zero FILETIME becomes the stored text of 1 January 1601, and that text is what lands in
    // expire_date.
    ASSERT_TRUE(FileTimeToStoredText(FILETIME{}, zeroText));
    EXPECT_EQ((std::vector<std::string>{zeroText}), Query(DatabasePath(), "SELECT expire_date FROM cl_downtime"));

    DowntimeSchedule* read = nullptr;
    ASSERT_EQ(S_OK, store->GetDowntimeSchedule("x", downId, &read));
    EXPECT_EQ(downId, read->down_id);
    EXPECT_EQ(1, read->status);
    EXPECT_TRUE(SameTime(schedule.start_date, read->start_date));
    EXPECT_TRUE(SameTime(FILETIME{}, read->expire_date));
    EXPECT_TRUE(SameTime(schedule.disable_time, read->disable_time));
    EXPECT_TRUE(SameTime(schedule.enable_time, read->enable_time));
    EXPECT_EQ(2, read->recurrence);
    EXPECT_EQ(65, read->recurrence_info);
    EXPECT_STREQ("Backups", read->remarks);
    // 8 is the counted size: "Backups" is 7 characters plus its NUL.
    EXPECT_EQ(8, read->remarks_size);
    EXPECT_EQ(S_OK, store->FreeDowntimeSchedule(read));

    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_EQ(S_OK, store->GetDowntimeScheduleList("newpc", &buffer, &size));
    std::vector<DowntimeSchedule> schedules;
    ASSERT_EQ(S_OK, UnpackDowntimeScheduleList(schedules, buffer, size));
    EXPECT_EQ(S_OK, store->FreeDowntimeScheduleList(buffer));
    ASSERT_EQ(1u, schedules.size());
    EXPECT_EQ(downId, schedules[0].down_id);
    EXPECT_TRUE(SameTime(schedule.disable_time, schedules[0].disable_time));
    EXPECT_TRUE(SameTime(FILETIME{}, schedules[0].expire_date));
    ClearDowntimeScheduleList(schedules);
}

// As the cases show, a time at midnight is written as a date alone, a time on 30 December 1899 as
// a time of day alone, and anything else as both. Each text must parse back to the same FILETIME.
TEST(StoredTimes, ScheduleTimesAreTextsOfTheUsersLocale)
{
    // The test's environment pins the process to the C locale, which Wine maps to
    // English (United States).
    ASSERT_EQ(0x0409u, GetUserDefaultLCID());
    struct Case {
        FILETIME time;
        const char* text;
    } cases[] = {
        {LocalTime(2026, 3, 2, 0, 0, 0), "3/2/2026"},
        {LocalTime(1899, 12, 30, 12, 30, 15), "12:30:15 PM"},
        {LocalTime(2026, 3, 2, 18, 5, 0), "3/2/2026 6:05:00 PM"},
        {FILETIME{}, "1/1/1601"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        ASSERT_TRUE(FileTimeToStoredText(c.time, text));
        EXPECT_EQ(c.text, text);
        // back starts non-zero so the round trip proves parsing wrote it.
        FILETIME back{1, 1};
        ASSERT_TRUE(StoredTextToFileTime(text.c_str(), back));
        EXPECT_TRUE(SameTime(c.time, back));
    }
    std::string text;
    // A year this far out cannot be formatted, and the conversion reports failure.
    EXPECT_FALSE(FileTimeToStoredText(LocalTime(30000, 1, 1, 0, 0, 0), text));
    FILETIME back{1, 1};
    // A failed parse sets back to the zero FILETIME instead of leaving {1, 1}.
    EXPECT_FALSE(StoredTextToFileTime("not a date", back));
    EXPECT_TRUE(SameTime(FILETIME{}, back));
}

TEST_F(Store, EmptyEndDateTextReadsAsNoEnd)
{
    DowntimeSchedule schedule{};
    schedule.expire_date = LocalTime(2027, 1, 31, 0, 0, 0);
    long downId = 0;
    ASSERT_EQ(S_OK, store->AddDowntimeSchedule("PC", &schedule, &downId));
    // The raw connection overwrites the stored end date with ''. Query returns no rows for an
    // UPDATE.
    Query(DatabasePath(), "UPDATE cl_downtime SET expire_date=''");
    DowntimeSchedule* read = nullptr;
    ASSERT_EQ(S_OK, store->GetDowntimeSchedule("PC", downId, &read));
    EXPECT_TRUE(SameTime(FILETIME{}, read->expire_date));
    // Remarks were never given, so they were stored as ''; that text reads back as no remarks
    // (null).
    EXPECT_EQ(nullptr, read->remarks);
    store->FreeDowntimeSchedule(read);
    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_EQ(S_OK, store->GetDowntimeScheduleList("PC", &buffer, &size));
    std::vector<DowntimeSchedule> schedules;
    ASSERT_EQ(S_OK, UnpackDowntimeScheduleList(schedules, buffer, size));
    store->FreeDowntimeScheduleList(buffer);
    ASSERT_EQ(1u, schedules.size());
    EXPECT_TRUE(SameTime(FILETIME{}, schedules[0].expire_date));
}

TEST_F(Store, SchedulesAreDeletedOneOrAll)
{
    DowntimeSchedule schedule{};
    long first = 0;
    long second = 0;
    ASSERT_EQ(S_OK, store->AddDowntimeSchedule("PC", &schedule, &first));
    ASSERT_EQ(S_OK, store->AddDowntimeSchedule("PC", &schedule, &second));
    // A schedule is deleted by id; the name argument is not used for the lookup, and a second
    // delete fails.
    EXPECT_EQ(S_OK, store->DeleteDowntimeSchedule("x", first));
    EXPECT_EQ(E_FAIL, store->DeleteDowntimeSchedule("x", first));
    // Deleting all of a computer's schedules matches the name without case. It fails once nothing
    // is left, and it also fails for an unknown computer.
    EXPECT_EQ(S_OK, store->DeleteDowntimeSchedules("pc"));
    EXPECT_EQ(E_FAIL, store->DeleteDowntimeSchedules("PC"));
    EXPECT_EQ(E_FAIL, store->DeleteDowntimeSchedules("NOPC"));
    DowntimeSchedule* read = reinterpret_cast<DowntimeSchedule*>(1);
    EXPECT_EQ(E_FAIL, store->GetDowntimeSchedule("PC", second, &read));
    EXPECT_EQ(nullptr, read);
    BYTE* buffer = nullptr;
    long size = 0;
    // An unknown computer's list is refused. Freeing a null list succeeds, while freeing a null
    // single schedule is refused.
    EXPECT_EQ(E_INVALIDARG, store->GetDowntimeScheduleList("NOPC", &buffer, &size));
    EXPECT_EQ(S_OK, store->FreeDowntimeScheduleList(nullptr));
    EXPECT_EQ(E_INVALIDARG, store->FreeDowntimeSchedule(nullptr));
    // A 16-character name is refused, as is a negative remarks size.
    EXPECT_EQ(E_INVALIDARG, store->AddDowntimeSchedule("ABCDEFGHIJKLMNOP", &schedule, &first));
    schedule.remarks_size = -1;
    EXPECT_EQ(E_INVALIDARG, store->AddDowntimeSchedule("PC", &schedule, &first));
}

// Remarks with a size of 0 are no remarks, even when the pointer is set: the text is
// not read at all. Here it runs into a page that cannot be read, without a NUL.
TEST_F(Store, ScheduleRemarksOfSizeZeroAreNotRead)
{
    // Two pages are set up: the first is filled with 'x' and has no NUL, and the second cannot be
    // read. The remarks start 8 bytes before the boundary, so any read past 8 bytes faults.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    std::memset(pages, 'x', page);

    DowntimeSchedule schedule{};
    schedule.remarks = reinterpret_cast<char*>(pages + page - 8);
    schedule.remarks_size = 0;
    long downId = 0;
    // Size 0 stores '' without touching the pointer.
    EXPECT_EQ(S_OK, store->AddDowntimeSchedule("PC", &schedule, &downId));
    EXPECT_EQ((std::vector<std::string>{""}), Query(DatabasePath(), "SELECT remarks FROM cl_downtime"));

    // A counted size stops the read at its end, before the unreadable page.
    schedule.remarks_size = 8;
    // Size 8 reads exactly the 8 'x' bytes up to the unreadable page.
    EXPECT_EQ(S_OK, store->AddDowntimeSchedule("PC", &schedule, &downId));
    EXPECT_EQ((std::vector<std::string>{"xxxxxxxx"}),
              Query(DatabasePath(), "SELECT remarks FROM cl_downtime WHERE remarks<>''"));
    // MEM_RELEASE needs size 0 and frees the whole two-page block.
    VirtualFree(pages, 0, MEM_RELEASE);
}

// --- a database that another connection holds -------------------------------------

TEST_F(Store, WritesToALockedDatabaseFailAfterTheBusyTimeout)
{
    // BEGIN IMMEDIATE on a second connection takes SQLite's RESERVED lock. Other writers then wait
    // out the busy timeout and fail, while readers can still read.
    ASSERT_EQ(S_OK, store->AddComputer("PC1"));
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(DatabasePath().c_str(), &other));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));

    // The two blocked writes report the failure with different codes: E_FAIL for the add and
    // E_UNEXPECTED for the delete.
    EXPECT_EQ(E_FAIL, store->AddComputer("PC2"));
    EXPECT_EQ(E_UNEXPECTED, store->DeleteComputer("PC1"));
    // Reads still work while the other connection only reserves the file.
    EXPECT_EQ((std::vector<std::string>{"PC1"}), ComputerNames());

    // Once the lock is released, the same writes succeed, so a timed-out write leaves the store
    // usable.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(S_OK, store->AddComputer("PC2"));
    EXPECT_EQ(S_OK, store->DeleteComputer("PC1"));
}

} // namespace

namespace {

// --- several threads at once ----------------------------------------------------------

struct ThreadWork {
    // All threads share one store. Each thread writes only its own ThreadWork, so failures needs
    // no lock and is read only after the threads have ended.
    IComputerList* store;
    int index;
    int failures = 0;
};

// Runs 40 rounds. Each round stores "PC<index>/<id>" with its NUL, reads it back and compares,
// then adds an operation and updates it to status 4 with remarks "done".
DWORD WINAPI WriteAndRead(LPVOID context)
{
    auto* work = static_cast<ThreadWork*>(context);
    const std::string name = "PC" + std::to_string(work->index);
    for (long id = 1; id <= 40; ++id) {
        const std::string value = name + "/" + std::to_string(id);
        if (work->store->SetSysInfo(name.c_str(), 4, id, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<long>(value.size() + 1)) != S_OK) {
            ++work->failures;
        }
        BYTE* data = nullptr;
        long size = 0;
        // If the read fails, || stops before the comparison, so a null data is never compared.
        if (work->store->GetSysInfo(name.c_str(), 4, id, &data, &size) != S_OK ||
            value != reinterpret_cast<const char*>(data)) {
            ++work->failures;
        }
        work->store->FreeSysInfo(data);
        PendingOperation op{};
        long opId = 0;
        if (work->store->AddPendingOperation(name.c_str(), &op, 0, &opId) != S_OK ||
            work->store->UpdatePendingOperation(name.c_str(), opId, 4, S_OK, "done") != S_OK) {
            ++work->failures;
        }
    }
    return 0;
}

// Four threads use one store object at once. Each works on a computer of its own, so every failure
// counted means a call was hurt by sharing the store.
TEST_F(Store, ThreadsShareTheStoreStatementByStatement)
{
    constexpr int kThreads = 4;
    ThreadWork work[kThreads];
    // owned closes the thread handles; threads holds the raw handles WaitForMultipleObjects needs
    // in one array.
    handles::KernelHandle owned[kThreads];
    HANDLE threads[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        work[i].store = store;
        work[i].index = i;
        owned[i].reset(CreateThread(nullptr, 0, WriteAndRead, &work[i], 0, nullptr));
        ASSERT_TRUE(owned[i]);
        threads[i] = owned[i].get();
    }
    // Waits for all four threads, for at most 120 seconds.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(kThreads, threads, TRUE, 120000));
    for (int i = 0; i < kThreads; ++i) {
        owned[i].reset();
        EXPECT_EQ(0, work[i].failures) << "thread " << i;
    }
    EXPECT_EQ(4u, ComputerNames().size());
    // 160 operations are 4 threads times 40 rounds. Their statuses summing to 160 shows every add
    // was followed by its update to status 4.
    EXPECT_EQ((std::vector<std::string>{"160|160"}),
              Query(DatabasePath(), "SELECT count(*),sum(status=4) FROM cl_pendingops"));
}

} // namespace
