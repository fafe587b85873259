// The SQLite access layer: binding by position with copies, typed column reads,
// error records, and connections that fail to open.
#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Connection.h"
#include "complist/Sqlite3Recordset.h"
#include "handles/WinHandles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

class SqliteLayer : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own database file in a temporary folder; the four columns of t have
        // no declared type, so every bound value keeps the storage class it was bound with.
        ASSERT_TRUE(connection.Open(folder.file("layer.db").c_str()));
        ASSERT_TRUE(connection.Execute("create table t (a, b, c, d)"));
    }

    // The single row of "SELECT a,b,c,d FROM t" after inserting one with the given binds.
    template <typename Bind> void InsertRow(Bind bind)
    {
        // The command is prepared without a lock (nullptr). The caller's binds run between Prepare
        // and Execute, and a change count of 1 confirms that exactly one row went in.
        CSqlite3Command command(connection);
        ASSERT_TRUE(command.Prepare("INSERT INTO t VALUES(?,?,?,?)", nullptr));
        bind(command);
        ASSERT_TRUE(command.Execute());
        EXPECT_EQ(1, command.GetChanges());
    }

    vos_test::TempFolder folder{"sqlitelayer"};
    CSqlite3Connection connection;
};

TEST_F(SqliteLayer, BinderIndexesOutsideTheTwentyFiveSlotsAreRefused)
{
    CSqlite3Command command(connection);
    ASSERT_TRUE(command.Prepare("SELECT ?1,?2,?3,?4", nullptr));
    // Binder slots run from 0 to 24, so 25 and -1 are refused. Slot 3 is the fourth parameter: 42
    // comes back from column 3, and the unbound ?1 and ?3 read as NULL.
    EXPECT_FALSE(command.BindInt(25, 1));
    EXPECT_FALSE(command.BindInt(-1, 1));
    EXPECT_TRUE(command.BindInt(3, 42));
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(command.Execute(&rows));
    ASSERT_FALSE(rows.IsEOF());
    EXPECT_TRUE(rows.IsNull(0));
    EXPECT_TRUE(rows.IsNull(2));
    int value = 0;
    EXPECT_TRUE(rows.GetInt(3, &value));
    EXPECT_EQ(42, value);
}

// The text binders of the layer's CString slots take and give a std::string whole,
// embedded NULs included; the std::string getter stops at the first NUL.
TEST_F(SqliteLayer, CStringBindersCarryTheWholeText)
{
    const std::string withNul("a\0b", 3);
    InsertRow([&](CSqlite3Command& command) {
        std::string text = "plain";
        // "plain" is read back even though text is reassigned after this bind, so the binder keeps
        // its own copy of the string.
        ASSERT_TRUE(command.BindCString(0, text));
        ASSERT_TRUE(command.BindCString(1, withNul));
        // A null pointer with size -2 binds NULL; GetCString then reports success and yields an
        // empty string for column c.
        ASSERT_TRUE(command.BindString(2, nullptr, -2));
        EXPECT_FALSE(command.BindCString(25, text));
        text = "changed";
    });
    CSqlite3Recordset rows(connection);
    // typeof(b) shows that the value with an embedded NUL was stored as text, not as a blob.
    ASSERT_TRUE(rows.Open("SELECT a,b,c,typeof(b) FROM t"));
    std::string a, b, c = "untouched", type;
    EXPECT_TRUE(rows.GetCString(0, &a));
    EXPECT_TRUE(rows.GetCString(1, &b));
    // Reading NULL succeeds and overwrites "untouched" with an empty string.
    EXPECT_TRUE(rows.GetCString(2, &c));
    rows.GetStdString(3, &type);
    EXPECT_EQ("plain", a);
    EXPECT_EQ(withNul, b);
    EXPECT_EQ("", c);
    EXPECT_EQ("text", type);
    std::string cut;
    // The std::string getter keeps only the bytes before the first NUL: "a\0b" gives "a".
    rows.GetStdString(1, &cut);
    EXPECT_EQ("a", cut);
    std::string outside = "untouched";
    // The query has columns 0 to 3, so column 4 is refused and the output string is left as it
    // was.
    EXPECT_FALSE(rows.GetCString(4, &outside));
    EXPECT_EQ("untouched", outside);
}

TEST_F(SqliteLayer, ValuesAreCopiedWhenBound)
{
    InsertRow([](CSqlite3Command& command) {
        char text[8] = "before";
        std::string owned = "kept";
        BYTE blob[3] = {1, 2, 3};
        ASSERT_TRUE(command.BindString(0, text));
        ASSERT_TRUE(command.BindStdString(1, owned));
        ASSERT_TRUE(command.BindBlob(2, blob, 3));
        // A length of 3 binds only the first three bytes of "abcdef", so "abc" is read back.
        ASSERT_TRUE(command.BindString(3, "abcdef", 3));
        // The char buffer, the std::string and the blob all change after binding; the reads below
        // still see the old values, so each bind made a copy.
        std::strcpy(text, "after");
        owned = "changed";
        blob[0] = 9;
    });
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(rows.Open("SELECT a,b,c,d FROM t"));
    std::string a, b, d;
    rows.GetStdString(0, &a);
    rows.GetStdString(1, &b);
    rows.GetStdString(3, &d);
    EXPECT_EQ("before", a);
    EXPECT_EQ("kept", b);
    EXPECT_EQ("abc", d);
    BYTE blob[3] = {};
    // On input, size is the buffer's capacity in bytes.
    long size = 3;
    EXPECT_TRUE(rows.GetBlob(2, blob, &size));
    EXPECT_EQ(1, blob[0]);
}

TEST_F(SqliteLayer, SizesThatDoNotDescribeTheValueAreRefused)
{
    CSqlite3Command command(connection);
    ASSERT_TRUE(command.Prepare("SELECT ?", nullptr));
    // A negative blob size, a text size of -3 and a null text with a positive size are all
    // refused. Size -2 is accepted and binds NULL, even with non-null text.
    EXPECT_FALSE(command.BindBlob(0, "x", -1));
    EXPECT_FALSE(command.BindString(0, "x", -3));
    EXPECT_FALSE(command.BindString(0, nullptr, 4));
    EXPECT_TRUE(command.BindString(0, "x", -2));
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(command.Execute(&rows));
    EXPECT_TRUE(rows.IsNull(0));
}

TEST_F(SqliteLayer, DateTimesBindAsTextWithUnpaddedMilliseconds)
{
    SYSTEMTIME time{};
    time.wYear = 2010;
    time.wMonth = 1;
    time.wDay = 5;
    time.wHour = 15;
    time.wMinute = 30;
    time.wSecond = 36;
    time.wMilliseconds = 7;
    InsertRow([&](CSqlite3Command& command) {
        // With the full structure size, date, time and milliseconds are written, and 7 ms becomes
        // ".7", not ".007". A size of 5 writes only the date. An all-zero SYSTEMTIME binds NULL.
        ASSERT_TRUE(command.BindDateTime(0, time, sizeof time));
        ASSERT_TRUE(command.BindDateTime(1, time, 5));
        ASSERT_TRUE(command.BindDateTime(2, SYSTEMTIME{}, sizeof time));
    });
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(rows.Open("SELECT a,b,c FROM t"));
    std::string a, b;
    rows.GetStdString(0, &a);
    rows.GetStdString(1, &b);
    EXPECT_EQ("2010-01-05 15:30:36.7", a);
    EXPECT_EQ("2010-01-05", b);
    EXPECT_TRUE(rows.IsNull(2));

    SYSTEMTIME read{};
    // Reading the date-only text back gives hour 0.
    ASSERT_TRUE(rows.GetDateTime(1, &read));
    EXPECT_EQ(2010, read.wYear);
    EXPECT_EQ(5, read.wDay);
    EXPECT_EQ(0, read.wHour);
    // A NULL column cannot be read as a date and time.
    EXPECT_FALSE(rows.GetDateTime(2, &read));
}

TEST_F(SqliteLayer, DateTimeTextsReadBack)
{
    CSqlite3Recordset rows(connection);
    // A text without milliseconds reads with 0 ms. A time-only text leaves the date fields at 0.
    ASSERT_TRUE(rows.Open("SELECT '2010-01-05 15:30:36', '15:30:36'"));
    SYSTEMTIME full{};
    ASSERT_TRUE(rows.GetDateTime(0, &full));
    EXPECT_EQ(2010, full.wYear);
    EXPECT_EQ(1, full.wMonth);
    EXPECT_EQ(5, full.wDay);
    EXPECT_EQ(15, full.wHour);
    EXPECT_EQ(30, full.wMinute);
    EXPECT_EQ(36, full.wSecond);
    EXPECT_EQ(0, full.wMilliseconds);
    SYSTEMTIME timeOnly{};
    ASSERT_TRUE(rows.GetDateTime(1, &timeOnly));
    EXPECT_EQ(0, timeOnly.wYear);
    EXPECT_EQ(15, timeOnly.wHour);
    EXPECT_EQ(36, timeOnly.wSecond);
}

TEST_F(SqliteLayer, BlobSizeIsLearnedWithANullBuffer)
{
    InsertRow([](CSqlite3Command& command) { ASSERT_TRUE(command.BindBlob(0, "0123456789", 10)); });
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(rows.Open("SELECT a FROM t"));
    long size = 0;
    // A null buffer makes the call fail, but it still writes the blob's length (10) to size.
    EXPECT_FALSE(rows.GetBlob(0, nullptr, &size));
    EXPECT_EQ(10, size);
    char buffer[10];
    // size now holds 10 and serves as the buffer's capacity.
    EXPECT_TRUE(rows.GetBlob(0, buffer, &size));
    EXPECT_EQ(0, std::memcmp(buffer, "0123456789", 10));
    EXPECT_FALSE(rows.GetBlob(5, buffer, &size));
}

TEST_F(SqliteLayer, EmptyResultLeavesTheRecordsetAtItsEnd)
{
    CSqlite3Command command(connection);
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(command.Prepare("SELECT a FROM t", nullptr));
    // An empty result still counts as a successful execution; the recordset is simply at EOF.
    EXPECT_TRUE(command.Execute(&rows));
    EXPECT_TRUE(rows.IsEOF());
    int value = 5;
    // With no current row the read fails and value keeps its 5.
    EXPECT_FALSE(rows.GetInt(0, &value));
    EXPECT_EQ(5, value);
}

TEST_F(SqliteLayer, FailedStepRecordsTheSpecificCode)
{
    ASSERT_TRUE(connection.Execute("create table u (x unique)"));
    ASSERT_TRUE(connection.Execute("insert into u values (1)"));
    EXPECT_FALSE(connection.Execute("insert into u values (1)"));
    // The recorded code may be an extended SQLite code; the low byte holds the primary code,
    // SQLITE_CONSTRAINT here.
    EXPECT_EQ(SQLITE_CONSTRAINT, connection.GetLastError().GetCode() & 0xFF);
    char source[16];
    connection.GetLastError().GetSource(source, sizeof source);
    EXPECT_STREQ("SQLite3", source);
}

TEST_F(SqliteLayer, ColumnTypesComeFromTheDeclaredTypes)
{
    ASSERT_TRUE(connection.Execute("create table k (i integer, t text, d datetime, f double, b blob)"));
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(rows.Open("SELECT i,t,d,f,b FROM k"));
    // Declared types map to these numbers: integer 1, text 4, datetime 5, double 3, blob 0. Column
    // 9 is outside the result and also gives 0.
    EXPECT_EQ(1, rows.GetColumnType(0));
    EXPECT_EQ(4, rows.GetColumnType(1));
    EXPECT_EQ(5, rows.GetColumnType(2));
    EXPECT_EQ(3, rows.GetColumnType(3));
    EXPECT_EQ(0, rows.GetColumnType(4));
    EXPECT_EQ(0, rows.GetColumnType(9));
    // Name lookup is case-insensitive, so "D" finds column d at index 2. An unknown name gives -1.
    EXPECT_EQ(2, rows.GetColumnIndex("D"));
    EXPECT_EQ(-1, rows.GetColumnIndex("none"));
}

TEST_F(SqliteLayer, CommandHoldsItsLockFromPrepareToClose)
{
    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    {
        CSqlite3Command command(connection);
        // The lock is entered even when preparation fails.
        ASSERT_FALSE(command.Prepare("not sql at all", &lock));
        // Held even after a failed preparation, and by this thread only.
        EXPECT_EQ(1, lock.RecursionCount);
        // Preparing again with the same lock leaves the recursion count at 1, so the earlier entry
        // is not stacked on the new one.
        ASSERT_TRUE(command.Prepare("SELECT 1", &lock));
        EXPECT_EQ(1, lock.RecursionCount);
        command.Close();
        EXPECT_EQ(0, lock.RecursionCount);
        ASSERT_TRUE(command.Prepare("SELECT 1", &lock));
    }
    // Destroying a prepared command leaves the lock it holds.
    EXPECT_EQ(0, lock.RecursionCount);
    DeleteCriticalSection(&lock);
}

// Whether another thread can take the lock now, waiting at most ten seconds for the
// thread's answer.
bool AnotherThreadCanTake(CRITICAL_SECTION& lock)
{
    // The test runs on a separate thread because a critical section can be re-entered by the
    // thread that owns it. Exit code 0 means the lock was free, 1 means another thread held it.
    struct Try {
        static DWORD WINAPI Run(LPVOID context)
        {
            auto* section = static_cast<CRITICAL_SECTION*>(context);
            if (TryEnterCriticalSection(section) == FALSE) {
                return 1;
            }
            LeaveCriticalSection(section);
            return 0;
        }
    };
    handles::KernelHandle thread(CreateThread(nullptr, 0, Try::Run, &lock, 0, nullptr));
    // code starts at 2, which counts as failure. A thread that cannot be created or does not
    // finish within ten seconds also gives false.
    DWORD code = 2;
    return thread && WaitForSingleObject(thread.get(), 10000) == WAIT_OBJECT_0 &&
        GetExitCodeThread(thread.get(), &code) && code == 0;
}

TEST_F(SqliteLayer, CommandLeavesItsLockOnEveryWayOutOfItsUse)
{
    ASSERT_TRUE(connection.Execute("create table u (x unique)"));
    ASSERT_TRUE(connection.Execute("insert into u values (1)"));
    struct Case {
        const char* name;
        void (*use)(CSqlite3Connection&, CRITICAL_SECTION&);
    };
    // Each case uses the command in a different way and must leave the lock free for other
    // threads, with a recursion count of 0.
    const Case cases[] = {
        {"a use that throws",
         [](CSqlite3Connection& db, CRITICAL_SECTION& lock) {
             CSqlite3Command command(db);
             CSqlite3Recordset rows(db);
             ASSERT_TRUE(command.Prepare("SELECT x FROM u", &lock));
             ASSERT_TRUE(command.Execute(&rows));
             throw std::runtime_error("reading the row failed");
         }},
        {"an execution that fails",
         [](CSqlite3Connection& db, CRITICAL_SECTION& lock) {
             CSqlite3Command command(db);
             ASSERT_TRUE(command.Prepare("INSERT INTO u VALUES(1)", &lock));
             EXPECT_FALSE(command.Execute());
         }},
        {"a preparation that fails",
         [](CSqlite3Connection& db, CRITICAL_SECTION& lock) {
             CSqlite3Command command(db);
             EXPECT_FALSE(command.Prepare("not sql at all", &lock));
         }},
        {"a preparation that replaces another",
         [](CSqlite3Connection& db, CRITICAL_SECTION& lock) {
             CRITICAL_SECTION other;
             InitializeCriticalSection(&other);
             {
                 CSqlite3Command command(db);
                 ASSERT_TRUE(command.Prepare("SELECT x FROM u", &lock));
                 // Preparing again with a different lock must release the first lock before taking
                 // the new one.
                 ASSERT_TRUE(command.Prepare("SELECT x FROM u", &other));
                 EXPECT_TRUE(AnotherThreadCanTake(lock));
             }
             DeleteCriticalSection(&other);
         }},
    };
    for (const Case& c : cases) {
        CRITICAL_SECTION lock;
        InitializeCriticalSection(&lock);
        try {
            // A failed ASSERT inside a case returns only from that case. The runtime_error of the
            // first case is caught here so the lock can still be checked.
            c.use(connection, lock);
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(AnotherThreadCanTake(lock)) << c.name;
        EXPECT_EQ(0, lock.RecursionCount) << c.name;
        DeleteCriticalSection(&lock);
    }
}

// The rows read through a command are the command's: once it has closed, the
// recordset has no row and reads nothing, rather than a finalised statement.
TEST_F(SqliteLayer, RecordsetOfAClosedCommandHasNoRows)
{
    ASSERT_TRUE(connection.Execute("insert into t values (1, 2, 3, 4)"));
    CSqlite3Command command(connection);
    CSqlite3Recordset rows(connection);
    ASSERT_TRUE(command.Prepare("SELECT a FROM t", nullptr));
    ASSERT_TRUE(command.Execute(&rows));
    ASSERT_FALSE(rows.IsEOF());
    // Closing the command closes the recordset that was reading its rows.
    command.Close();
    EXPECT_FALSE(rows.IsOpen());
    ASSERT_TRUE(rows.IsEOF());
    int value = 5;
    EXPECT_FALSE(rows.GetInt(0, &value));
    EXPECT_EQ(5, value);
    EXPECT_FALSE(rows.MoveNext());
}

TEST(SqliteConnection, AFileThatCannotBeOpenedLeavesTheConnectionClosed)
{
    vos_test::TempFolder folder("sqliteopen");
    CSqlite3Connection connection;
    // The subfolders do not exist, so the open fails and a secondary code is recorded. Every later
    // call on the connection or a command also fails.
    EXPECT_FALSE(connection.Open(folder.file("missing\\sub\\x.db").c_str()));
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_NE(0, connection.GetLastError().GetSecondCode());
    EXPECT_FALSE(connection.Execute("SELECT 1"));
    CSqlite3Command command(connection);
    EXPECT_FALSE(command.Prepare("SELECT 1", nullptr));
    EXPECT_FALSE(command.Execute());
}

TEST(SqliteConnection, AnsiPathsReachSqliteAsUtf8)
{
    // "café" in the ANSI code page: the file on disk must carry the same name.
    char name[MAX_PATH];
    const wchar_t wide[] = L"caf\u00e9.db";
    BOOL lossy = FALSE;
    // lossy is set when the ANSI code page has no character for e acute.
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, nullptr, &lossy), 0);
    if (lossy) {
        GTEST_SKIP() << "the ANSI code page has no e acute";
    }
    // The converted é must be a byte above 127, so the path really does need converting to UTF-8.
    ASSERT_NE(0, static_cast<unsigned char>(name[3]) & 0x80);
    vos_test::TempFolder folder("sqliteutf8");
    const std::string path = folder.file(name);
    {
        CSqlite3Connection connection;
        ASSERT_TRUE(connection.Open(path.c_str()));
        ASSERT_TRUE(connection.Execute("create table t (a)"));
    }
    // The file must exist under its wide name. It would not if the ANSI bytes had reached SQLite
    // unconverted.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW((std::wstring(folder.path().begin(), folder.path().end()) + L"\\" + wide).c_str()));
}

} // namespace
