// How long File Versions takes to show a folder of N files that carry version
// resources, against the same file calls alone, taking turns round by round in one
// process on the same folder (the order flips every round, so neither side always
// runs first):
//
//   calls      the folder searched, the names sorted, then the time stamp and version
//              of every file on this thread: the floor under any fill (the anchor)
//   thread     the same calls on a thread of their own, as the fill makes them: under
//              load the window's thread was found slower at them than another thread
//   dialog     the dialog's own fill (selecting the folder in its tree), until the
//              last row is in the list and drawn
//
// It prints the medians of all three, the ratio of the dialog's median to each anchor's, the median of the rounds'
// own shares (what the list adds on top of the calls), and the pieces: the search and
// sort alone, how long the window's thread was busy in all during the dialog's fill
// (what the list costs there) and the longest it was busy with one message (how long
// a click or a paint may have to wait). Closing the window is timed apart and counts
// in no figure: without a window manager Wine waits about 2 s for one to answer.
//
// Usage: scripts/run-bench.sh fileversions_bench [--rounds R] [N...]   (default 2000 6000, 7 rounds)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Desktop.h"
#include "bench/support/Median.h"
#include "bench/support/Stopwatch.h"
#include "console/app/StringResources.h"
#include "console/frame/FileVersionDlg.h"
#include "console/frame/FileVersionInfo.h"
#include "console/snapins/SnapinMgr.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileVersionsDialog.h"
#include "tests/support/VersionResource.h"
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"
#include "ui/CommonControls.h"
#include "ui/ResourceModule.h"

namespace {

// Waits for one fill at most this long.
constexpr DWORD kFillBoundMs = 600000;

struct Busy {
    double total = 0;
    double longest = 0;
};

// Lets every pending message through, adding the time each took.
void Pump(Busy& busy)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const Stopwatch one;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        const double seconds = one.Seconds();
        busy.total += seconds;
        busy.longest = std::max(busy.longest, seconds);
    }
}

void Pump()
{
    Busy ignored;
    Pump(ignored);
}

// N copies of one module with a version resource, named out of sorted order.
bool MakeFiles(const std::string& folder, int count)
{
    const std::string model = folder + "\\..\\fileversions-model.dll";
    if (!version_test::CopyBlankModule(model) ||
        !version_test::WriteVersionResource(model, {{GetUserDefaultLangID(), 1252, "6.0.1.9", 200}}))
        return false;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%05d.dll", (i % 2) ? "Lib" : "mod", (i * 7919) % count);
        if (!CopyFileA(model.c_str(), (folder + "\\" + name).c_str(), FALSE))
            return false;
    }
    DeleteFileA(model.c_str());
    return true;
}

HTREEITEM FirstChildOf(HWND tree, const char* text)
{
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item != nullptr;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        char buffer[260] = {};
        TVITEMA tvItem{};
        tvItem.mask = TVIF_TEXT;
        tvItem.hItem = item;
        tvItem.pszText = buffer;
        tvItem.cchTextMax = sizeof buffer;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvItem));
        if (std::string(buffer) == text)
            return reinterpret_cast<HTREEITEM>(
                SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    }
    return nullptr;
}

void Select(HWND tree, HTREEITEM item)
{
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

void WaitForFill(CFileVersionDlg& dialog, const Stopwatch& watch, Busy& busy)
{
    while (dialog.IsFilling() && watch.Seconds() * 1000 < kFillBoundMs) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Pump(busy);
    }
}

struct DialogRound {
    double seconds = -1;
    Busy busy;
};

// One fill of the dialog: the empty folder selected first (and its fill let end), then
// the folder, then the window's messages until the fill has ended and the list is
// drawn. seconds stays -1 when the list does not end with count rows.
DialogRound DialogFill(CFileVersionDlg& dialog, int count)
{
    HWND tree = dialog.item(IDC_FILE_VERSIONS_FOLDERS);
    HWND list = dialog.item(IDC_FILE_VERSIONS_FILES);
    Busy unused;
    Select(tree, FirstChildOf(tree, kConsoleHeading));
    WaitForFill(dialog, Stopwatch(), unused);
    Pump();

    DialogRound round;
    const Stopwatch watch;
    Select(tree, FirstChildOf(tree, kRuntimeHeading));
    round.busy.total = round.busy.longest = watch.Seconds();
    WaitForFill(dialog, watch, round.busy);
    {
        const Stopwatch drawing;
        UpdateWindow(list);
        round.busy.total += drawing.Seconds();
        round.busy.longest = std::max(round.busy.longest, drawing.Seconds());
    }
    Pump(round.busy);
    const double seconds = watch.Seconds();
    if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == count)
        round.seconds = seconds;
    return round;
}

// The names of the folder sorted as the list shows them, as the fill gathers them.
std::vector<std::string> SortedNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    const handles::FindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &found));
    if (!search)
        return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search.get(), &found));
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
    });
    return names;
}

struct CallsRound {
    double seconds = 0;
    double searchAndSort = 0;
};

// The file calls alone, for every file of the folder: what no fill can go below.
CallsRound FileCallsOnly(const std::string& folder)
{
    CallsRound round;
    const Stopwatch watch;
    const std::vector<std::string> names = SortedNames(folder);
    round.searchAndSort = watch.Seconds();
    for (const std::string& name : names) {
        const std::string path = folder + "\\" + name;
        FileTimeStampText(path);
        FileVersionText(path);
    }
    round.seconds = watch.Seconds();
    return round;
}

// The same, on a thread of its own, waited for here.
CallsRound FileCallsOnThread(const std::string& folder)
{
    CallsRound round;
    std::thread calls([&round, &folder] { round = FileCallsOnly(folder); });
    calls.join();
    return round;
}

double Share(double fill, double calls)
{
    return calls > 0 ? 100.0 * (fill - calls) / calls : 0;
}

struct Figures {
    std::vector<double> calls;
    std::vector<double> onThread;
    std::vector<double> searchAndSort;
    std::vector<double> dialog;
    std::vector<double> shares;
    std::vector<double> busyTotal;
    std::vector<double> busyLongest;
};

// The three in turns, the order turned every round. False when a fill came short.
bool Alternate(CFileVersionDlg& dialog, const std::string& folder, int count, int rounds, Figures& figures)
{
    for (int round = 0; round < rounds; ++round) {
        CallsRound calls;
        CallsRound onThread;
        DialogRound fill;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0:
                calls = FileCallsOnly(folder);
                break;
            case 1:
                onThread = FileCallsOnThread(folder);
                break;
            default:
                fill = DialogFill(dialog, count);
                break;
            }
        }
        if (fill.seconds < 0)
            return false;
        figures.calls.push_back(calls.seconds);
        figures.onThread.push_back(onThread.seconds);
        figures.searchAndSort.push_back(calls.searchAndSort);
        figures.dialog.push_back(fill.seconds);
        figures.shares.push_back(Share(fill.seconds, calls.seconds));
        figures.busyTotal.push_back(fill.busy.total);
        figures.busyLongest.push_back(fill.busy.longest);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 7;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {2000, 6000};
    PrintDesktop();

    if (!LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str())) {
        std::printf("qv6eng.dll did not load\n");
        return 1;
    }
    ui::setResourceModule(StringSource().ModuleHandle());
    ui::initCommonControls();
    vos_test::RegistryRedirect registry("fileversions-bench");
    if (!registry.ok())
        return 1;

    std::printf("Medians of %d rounds, the three in turns; share = what the list adds to the calls on this "
                "thread; ratios of the dialog to each anchor.\n",
                rounds);
    std::printf("files  calls(s)  thread(s)  dialog(s)  ratio  ratio-to-thread  share-of-medians  median-share  "
                "search+sort(s)  window-busy(s)  longest-busy(ms)  close(s, apart)\n");
    std::fflush(stdout);
    for (int count : counts) {
        vos_test::TempFolder folder("fileversions-bench");
        vos_test::TempFolder other("fileversions-other");
        if (!MakeFiles(folder.path(), count)) {
            std::printf("the %d files could not be made\n", count);
            return 1;
        }
        const std::string runtime = folder.path() + "\\";
        const std::string console = other.path() + "\\";
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, kRuntimeFolderKey, kFolderValue, REG_SZ, runtime.c_str(),
                        static_cast<DWORD>(runtime.size() + 1));
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, kConsoleFolderKey, kFolderValue, REG_SZ, console.c_str(),
                        static_cast<DWORD>(console.size() + 1));

        CSnapinMgr snapins;
        CFileVersionDlg dialog(snapins);
        HWND window = dialog.create(ui::resourceModule(), IDD_FILE_VERSIONS, nullptr);
        if (window == nullptr)
            return 1;
        ShowWindow(window, SW_SHOW);
        Pump();
        // Each file read once before any figure, so none of them pays for a cold cache.
        FileCallsOnly(folder.path());
        Figures figures;
        if (!Alternate(dialog, folder.path(), count, rounds, figures)) {
            std::printf("the list did not end with the %d rows\n", count);
            return 1;
        }
        const Stopwatch closing;
        DestroyWindow(window);
        Pump();
        const double closed = closing.Seconds();

        const double calls = Median(figures.calls);
        const double onThread = Median(figures.onThread);
        const double fill = Median(figures.dialog);
        std::printf("%5d  %8.3f  %9.3f  %9.3f  %5.3f  %15.3f  %15.1f%%  %11.1f%%  %14.3f  %14.3f  %16.1f  %15.3f\n",
                    count, calls, onThread, fill, calls > 0 ? fill / calls : 0, onThread > 0 ? fill / onThread : 0,
                    Share(fill, calls), Median(figures.shares), Median(figures.searchAndSort),
                    Median(figures.busyTotal), Median(figures.busyLongest) * 1000, closed);
        std::fflush(stdout);
    }
    return 0;
}
