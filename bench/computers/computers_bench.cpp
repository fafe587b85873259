// How the Computer Manager's window copes with a large computer list: N computers with
// 8 system-information values each (the columns of the plain computer view), then
// refreshes of the computer view through the real window over the stand-in
// file-objects server's store, a sort by every column both ways (each checked for
// its order), one operation assigned to every computer, and selecting all
// rows, End, Shift+Home, clearing them and Shift+End in the operations and schedule
// views, each as the user makes it (the schedule view has two rows a computer: 3000
// computers make 6,000 rows; the operations view three), each beside a bare list
// view of the same rows, columns and texts.
//
// The computers are loaded in one transaction through the store's access layer:
// loading is not what is measured. Their addresses are not host names, so the
// store's immediate execution sends nothing anywhere.
//
// Usage: scripts/run-bench.sh computers_bench [--lists] [N...]   (default 1000 5000)
// --lists: two operations a computer go straight into the database, and only the
// operations and schedule views are timed (N computers make 3N and 2N rows).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/support/Desktop.h"
#include "bench/support/Median.h"
#include "bench/support/Stopwatch.h"
#include "complist/SqlLiteCL.h"
#include "complist/Sqlite3Connection.h"
#include "console/computers/ComputerMgrSite.h"
#include "console/computers/ComputerMgrWnd.h"
#include "handles/ComPtr.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/LoadComputers.h"
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserInput.h"
#include "ui/CommonControls.h"
#include "ui/MdiFrame.h"
#include "ui/RedrawHeld.h"
#include "ui/ResourceModule.h"
#include "ui/WindowClass.h"
#include "ui/WindowImpl.h"

namespace {

using computers_test::ClickAt;
using computers_test::ClickHeading;
using computers_test::PressKey;
using computers_test::Settle;

constexpr int kRounds = 2;
constexpr char kDatabaseName[] = "complist.db";

// The plain view's columns: the store's "Last Checkin" and the seven built-in items.
struct Column {
    long appId;
    long id;
};
constexpr Column kColumns[] = {{4, 9}, {4, 6}, {11, 2}, {4, 5}, {4, 4}, {4, 8}, {4, 10}, {4, 11}};

bool Load(const std::string& folder, long computers)
{
    {
        // The store makes its tables; the rows go in through one transaction.
        vos_test::DataFolderHost host(folder + "\\");
        CSqlLiteCL store(&host);
        if (store.Open(kDatabaseName) != S_OK)
            return false;
    }
    // In no sort order, so that sorting has work to do.
    std::vector<std::string> names;
    for (long i = 0; i < computers; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "PC%05ld", (i * 7919) % computers);
        names.push_back(name);
    }
    return LoadComputers(folder + "\\" + kDatabaseName, names, [](const std::string& name) {
        std::vector<LoadedValue> values;
        const long number = std::atol(name.c_str() + 2);
        for (const Column& column : kColumns) {
            // The address column holds no host name: nothing is sent anywhere.
            const bool address = column.id == 4 && column.appId == 4;
            const std::string value = std::to_string((number * 2654435761u + column.id * 40503u) % 9973u) + " value";
            values.push_back({column.appId, column.id, address ? std::string("no host") : value});
        }
        return values;
    });
}

// Two pending operations for every computer, straight into the database as the
// computers went in: the rows of the operations view without the minutes that
// assigning them through the window and the store takes at tens of thousands.
bool LoadTwoOperationsEach(const std::string& folder)
{
    static constexpr char kInsertOperations[] =
        "INSERT INTO cl_pendingops (cpu_id,app_id,id,status,result,description,data,last_update,remarks) "
        "SELECT cpu_id,11,1,1,0,'Restart Computer',NULL,datetime('now'),'' FROM cl_computers";
    CSqlite3Connection connection;
    return connection.Open((folder + "\\" + kDatabaseName).c_str()) && connection.BeginTransaction() &&
        connection.Execute(kInsertOperations) && connection.Execute(kInsertOperations) &&
        connection.CommitTransaction();
}

// The view's rows in the order of its sort: neighbouring texts of the sort column
// compared as the window compares them. The number of pairs out of order.
long PairsOutOfOrder(const CComputerMgrWnd& window)
{
    const ui::ListViewCtrl& list = window.Views().Computers().List();
    long wrong = 0;
    std::string before = list.itemText(0, window.Views().Computers().SortColumn());
    for (int row = 1; row < list.itemCount(); ++row) {
        std::string text = list.itemText(row, window.Views().Computers().SortColumn());
        const int compared = _stricmp(before.c_str(), text.c_str());
        if (window.Views().Computers().SortDescending() ? compared < 0 : compared > 0)
            ++wrong;
        before = std::move(text);
    }
    return wrong;
}

// What the user waits for when selecting in a view of thousands of rows: each action
// as the user makes it, timed until the list and its buttons are settled. The list
// takes no Ctrl+A: the user selects every row with Home, then Shift+End, and clears
// a selection with a click on the list below its last row.
struct Action {
    const char* what;
    std::function<void(const ui::ListViewCtrl&)> act;
    // What puts the list in the state the action starts from; not timed.
    std::function<void(const ui::ListViewCtrl&)> prepare = nullptr;
};

// The list shown down to its last row, as the user drags its scroll bar to the
// bottom: the selection stays as it was.
void ScrollToLastRow(const ui::ListViewCtrl& list)
{
    list.send(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    Settle();
}

// A click on the list's empty part below its last row, which clears the selection.
void ClickBelowLastRow(const ui::ListViewCtrl& list)
{
    const RECT last = list.itemRect(list.itemCount() - 1, LVIR_BOUNDS);
    const RECT client = list.clientRect();
    ClickAt(list, RECT{client.left, last.bottom, client.left + 40, client.bottom});
}

// Each action starts where the one before it left the list, or where its own
// preparation puts it. Up, then End, leaves the anchor of Shift+Home on the last row.
const Action kActions[] = {
    {"select all (Home, then Shift+End)",
     [](const ui::ListViewCtrl& list) {
         PressKey(list, VK_HOME);
         PressKey(list, VK_END, {VK_SHIFT});
     }},
    {"clear (a click below the last row)", ClickBelowLastRow, ScrollToLastRow},
    {"Shift+Home (from the last row)", [](const ui::ListViewCtrl& list) { PressKey(list, VK_HOME, {VK_SHIFT}); },
     [](const ui::ListViewCtrl& list) {
         PressKey(list, VK_UP);
         PressKey(list, VK_END);
     }},
    {"End (the rest cleared)", [](const ui::ListViewCtrl& list) { PressKey(list, VK_END); }},
    {"Shift+End (from the first row)", [](const ui::ListViewCtrl& list) { PressKey(list, VK_END, {VK_SHIFT}); },
     [](const ui::ListViewCtrl& list) { PressKey(list, VK_HOME); }},
};
constexpr int kSelectionRounds = 5;

// The seconds of each action, and whether each left the selection it should: a
// figure of an action that did not happen is no figure.
struct Timed {
    std::vector<double> seconds;
    bool asExpected = true;
};

Timed TimeSelections(const ui::ListViewCtrl& list)
{
    SetFocus(list);
    PressKey(list, VK_END);
    Settle();
    const int rows = list.itemCount();
    // The rows each action leaves selected, in the order of kActions.
    const int expected[] = {rows, 0, rows, 1, rows};
    Timed timed;
    for (size_t action = 0; action < std::size(kActions); ++action) {
        if (kActions[action].prepare) {
            kActions[action].prepare(list);
            Settle();
        }
        Stopwatch watch;
        kActions[action].act(list);
        Settle();
        timed.seconds.push_back(watch.Seconds());
        timed.asExpected = timed.asExpected && list.selectedCount() == expected[action];
    }
    return timed;
}

// A bare list view as the view was made (styles, font, columns and their widths),
// holding the same texts in every column, with nobody listening to its
// notifications: what selecting costs the list itself.
void CopyAsBareList(const ui::ListViewCtrl& view, HWND parent, const RECT& place, ui::ListViewCtrl& bare)
{
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(view, GWL_EXSTYLE));
    bare.create(parent, place, view.style() | WS_VISIBLE, exStyle);
    bare.setExtendedStyle(static_cast<DWORD>(view.send(LVM_GETEXTENDEDLISTVIEWSTYLE)));
    bare.setFont(view.font(), false);
    const int columns = view.columnCount();
    for (int column = 0; column < columns; ++column) {
        std::string heading;
        view.columnHeading(column, heading);
        bare.insertColumn(column, heading.c_str(), view.columnWidth(column));
    }
    const int rows = view.itemCount();
    const ui::RedrawHeld held(bare);
    bare.setItemCount(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        bare.insertItem(row, view.itemText(row, 0).c_str());
        for (int column = 1; column < columns; ++column)
            bare.setItemText(row, column, view.itemText(row, column).c_str());
    }
}

// A plain window of the console's window layer that takes none of its children's
// notifications: the bare list in it shows what the layer's dispatch of each
// notification costs.
class PlainHolder : public ui::WindowImpl {};

// A click below the last row needs room there: the frame is made a few pixels taller
// when the list's rows would fill it to its foot.
void LeaveRoomBelowLastRow(const ui::ListViewCtrl& view, HWND mdiClient)
{
    const RECT first = view.itemRect(0, LVIR_BOUNDS);
    const int rowHeight = first.bottom - first.top;
    if (rowHeight <= 0)
        return;
    RECT header{};
    GetWindowRect(view.header(), &header);
    const RECT client = view.clientRect();
    const int room = (client.bottom - client.top - (header.bottom - header.top)) % rowHeight;
    if (room >= rowHeight / 2)
        return;
    HWND frame = GetParent(mdiClient);
    RECT outer{};
    GetWindowRect(frame, &outer);
    SetWindowPos(frame, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + rowHeight / 2 - room,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
}

// The view beside its bare copy, straight on the MDI client and in a plain window of
// ours. They take turns round by round, the one that goes first changing each round,
// so that the load of the machine falls on all alike; each figure is the median of
// the rounds.
bool CompareWithBareList(const ui::ListViewCtrl& view, const char* name, HWND mdiClient)
{
    LeaveRoomBelowLastRow(view, mdiClient);
    RECT place = view.windowRect();
    MapWindowPoints(nullptr, mdiClient, reinterpret_cast<POINT*>(&place), 2);
    const RECT inHolder{0, 0, place.right - place.left, place.bottom - place.top};
    const ui::WindowClass* holderClass = ui::registerWindowClass("VOS_ComputersBenchHolder", 0, nullptr, nullptr);
    PlainHolder holder;
    holder.create(*holderClass, mdiClient, &place, "", WS_CHILD);
    ui::ListViewCtrl bare, held;
    CopyAsBareList(view, mdiClient, place, bare);
    CopyAsBareList(view, holder, inHolder, held);
    bare.show(SW_HIDE);

    struct Contender {
        const ui::ListViewCtrl& list;
        // Shown while the contender is timed, hidden otherwise; none for the view.
        HWND cover;
        std::vector<std::vector<double>> times;
    };
    Contender contenders[] = {{view, nullptr, {}}, {bare, bare, {}}, {held, holder, {}}};
    bool asExpected = true;
    for (int round = 0; round < kSelectionRounds; ++round) {
        for (size_t turn = 0; turn < std::size(contenders); ++turn) {
            Contender& timed = contenders[(turn + static_cast<size_t>(round)) % std::size(contenders)];
            for (const Contender& other : contenders) {
                if (other.cover != nullptr)
                    ShowWindow(other.cover, &other == &timed ? SW_SHOW : SW_HIDE);
            }
            Settle();
            const Timed seconds = TimeSelections(timed.list);
            asExpected = asExpected && seconds.asExpected;
            timed.times.resize(std::size(kActions));
            for (size_t action = 0; action < std::size(kActions); ++action)
                timed.times[action].push_back(seconds.seconds[action]);
        }
    }
    bare.destroy();
    holder.destroy();
    std::printf("  %s, %d rows x %d columns (median of %d alternating rounds): the view; a bare list view of the "
                "same rows and texts; the view's ratio to it; the bare list in a plain window of ours\n",
                name, view.itemCount(), view.columnCount(), kSelectionRounds);
    for (size_t action = 0; action < std::size(kActions); ++action) {
        const double ofView = Median(contenders[0].times[action]);
        const double ofBare = Median(contenders[1].times[action]);
        std::printf("    %-42s %8.3f s %8.3f s %6.2fx %8.3f s\n", kActions[action].what, ofView, ofBare,
                    ofBare > 0 ? ofView / ofBare : 0.0, Median(contenders[2].times[action]));
    }
    if (!asExpected)
        std::printf("    (AN ACTION DID NOT LEAVE THE SELECTION IT SHOULD)\n");
    return asExpected;
}

class Site : public ComputerMgrSite {
public:
    bool SnapinMode() override { return false; }
};

class Frame : public ui::MdiFrame {
protected:
    bool onMessage(UINT msg, WPARAM, LPARAM, LRESULT&) override
    {
        if (msg == WM_CREATE)
            createClient(nullptr);
        return false;
    }
};

// Refreshes, sorts by every column both ways, and one operation assigned to every
// computer through the window and then straight to the store. False when a sort left
// rows out of order.
bool TimeComputerView(CComputerMgrWnd& window, vos_test::FakeConsole& console, long computers)
{
    for (int round = 1; round <= kRounds; ++round) {
        Stopwatch watch;
        window.Views().Computers().Refresh();
        std::printf("  %-44s %8.3f s\n", ("refresh of the computer view, round " + std::to_string(round)).c_str(),
                    watch.Seconds());
    }
    long wrong = PairsOutOfOrder(window);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)) + 1; ++column) {
        for (int click = 0; click < 2; ++click) {
            Stopwatch watch;
            ClickHeading(window.Views().Computers().List(), column);
            const double seconds = watch.Seconds();
            const long out = PairsOutOfOrder(window);
            wrong += out;
            std::printf("  %-44s %8.3f s%s\n",
                        ("sort by column " + std::to_string(column) +
                         (window.Views().Computers().SortDescending() ? ", descending" : ", ascending"))
                            .c_str(),
                        seconds, out != 0 ? "  OUT OF ORDER" : "");
        }
    }
    if (wrong != 0)
        std::printf("  (%ld NEIGHBOURING PAIRS OUT OF ORDER)\n", wrong);

    const ui::ListViewCtrl& list = window.Views().Computers().List();
    const int assigned = static_cast<int>(computers);
    list.setItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    long restart = 0;
    for (const SchemaItem& item : window.Binding().SchemaItems()) {
        if (std::string(item.name) == "Restart Computer")
            restart = item.schema_id;
    }
    Stopwatch watch;
    window.Assignment().Run(list, static_cast<UINT>(restart));
    std::printf("  %-44s %8.3f s\n", ("assign Restart Computer to " + std::to_string(assigned)).c_str(),
                watch.Seconds());
    // The store's own cost of the same writes, one call per computer, for scale:
    // what the window adds to it is its loop and the progress it shows.
    IComputerList* store = nullptr;
    if (SUCCEEDED(console.files->GetComputerList(&store)) && store != nullptr) {
        char description[] = "Restart Computer";
        Stopwatch direct;
        for (long i = 0; i < computers; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "PC%05ld", i);
            PendingOperation op{};
            op.app_id = 11;
            op.id = 1;
            op.description = description;
            op.description_size = sizeof(description);
            long id = 0;
            store->AddPendingOperation(name, &op, 1, &id);
        }
        std::printf("  %-44s %8.3f s\n", "the same straight to the store", direct.Seconds());
    }
    return wrong == 0;
}

// listsOnly: the operations go straight into the database, and only the lists are timed.
bool Run(long computers, bool listsOnly)
{
    vos_test::TempFolder folder("computers-bench");
    if (!Load(folder.path(), computers) || (listsOnly && !LoadTwoOperationsEach(folder.path()))) {
        std::printf("loading %ld computers failed\n", computers);
        return false;
    }
    vos_test::FakeConsole console;
    Site site;
    if (FAILED(CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                reinterpret_cast<void**>(&console.files)))) {
        std::printf("the file-objects stand-in is not registered\n");
        return false;
    }
    const std::string location = std::string(kFolderLocationPrefix) + folder.path() + "\\";
    console.files->Initialize(location.c_str(), static_cast<DWORD>(location.size()));

    const ui::WindowClass* cls = ui::registerWindowClass("VOS_ComputersBenchFrame", 0,
                                                         reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), nullptr);
    Frame frame;
    RECT rect{0, 0, 1000, 700};
    frame.create(*cls, nullptr, &rect, "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
    bool ok = true;
    bool listed = false;
    {
        CComputerMgrWnd window(console, site);
        Stopwatch opening;
        window.Show(frame.mdiClient());
        std::printf("%ld computers x %zu values\n", computers, std::size(kColumns));
        std::printf("  %-44s %8.3f s\n", "open (bind, first refresh)", opening.Seconds());
        listed = window.Views().Computers().List().itemCount() == computers;
        if (!listsOnly)
            ok = TimeComputerView(window, console, computers) && ok;
        Stopwatch operations;
        window.ShowView(CComputerMgrWnd::kOperationsView, true);
        std::printf("  %-44s %8.3f s\n", "first refresh of the operations view", operations.Seconds());
        ok = CompareWithBareList(window.Views().Operations().List(), "operations view", frame.mdiClient()) && ok;
        window.ShowView(CComputerMgrWnd::kSchedulesView, true);
        ok = CompareWithBareList(window.Views().Schedules().List(), "schedule view", frame.mdiClient()) && ok;
    }
    frame.destroy();
    console.files->Release();
    if (!listed)
        std::printf("  (THE VIEW DID NOT LIST EVERY COMPUTER)\n");
    return ok && listed;
}

} // namespace

int main(int argc, char** argv)
{
    // Each line as it comes: a run of many thousands of computers takes a while.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::vector<long> sizes;
    bool listsOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--lists")
            listsOnly = true;
        else
            sizes.push_back(std::atol(argv[i]));
    }
    if (sizes.empty())
        sizes = {1000, 5000};
    PrintDesktop();

    vos_test::RegistryRedirect registry("computers-bench");
    if (FAILED(vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll")))
        return 2;
    ui::initCommonControls();
    HMODULE language = LoadLibraryA((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
    if (language != nullptr)
        ui::setResourceModule(language);
    const handles::ComApartment apartment;
    bool ok = true;
    for (long size : sizes)
        ok = Run(size, listsOnly) && ok;
    return ok ? 0 : 1;
}
