// The store over a database file that is damaged where its rows lie: a list is
// either whole or refused, never a part of it passed off as the whole.
#include "complist/ComputerList.h"
#include "complist/FlatLists.h"
#include "handles/WinHandles.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char kDatabaseName[] = "damaged.db";
// Size of each page the damage loop overwrites; the test asserts that the file length is a
// multiple of it, so every damaged span is exactly one page.
constexpr long kPageSize = 4096;
// Row count of every list; a list the store accepts must count exactly this many records.
constexpr long kRows = 400;

using Bytes = std::vector<BYTE>;

bool Run(sqlite3* db, const std::string& sql)
{
    // True only on SQLITE_OK; SQLite's error message is discarded.
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Returns an empty buffer when the file cannot be opened; the size from GetFileSize is trimmed to
// what ReadFile reports, so a short read gives a shorter buffer rather than trailing zeros.
Bytes ReadWholeFile(const std::string& path)
{
    Bytes bytes;
    const handles::FileHandle file(
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        return bytes;
    }
    bytes.resize(GetFileSize(file.get(), nullptr));
    DWORD read = 0;
    ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes)
{
    // CREATE_ALWAYS replaces the whole file, so each damaged copy fully overwrites the one before
    // it.
    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) {
        return false;
    }
    DWORD written = 0;
    // Succeeds only when WriteFile reports success and every byte was written.
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
}

// One list operation of the store, and the number of records in a buffer it gave.
struct ListCase {
    const char* what;
    // Fetches the list from the store into a new buffer and size.
    std::function<HRESULT(IComputerList2&, BYTE**, long*)> get;
    // Turns an accepted buffer back into a record count, or into kNoEntry when the computer is
    // missing.
    std::function<long(const BYTE*, long)> count;
};

// A system-information map read as a failed query reads: without the computer.
constexpr long kNoEntry = -1;

// Reads the count from the buffer's first long; the size argument is not used, so the buffer must
// hold at least sizeof(long) bytes.
long CountedRecords(const BYTE* buffer, long)
{
    long count = 0;
    std::memcpy(&count, buffer, sizeof count);
    return count;
}

const ListCase kLists[] = {
    {"computers", [](IComputerList2& store, BYTE** buffer, long* size) { return store.GetComputerList(buffer, size); },
     [](const BYTE* buffer, long size) {
         std::vector<std::string> names;
         UnpackComputerNameList(names, buffer, size);
         // The count is the number of names that unpack from the buffer.
         return static_cast<long>(names.size());
     }},
    {"schema items",
     [](IComputerList2& store, BYTE** buffer, long* size) { return store.GetSchemaItemList(buffer, size); },
     [](const BYTE*, long size) { return size / kSchemaItemBytes; }},
    {"operations",
     [](IComputerList2& store, BYTE** buffer, long* size) {
         return store.GetPendingOperationList("PC1", 0, buffer, size);
     },
     CountedRecords},
    {"schedules",
     [](IComputerList2& store, BYTE** buffer, long* size) {
         return store.GetDowntimeScheduleList("PC1", buffer, size);
     },
     CountedRecords},
    {"system information",
     [](IComputerList2& store, BYTE** buffer, long* size) { return store.GetSysInfoMap("PC1", buffer, size); },
     [](const BYTE* buffer, long size) {
         SysInfoMap map;
         UnpackSysInfoMap(map, buffer, size);
         const auto entry = map.find("PC1");
         // A map without PC1 gives kNoEntry, and the test counts it as refused rather than as a
         // short list.
         return entry == map.end() ? kNoEntry : static_cast<long>(entry->second.size());
     }},
};

// A database whose every list holds kRows rows and spans many pages: computers, schema
// items (the store's own "Last Checkin" among them), and the operations and schedules
// and system-information values of computer PC1.
std::string MakeDatabase(const vos_test::TempFolder& folder)
{
    vos_test::DataFolderHost host(folder.path() + "\\");
    IComputerList* store = nullptr;
    if (FAILED(CreateComputerList(&store, &host))) {
        return {};
    }
    // The store opens the file and so lays out its tables; the rows are then written through a
    // plain SQLite connection.
    const HRESULT opened = store->Open(kDatabaseName);
    // The store is destroyed before that connection opens, so no store connection is left holding
    // the file.
    DestroyComputerList(store);
    if (opened != S_OK) {
        return {};
    }
    const std::string path = folder.file(kDatabaseName);
    sqlite3* db = nullptr;
    // All inserts run in one transaction; the loop stops at the first failed statement.
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && Run(db, "BEGIN");
    // Each row carries this 100-character text, so every list runs over many pages.
    const std::string text(100, 't');
    for (long i = 0; ok && i < kRows; ++i) {
        const std::string n = std::to_string(i);
        // Computers are inserted in order PC0, PC1, and so on, so PC1 gets id 2 in an empty table;
        // that is the cpu_id the other rows use.
        ok = Run(db, "INSERT INTO cl_computers VALUES(NULL,'PC" + n + "')") &&
            Run(db,
                "INSERT INTO cl_pendingops (cpu_id,app_id,id,status,result,description,last_update,remarks) "
                "VALUES(2,1,1,1,0,'" +
                    text + "','2010-01-05 15:30:36','" + text + "')") &&
            Run(db,
                "INSERT INTO cl_downtime (cpu_id,status,start_date,disable_time,enable_time,recurrence,"
                "remarks) VALUES(2,1,'2010-01-05 15:30:36','2010-01-05 15:30:36','2010-01-05 15:30:36',1,'" +
                    text + "')") &&
            Run(db, "INSERT INTO cl_sysinfo VALUES(NULL,2,1," + n + ",'" + text + "')") &&
            (i == 0 || Run(db, "INSERT INTO cl_schema VALUES(NULL,1,1," + n + ",0,'item " + n + "','" + text + "')"));
    }
    // COMMIT runs only after every insert succeeded; otherwise closing the connection drops the
    // open transaction and the function returns an empty path.
    ok = ok && Run(db, "COMMIT");
    sqlite3_close(db);
    return ok ? path : std::string();
}

TEST(StoreDamagedFile, ListsAreWholeOrRefused)
{
    vos_test::TempFolder folder("complistdamage");
    const std::string path = MakeDatabase(folder);
    ASSERT_FALSE(path.empty());
    const Bytes original = ReadWholeFile(path);
    ASSERT_EQ(0u, original.size() % kPageSize);
    const long pages = static_cast<long>(original.size() / kPageSize);
    // More than 20 pages means the rows are spread widely enough for single-page damage to hit
    // some of them.
    ASSERT_GT(pages, 20);

    for (const ListCase& list : kLists) {
        SCOPED_TRACE(list.what);
        long refused = 0;
        // Page 1 holds the schema: damaged, nothing opens.
        for (long page = 2; page <= pages; ++page) {
            // Each page is damaged on a fresh copy of the original, so exactly one page differs
            // per round; for example, page 3 covers bytes 8192 to 12287.
            Bytes damaged = original;
            for (long i = 0; i < kPageSize; ++i) {
                damaged[static_cast<size_t>((page - 1) * kPageSize + i)] = static_cast<BYTE>(0xA5 ^ i);
            }
            ASSERT_TRUE(WriteWholeFile(path, damaged));
            // A new host and store each round make the store read the freshly damaged file rather
            // than anything kept from the previous round.
            vos_test::DataFolderHost host(folder.path() + "\\");
            IComputerList2* store = nullptr;
            ASSERT_EQ(S_OK, CreateComputerList2(&store, &host));
            // When Open fails, the round counts neither as whole nor as refused.
            if (store->Open(kDatabaseName) == S_OK) {
                BYTE* buffer = nullptr;
                long size = 0;
                const HRESULT got = list.get(*store, &buffer, &size);
                const long count = got == S_OK ? list.count(buffer, size) : 0;
                // An accepted list with its computer present must be complete, never a truncated
                // part.
                if (got == S_OK && count != kNoEntry) {
                    EXPECT_EQ(kRows, count) << "page " << page;
                    FreeFlatListBuffer(buffer);
                } else if (got == S_OK) {
                    FreeFlatListBuffer(buffer);
                    ++refused;
                } else {
                    // A refusal must be a failure HRESULT and must leave no buffer behind.
                    EXPECT_GT(0, got) << "page " << page;
                    EXPECT_EQ(nullptr, buffer) << "page " << page;
                    ++refused;
                }
            }
            // The store is destroyed whether or not Open succeeded.
            DestroyComputerList2(store);
        }
        // The damage did reach this list's rows.
        EXPECT_GT(refused, 0);
    }
}

} // namespace
