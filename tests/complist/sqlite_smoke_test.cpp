// The store's SQLite builds into the program and writes a real file under Wine.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <string>

namespace {

// GetTempPathA returns the folder with a trailing backslash, so the name can be appended directly.
std::string TempFilePath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

} // namespace

TEST(SqliteSmoke, IsThePinnedThreadSafeVersion)
{
    // sqlite3_threadsafe returning 1 means the library was built in serialized mode.
    EXPECT_STREQ("3.50.4", sqlite3_libversion());
    EXPECT_EQ(1, sqlite3_threadsafe());
}

TEST(SqliteSmoke, RowWrittenToAFileIsReadBackAfterReopening)
{
    const std::string path = TempFilePath("vos_sqlite_smoke.db");
    // A file left by an earlier run is removed so that CREATE TABLE starts on a new database.
    DeleteFileA(path.c_str());

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    ASSERT_EQ(
        SQLITE_OK,
        sqlite3_exec(db, "CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('PC-01');", nullptr, nullptr, nullptr));
    // The connection is closed before reopening, so the row that is read back must have come from
    // the file itself.
    sqlite3_close(db);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));

    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT name FROM t", -1, &stmt, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
    EXPECT_STREQ("PC-01", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // The table must hold exactly one row.
    EXPECT_EQ(SQLITE_DONE, sqlite3_step(stmt));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}
