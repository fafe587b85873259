// How long File Versions takes to show a folder of N files that carry version
// resources, and what the list adds to the file calls, in the same run:
//
//   before     the former fill: on the window's thread, the names sorted first, every
//              row into a self-sorting list (LVS_SORTASCENDING) with its drawing held
//   dialog     the dialog's own fill (selecting the folder in its tree), until the
//              last row is in the list and drawn
//   calls      the file calls alone (time stamp and version of every file), the
//              floor under any fill
//   longest    the longest the window's thread was busy with one message during the
//              dialog's fill: how long a click or a paint may have to wait
//
// with the share the list adds on top of the calls, before and now.
//
// Usage: fileversions_bench [--rounds R] [N...]   (default 2000, 3 rounds)
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/Median.h"
#include "bench/support/Stopwatch.h"
#include "console/app/StringResources.h"
#include "console/frame/FileVersionDlg.h"
#include "console/frame/FileVersionInfo.h"
#include "console/snapins/SnapinMgr.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileVersionsDialog.h"
#include "tests/console/frame/VersionResource.h"
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"
#include "ui/CommonControls.h"
#include "ui/RedrawHeld.h"
#include "ui/ResourceModule.h"

namespace {

// Waits for one fill at most this long.
constexpr DWORD kFillBoundMs = 600000;

// Lets every pending message through; answers the longest one took, in seconds.
double Pump()
{
    double longest = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const Stopwatch one;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        longest = std::max(longest, one.Seconds());
    }
    return longest;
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

struct DialogFigures {
    double seconds = -1;
    double longestBusy = 0;
};

// The dialog's fill: the folder selected in the tree, then the window's messages
// until the fill has ended and the list is drawn. -1 when the list does not end with
// count rows.
DialogFigures DialogFill(CFileVersionDlg& dialog, int count, int rounds)
{
    HWND tree = dialog.item(IDC_FILE_VERSIONS_FOLDERS);
    HWND list = dialog.item(IDC_FILE_VERSIONS_FILES);
    HTREEITEM folder = FirstChildOf(tree, kRuntimeHeading);
    HTREEITEM other = FirstChildOf(tree, kConsoleHeading);
    std::vector<double> seconds;
    std::vector<double> busy;
    for (int round = 0; round < rounds; ++round) {
        Select(tree, other);
        while (dialog.IsFilling())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT), Pump();
        Pump();
        double longest = 0;
        const Stopwatch watch;
        Select(tree, folder);
        longest = watch.Seconds();
        while (dialog.IsFilling() && watch.Seconds() * 1000 < kFillBoundMs) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            longest = std::max(longest, Pump());
        }
        UpdateWindow(list);
        longest = std::max(longest, Pump());
        seconds.push_back(watch.Seconds());
        busy.push_back(longest);
        if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != count)
            return {};
    }
    return {Median(seconds), Median(busy)};
}

// The names of the folder sorted as the list sorts them, as the former fill did.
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

void SetCell(HWND list, int row, int column, const std::string& text)
{
    LVITEMA cell{};
    cell.iSubItem = column;
    cell.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

// The former fill, in the dialog's own list made self-sorting again for the time.
double BeforeFill(HWND dialog, const std::string& folder, int count, int rounds)
{
    HWND list = GetDlgItem(dialog, IDC_FILE_VERSIONS_FILES);
    const LONG_PTR style = GetWindowLongPtrA(list, GWL_STYLE);
    SetWindowLongPtrA(list, GWL_STYLE, style | LVS_SORTASCENDING);
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
        Pump();
        const Stopwatch watch;
        {
            const ui::RedrawHeld held(list);
            for (const std::string& name : SortedNames(folder)) {
                const std::string path = folder + "\\" + name;
                const std::string stamp = FileTimeStampText(path);
                const std::string version = FileVersionText(path);
                LVITEMA item{};
                item.mask = LVIF_TEXT;
                item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
                item.pszText = const_cast<char*>(name.c_str());
                const int row = static_cast<int>(
                    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
                SetCell(list, row, 1, stamp);
                SetCell(list, row, 2, version);
            }
        }
        UpdateWindow(list);
        Pump();
        seconds.push_back(watch.Seconds());
        if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != count)
            seconds.back() = -1;
    }
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    SetWindowLongPtrA(list, GWL_STYLE, style);
    return Median(seconds);
}

// The file calls alone, for every file of the folder: what no fill can go below.
double FileCallsOnly(const std::string& folder, int rounds)
{
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        const Stopwatch watch;
        for (const std::string& name : SortedNames(folder)) {
            const std::string path = folder + "\\" + name;
            FileTimeStampText(path);
            FileVersionText(path);
        }
        seconds.push_back(watch.Seconds());
    }
    return Median(seconds);
}

double Share(double fill, double calls)
{
    return calls > 0 ? 100.0 * (fill - calls) / calls : 0;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts.push_back(2000);

    if (!LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str())) {
        std::printf("qv6eng.dll did not load\n");
        return 1;
    }
    ui::setResourceModule(StringSource().ModuleHandle());
    ui::initCommonControls();
    vos_test::RegistryRedirect registry("fileversions-bench");
    if (!registry.ok())
        return 1;

    std::printf("files  before(s)  dialog(s)  calls(s)  list-adds-before  list-adds-now  longest-busy(ms)"
                "   (median of %d)\n",
                rounds);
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
        FileCallsOnly(folder.path(), 1);
        const double before = BeforeFill(window, folder.path(), count, rounds);
        const DialogFigures now = DialogFill(dialog, count, rounds);
        const double calls = FileCallsOnly(folder.path(), rounds);
        std::printf("%5d  %9.3f  %9.3f  %8.3f  %15.1f%%  %12.1f%%  %16.1f\n", count, before, now.seconds, calls,
                    Share(before, calls), Share(now.seconds, calls), now.longestBusy * 1000);
        DestroyWindow(window);
        Pump();
    }
    return 0;
}
