// How the Computer Manager's window copes with a large computer list: N computers with
// 8 system-information values each (the columns of the plain computer view), then
// refreshes of the computer view through the real window over the stand-in
// file-objects server's store, a sort by every column both ways (each checked for
// its order), one operation assigned to every computer, and selecting all
// rows, clearing them, Shift+Home and Shift+End in the operations and schedule views
// (the schedule view has two rows a computer: 3000 computers make 6,000 rows), each
// beside a bare list view of as many rows.
//
// The computers are loaded in one transaction through the store's access layer:
// loading is not what is measured. Their addresses are not host names, so the
// store's immediate execution sends nothing anywhere.
//
// Usage: computers_bench [N...]   (default 1000 5000)
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/support/Median.h"
#include "bench/support/Stopwatch.h"
#include "complist/SqlLiteCL.h"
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

namespace {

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
// until the view and its buttons are settled, in seconds.
struct Action {
    const char* what;
    std::function<void(const ui::ListViewCtrl&)> act;
    // What puts the list in the state the action starts from; not timed.
    std::function<void(const ui::ListViewCtrl&)> prepare = nullptr;
};
// This list view takes no Ctrl+A: selecting all is setting every row's state.
const Action kActions[] = {
    {"select all", [](const ui::ListViewCtrl& list) { list.setItemState(-1, LVIS_SELECTED, LVIS_SELECTED); }},
    {"End (the rest cleared)", [](const ui::ListViewCtrl& list) { PressKey(list, VK_END); }},
    {"Shift+Home", [](const ui::ListViewCtrl& list) { PressKey(list, VK_HOME, {VK_SHIFT}); }},
    {"Shift+End (from the first row)", [](const ui::ListViewCtrl& list) { PressKey(list, VK_END, {VK_SHIFT}); },
     [](const ui::ListViewCtrl& list) { PressKey(list, VK_HOME); }},
    {"clear", [](const ui::ListViewCtrl& list) { list.setItemState(-1, 0, LVIS_SELECTED); }},
};
constexpr int kSelectionRounds = 3;

std::vector<double> TimeSelections(const ui::ListViewCtrl& list)
{
    SetFocus(list);
    PressKey(list, VK_HOME);
    Settle();
    std::vector<double> seconds;
    for (const Action& action : kActions) {
        if (action.prepare) {
            action.prepare(list);
            Settle();
        }
        Stopwatch watch;
        action.act(list);
        Settle();
        seconds.push_back(watch.Seconds());
    }
    return seconds;
}

// The view beside a bare list view of as many rows in the same place, with nobody
// listening to its notifications: what selecting costs the list itself. The two take
// turns, action sequence by action sequence, so that the load of the machine falls on
// both alike; each figure is the median of the rounds.
void CompareWithBareList(const ui::ListViewCtrl& view, const char* name, HWND mdiClient)
{
    RECT place = view.windowRect();
    MapWindowPoints(nullptr, mdiClient, reinterpret_cast<POINT*>(&place), 2);
    ui::ListViewCtrl bare;
    bare.create(mdiClient, place, WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS);
    bare.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    const int columns = Header_GetItemCount(ListView_GetHeader(view.handle()));
    for (int column = 0; column < columns; ++column)
        bare.insertColumn(column, "Column", 100);
    const int rows = view.itemCount();
    {
        const ui::RedrawHeld held(bare);
        bare.setItemCount(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row)
            bare.insertItem(row, ("PC" + std::to_string(row)).c_str());
    }
    std::vector<std::vector<double>> viewTimes(std::size(kActions)), bareTimes(std::size(kActions));
    for (int round = 0; round < kSelectionRounds; ++round) {
        bare.show(SW_HIDE);
        Settle();
        const std::vector<double> ofView = TimeSelections(view);
        bare.show(SW_SHOW);
        Settle();
        const std::vector<double> ofBare = TimeSelections(bare);
        for (size_t action = 0; action < std::size(kActions); ++action) {
            viewTimes[action].push_back(ofView[action]);
            bareTimes[action].push_back(ofBare[action]);
        }
    }
    bare.destroy();
    std::printf("  %s, %d rows (median of %d rounds): the view, a bare list view, the ratio\n", name, rows,
                kSelectionRounds);
    for (size_t action = 0; action < std::size(kActions); ++action) {
        const double ofView = Median(viewTimes[action]);
        const double ofBare = Median(bareTimes[action]);
        std::printf("    %-42s %8.3f s %8.3f s %6.2fx\n", kActions[action].what, ofView, ofBare,
                    ofBare > 0 ? ofView / ofBare : 0.0);
    }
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

bool Run(long computers)
{
    vos_test::TempFolder folder("computers-bench");
    if (!Load(folder.path(), computers)) {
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
    {
        CComputerMgrWnd window(console, site);
        Stopwatch opening;
        window.Show(frame.mdiClient());
        std::printf("%ld computers x %zu values\n", computers, std::size(kColumns));
        std::printf("  %-44s %8.3f s\n", "open (bind, first refresh)", opening.Seconds());
        for (int round = 1; round <= kRounds; ++round) {
            Stopwatch watch;
            window.Views().Computers().Refresh();
            std::printf("  %-44s %8.3f s\n", ("refresh of the computer view, round " + std::to_string(round)).c_str(),
                        watch.Seconds());
        }
        ok = window.Views().Computers().List().itemCount() == computers;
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
        ok = ok && wrong == 0;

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
        Stopwatch operations;
        window.ShowView(CComputerMgrWnd::kOperationsView, true);
        std::printf("  %-44s %8.3f s\n", "first refresh of the operations view", operations.Seconds());
        CompareWithBareList(window.Views().Operations().List(), "operations view", frame.mdiClient());
        window.ShowView(CComputerMgrWnd::kSchedulesView, true);
        CompareWithBareList(window.Views().Schedules().List(), "schedule view", frame.mdiClient());
    }
    frame.destroy();
    console.files->Release();
    if (!ok)
        std::printf("  (THE VIEW DID NOT LIST EVERY COMPUTER)\n");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {1000, 5000};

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
        ok = Run(size) && ok;
    return ok ? 0 : 1;
}
