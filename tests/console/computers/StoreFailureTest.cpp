// The window over a computer list that cannot be read: a file that another program
// holds locked (each read then fails only after the store's busy timeout) or one
// that is damaged. A failure is said on the status line, never passed off as an
// empty list; one failed read ends that refresh; an assignment that stored nothing
// says so. Long assignments show the console's progress window with Cancel.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <sqlite3.h>

#include <algorithm>

#include "complist/FlatLists.h"
#include "console/computers/BuiltInSchemaItems.h"
#include "handles/WinHandles.h"
#include "tests/support/DataFolderHost.h"

namespace computers_test {
namespace {

// The stand-in file-objects server keeps the store in this file of its location.
constexpr char kStoreFile[] = "complist.db";
constexpr char kReadFailedStart[] = "The computer list could not be read (error 0x";
constexpr long kServer = kServerApplicationId;
constexpr long kOperatingSystem = 5;

// Another program's connection that keeps every reader of the file out.
class LockedFile {
public:
    explicit LockedFile(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(m_db, 30000);
        m_locked = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockedFile()
    {
        if (m_locked)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool Locked() const { return m_locked; }

private:
    sqlite3* m_db = nullptr;
    bool m_locked = false;
};

std::string StatusText(const CComputerMgrWnd& wnd)
{
    HWND status = wnd.StatusLine().handle();
    if (status == nullptr || !IsWindowVisible(status))
        return "";
    char text[512] = "";
    GetWindowTextA(status, text, sizeof(text));
    return text;
}

// The Refresh button of a view's band, as a click on it sends it.
void PressRefresh(CComputerMgrWnd& wnd, int view)
{
    wnd.send(WM_COMMAND, MAKEWPARAM(CComputerMgrWnd::kCmdRefresh, BN_CLICKED),
             reinterpret_cast<LPARAM>(wnd.Bands().Toolbar(view)));
}

const ui::ListViewCtrl& ListOf(const CComputerMgrWnd& wnd, int view)
{
    return view == CComputerMgrWnd::kComputersView ? wnd.Views().Computers().List()
        : view == CComputerMgrWnd::kOperationsView ? wnd.Views().Operations().List()
                                                   : wnd.Views().Schedules().List();
}

// Two computers, each with an operating system, an operation and a schedule, in a
// store made in folder; then every page of table (and of its indexes) overwritten.
bool MakeDamagedStore(const std::string& folder, const char* table)
{
    vos_test::DataFolderHost host(folder + "\\");
    IComputerList* store = nullptr;
    if (FAILED(CreateComputerList(&store, &host)))
        return false;
    bool ok = store->Open(kStoreFile) == S_OK;
    for (const char* name : {"WKS-1", "WKS-2"}) {
        const std::string os = "Windows";
        PendingOperation op{};
        op.app_id = 11;
        op.id = 1;
        DowntimeSchedule schedule{};
        schedule.recurrence = 1;
        long id = 0;
        ok = ok &&
            store->SetSysInfo(name, kServer, kOperatingSystem, reinterpret_cast<const BYTE*>(os.c_str()),
                              static_cast<long>(os.size() + 1)) == S_OK &&
            store->AddPendingOperation(name, &op, 0, &id) == S_OK &&
            store->AddDowntimeSchedule(name, &schedule, &id) == S_OK;
    }
    DestroyComputerList(store);
    if (!ok)
        return false;

    const std::string path = folder + "\\" + kStoreFile;
    sqlite3* db = nullptr;
    std::vector<long> pages;
    long pageSize = 0;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE tbl_name=?", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW)
        pageSize = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (pages.empty() || pageSize <= 0)
        return false;

    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    std::vector<BYTE> garbage(static_cast<size_t>(pageSize));
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<BYTE>(0xA5 ^ i);
    for (long page : pages) {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(page - 1) * pageSize;
        DWORD written = 0;
        ok = ok && SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) &&
            WriteFile(file.get(), garbage.data(), static_cast<DWORD>(garbage.size()), &written, nullptr) &&
            written == garbage.size();
    }
    return ok;
}

class StoreFailureTest : public ComputerMgrTest {
protected:
    // A second file-objects server over a store of the test's making.
    IFileObjects* OpenLocation(const std::string& folder)
    {
        IFileObjects* other = nullptr;
        if (FAILED(CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                    reinterpret_cast<void**>(&other))))
            return nullptr;
        const std::string location = std::string(kFolderLocationPrefix) + folder + "\\";
        other->Initialize(location.c_str(), static_cast<DWORD>(location.size()));
        return other;
    }

    void CloseWindow()
    {
        if (window != nullptr && window->isWindow())
            SendMessageA(frame.mdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window->handle()), 0);
        window.reset();
    }

    long StoredOperations(const char* computer)
    {
        BYTE* buffer = nullptr;
        long size = 0;
        if (FAILED(list->GetPendingOperationList(computer, 0, &buffer, &size)))
            return -1;
        std::vector<PendingOperation> ops;
        UnpackPendingOperationList(ops, buffer, size);
        list->FreePendingOperationList(buffer);
        const long count = static_cast<long>(ops.size());
        ClearPendingOperationList(ops);
        return count;
    }
};

TEST_F(StoreFailureTest, LockedStoreIsShownAsAFailureInEveryViewUntilARefreshReadsIt)
{
    SetValue("WKS-1", kServer, kOperatingSystem, "Windows");
    SetValue("WKS-2", kServer, kOperatingSystem, "Linux");
    CComputerMgrWnd& wnd = Open();
    ASSERT_EQ(2, wnd.Views().Computers().List().itemCount());
    EXPECT_EQ("", StatusText(wnd));
    {
        LockedFile lock(storage.file(kStoreFile));
        ASSERT_TRUE(lock.Locked());
        PressRefresh(wnd, CComputerMgrWnd::kComputersView);
        for (int view :
             {CComputerMgrWnd::kComputersView, CComputerMgrWnd::kOperationsView, CComputerMgrWnd::kSchedulesView}) {
            SCOPED_TRACE(view);
            wnd.ShowView(view, true); // the two grouped views are read when first shown
            EXPECT_TRUE(FAILED(wnd.Views().ReadFailure(view)));
            EXPECT_EQ(0u, StatusText(wnd).find(kReadFailedStart)) << StatusText(wnd);
            EXPECT_EQ(0, ListOf(wnd, view).itemCount());
        }
    }
    // Once the file is free, Refresh reads each view whole and the line goes.
    const int rows[] = {2, 4, 4}; // computers; a heading and a placeholder each
    for (int view :
         {CComputerMgrWnd::kComputersView, CComputerMgrWnd::kOperationsView, CComputerMgrWnd::kSchedulesView}) {
        SCOPED_TRACE(view);
        wnd.ShowView(view, true);
        PressRefresh(wnd, view);
        EXPECT_EQ(S_OK, wnd.Views().ReadFailure(view));
        EXPECT_EQ("", StatusText(wnd));
        EXPECT_EQ(rows[view], ListOf(wnd, view).itemCount());
    }
}

// In the snap-in mode the cells are read as they are drawn: after the first one
// that fails, the others show "N/A" without asking the store again, until Refresh.
TEST_F(StoreFailureTest, LockedStoreInSnapinModeStopsReadingCellsAfterTheFirstFailure)
{
    site.snapinMode = true;
    SetValue("WKS-1", kServer, kOperatingSystem, "Windows");
    SetValue("WKS-2", kServer, kOperatingSystem, "Linux");
    CComputerMgrWnd& wnd = Open();
    const auto headings = Headings(wnd.Views().Computers().List());
    const int os = static_cast<int>(std::find(headings.begin(), headings.end(), "Operating System") - headings.begin());
    ASSERT_LT(os, static_cast<int>(headings.size()));
    {
        LockedFile lock(storage.file(kStoreFile));
        ASSERT_TRUE(lock.Locked());
        UpdateWindow(wnd.Views().Computers().List());
        PumpMessages();
        EXPECT_TRUE(FAILED(wnd.Views().ReadFailure(CComputerMgrWnd::kComputersView)));
        EXPECT_EQ(0u, StatusText(wnd).find(kReadFailedStart)) << StatusText(wnd);
    }
    // The file is free again, but this refresh has given up on it.
    EXPECT_EQ("N/A", wnd.Views().Computers().List().itemText(0, os));
    EXPECT_EQ("N/A", wnd.Views().Computers().List().itemText(1, os));
    PressRefresh(wnd, CComputerMgrWnd::kComputersView);
    PumpMessages();
    EXPECT_EQ("", StatusText(wnd));
    EXPECT_EQ("Windows", wnd.Views().Computers().List().itemText(0, os));
    EXPECT_EQ("Linux", wnd.Views().Computers().List().itemText(1, os));
}

struct DamageCase {
    const char* table;
    bool failed[3]; // per view
};

// The line says what the view holds after the failure: nothing, or part of the list.
void ExpectFailureSaidFor(const CComputerMgrWnd& wnd, const ui::ListViewCtrl& view)
{
    const std::string text = StatusText(wnd);
    EXPECT_EQ(0u, text.find(kReadFailedStart)) << text;
    const std::string said = view.itemCount() == 0 ? "). Nothing is shown; refresh to try again."
                                                   : "). Only part of it is shown; refresh to try again.";
    EXPECT_NE(std::string::npos, text.find(said)) << text << " over " << view.itemCount() << " rows";
}

// The window opened on a damaged store says so at once, in the view it opens with,
// and in each view the user then turns to by its tab; nothing re-shows a view
// behind the user's back here.
TEST_F(StoreFailureTest, DamagedStoreIsNamedTheMomentTheWindowShowsEachView)
{
    const DamageCase cases[] = {
        {"cl_schema", {true, false, false}},   {"cl_computers", {true, true, true}},
        {"cl_sysinfo", {true, false, false}},  {"cl_pendingops", {false, true, false}},
        {"cl_downtime", {false, false, true}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.table);
        vos_test::TempFolder folder("damaged");
        ASSERT_TRUE(MakeDamagedStore(folder.path(), c.table));
        IFileObjects* damaged = OpenLocation(folder.path());
        ASSERT_NE(nullptr, damaged);
        console.files = damaged;
        CComputerMgrWnd& wnd = Open();
        ASSERT_EQ(CComputerMgrWnd::kComputersView, wnd.Views().Visible());
        for (int view :
             {CComputerMgrWnd::kComputersView, CComputerMgrWnd::kOperationsView, CComputerMgrWnd::kSchedulesView}) {
            SCOPED_TRACE(view);
            if (view != CComputerMgrWnd::kComputersView) {
                RECT tab{};
                wnd.Tabs().send(TCM_GETITEMRECT, static_cast<WPARAM>(view), reinterpret_cast<LPARAM>(&tab));
                ClickAt(wnd.Tabs(), tab);
                ASSERT_EQ(view, wnd.Views().Visible());
            }
            EXPECT_EQ(c.failed[view], FAILED(wnd.Views().ReadFailure(view)));
            if (c.failed[view]) {
                ExpectFailureSaidFor(wnd, ListOf(wnd, view));
            } else {
                EXPECT_EQ("", StatusText(wnd));
            }
        }
        const std::string table = c.table;
        if (table == "cl_sysinfo" || table == "cl_schema") {
            // The names are there; no value is, and none passes for an empty one.
            // Without the columns' records the list keeps its own column of names.
            const auto rows = Rows(wnd.Views().Computers().List());
            ASSERT_EQ(2u, rows.size());
            for (const auto& row : rows) {
                for (size_t column = 1; column < row.size(); ++column)
                    EXPECT_EQ("N/A", row[column]) << row[0] << " column " << column;
            }
            EXPECT_EQ("WKS-1", rows[0][0]);
            if (table == "cl_schema") {
                EXPECT_EQ(std::vector<std::string>{"Computer"}, Headings(wnd.Views().Computers().List()));
            }
        }
        CloseWindow();
        console.files = files;
        damaged->Release();
    }
}

// Each line the window says fits its status bar when the window is maximised in the
// console's frame at 952 pixels, where the side bar takes a third of the width: a
// line cut short hides what is shown and what to do.
TEST_F(StoreFailureTest, StatusLineFitsTheNarrowestConsole)
{
    RECT outer{};
    GetWindowRect(frame.handle(), &outer);
    struct FrameRestored {
        HWND frame;
        RECT rect;
        ~FrameRestored()
        {
            MoveWindow(frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        }
    } restored{frame.handle(), outer};
    RECT client{};
    GetClientRect(frame.handle(), &client);
    constexpr int kComputerManagerWidth = 952 * 2 / 3;
    MoveWindow(frame.handle(), outer.left, outer.top,
               kComputerManagerWidth + (outer.right - outer.left) - (client.right - client.left),
               outer.bottom - outer.top, TRUE);

    std::vector<std::string> lines;
    auto measure = [&](CComputerMgrWnd& wnd) {
        HWND bar = wnd.StatusLine().handle();
        ASSERT_NE(nullptr, bar);
        const std::string text = StatusText(wnd);
        ASSERT_FALSE(text.empty());
        lines.push_back(text);
        HDC dc = GetDC(bar);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(bar, dc);
        RECT room{};
        GetClientRect(bar, &room);
        // The size grip and the pane's borders take their part of the bar.
        const int width = room.right - room.left - GetSystemMetrics(SM_CXVSCROLL) - 8;
        EXPECT_LE(size.cx, width) << text;
        EXPECT_LE(room.right - room.left, kComputerManagerWidth);
    };

    // Not opened at all.
    console.files = nullptr;
    measure(Open());
    CloseWindow();
    console.files = files;
    // Read in part: the names without their values.
    vos_test::TempFolder folder("damaged");
    ASSERT_TRUE(MakeDamagedStore(folder.path(), "cl_sysinfo"));
    IFileObjects* damaged = OpenLocation(folder.path());
    ASSERT_NE(nullptr, damaged);
    console.files = damaged;
    measure(Open());
    CloseWindow();
    console.files = files;
    damaged->Release();
    // Not read at all.
    SetValue("WKS-1", kServer, kOperatingSystem, "Windows");
    CComputerMgrWnd& wnd = Open();
    {
        LockedFile lock(storage.file(kStoreFile));
        ASSERT_TRUE(lock.Locked());
        PressRefresh(wnd, CComputerMgrWnd::kComputersView);
        measure(wnd);
    }
    EXPECT_EQ(3u, lines.size());
}

TEST_F(StoreFailureTest, AssignmentThatStoresNothingSaysSo)
{
    for (const char* name : {"WKS-1", "WKS-2", "WKS-3"})
        SetValue(name, kServer, kOperatingSystem, "Windows");
    {
        CComputerMgrWnd& wnd = Open();
        Select(wnd.Views().Computers().List(), {0, 1, 2});
        LockedFile lock(storage.file(kStoreFile));
        ASSERT_TRUE(lock.Locked());
        wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Restart Computer")));
        ASSERT_EQ(1u, site.user.told.size());
        EXPECT_EQ(0u,
                  site.user.told[0].text.find("The operation \"Restart Computer\" could not be stored for any of the 3 "
                                              "computers: the computer list refused it for WKS-1 (error 0x"))
            << site.user.told[0].text;
        EXPECT_EQ("Computer Manager", site.user.told[0].caption);
        CloseWindow();
    }
    for (const char* name : {"WKS-1", "WKS-2", "WKS-3"})
        EXPECT_EQ(0, StoredOperations(name)) << name;

    // A damaged table of operations refuses at once, and is said the same way.
    vos_test::TempFolder folder("damaged");
    ASSERT_TRUE(MakeDamagedStore(folder.path(), "cl_pendingops"));
    IFileObjects* damaged = OpenLocation(folder.path());
    ASSERT_NE(nullptr, damaged);
    console.files = damaged;
    site.user.told.clear();
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0, 1});
    wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Logoff Computer")));
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ(0u,
              site.user.told[0].text.find("The operation \"Logoff Computer\" could not be stored for any of the 2 "
                                          "computers: the computer list refused it for WKS-1 (error 0x"))
        << site.user.told[0].text;
    CloseWindow();
    console.files = files;
    damaged->Release();
}

struct ProgressCase {
    const char* what;
    int computers;
    int cancelAfter; // 0: never
    int closeAfter;  // 0: never
    size_t shown;    // progress windows
    long stored;
    const char* told; // the box that says how far it got
};

TEST_F(StoreFailureTest, LongAssignmentShowsProgressAndStopsWhereCancelledOrClosed)
{
    const ProgressCase cases[] = {
        {"short: no progress window", 49, 0, 0, 0, 49, nullptr},
        {"long: every computer", 60, 0, 0, 1, 60, nullptr},
        {"cancelled after 20", 60, 20, 0, 1, 20,
         "The operation \"Update Settings Now\" was stored for 20 of the 60 computers; Cancel was pressed before "
         "PC-1020.\n\nThe other computers were not assigned it."},
        // The window that would tell is gone.
        {"window closed after 10", 60, 0, 10, 1, 10, nullptr},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.what);
        vos_test::TempFolder folder("progress");
        IFileObjects* location = OpenLocation(folder.path());
        ASSERT_NE(nullptr, location);
        IComputerList* store = nullptr;
        ASSERT_EQ(S_OK, location->GetComputerList(&store));
        for (int i = 0; i < c.computers; ++i)
            ASSERT_EQ(S_OK, store->AddComputer(("PC-" + std::to_string(1000 + i)).c_str()));
        console.files = location;
        site.progressCounts.clear();
        site.user.told.clear();
        site.cancelAfterStep = c.cancelAfter;
        int steps = 0;
        site.duringModal = [&] {
            if (++steps == c.closeAfter)
                CloseWindowFromAModalLoop();
        };
        CComputerMgrWnd& wnd = Open();
        wnd.Views().Computers().List().setItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Update Settings Now")));
        site.duringModal = nullptr;

        EXPECT_EQ(c.shown, site.progressCounts.size());
        if (!site.progressCounts.empty()) {
            EXPECT_EQ(c.computers, site.progressCounts[0]);
        }
        if (c.told == nullptr) {
            EXPECT_TRUE(site.user.told.empty());
        } else {
            ASSERT_EQ(1u, site.user.told.size());
            EXPECT_EQ(c.told, site.user.told[0].text);
        }
        EXPECT_EQ(c.closeAfter == 0, window->isWindow());
        long stored = 0;
        for (int i = 0; i < c.computers; ++i) {
            BYTE* buffer = nullptr;
            long size = 0;
            ASSERT_EQ(S_OK,
                      store->GetPendingOperationList(("PC-" + std::to_string(1000 + i)).c_str(), 0, &buffer, &size));
            std::vector<PendingOperation> ops;
            UnpackPendingOperationList(ops, buffer, size);
            store->FreePendingOperationList(buffer);
            // In name order: the first ones got it, the rest did not.
            EXPECT_EQ(i < c.stored ? 1u : 0u, ops.size()) << i;
            stored += static_cast<long>(ops.size());
            ClearPendingOperationList(ops);
        }
        EXPECT_EQ(c.stored, stored);
        CloseWindow();
        console.files = files;
        location->Release();
    }
}

} // namespace
} // namespace computers_test
