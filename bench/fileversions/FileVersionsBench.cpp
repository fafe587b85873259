// How long File Versions takes to show a folder of N files: the dialog's own fill
// (selecting the folder in its tree), against the plain way side by side, in the
// same run: the same file calls, each row into the same kind of sorted list while
// it is shown and draws itself.
//
// The third figure is the file calls alone (time stamp and version of every file),
// the floor under any fill.
//
// Usage: fileversions_bench [N...]   (default 2000)
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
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
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"
#include "ui/CommonControls.h"
#include "ui/ResourceModule.h"

namespace {

constexpr int kRounds = 3;

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// N empty files whose names are not in sorted order.
bool MakeFiles(const std::string& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%05d.dll", (i % 2) ? "Lib" : "mod", (i * 7919) % count);
        const handles::FileHandle file(
            CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        if (!file)
            return false;
    }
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

// The median time of a fill and of the list's drawing after it; -1 when the list
// does not end with count rows.
template <class Prepare, class Fill> double TimedFill(HWND list, int count, Prepare&& prepare, Fill&& fill)
{
    std::vector<double> seconds;
    for (int round = 0; round < kRounds; ++round) {
        prepare();
        Pump();
        const Stopwatch watch;
        fill();
        UpdateWindow(list);
        Pump();
        seconds.push_back(watch.Seconds());
        if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != count)
            return -1;
    }
    return Median(seconds);
}

// The dialog's fill: the folder selected in the tree.
double DialogFill(HWND dialog, int count)
{
    HWND tree = GetDlgItem(dialog, IDC_FILE_VERSIONS_FOLDERS);
    HTREEITEM folder = FirstChildOf(tree, kRuntimeHeading);
    HTREEITEM other = FirstChildOf(tree, kConsoleHeading);
    return TimedFill(
        GetDlgItem(dialog, IDC_FILE_VERSIONS_FILES), count, [&] { Select(tree, other); },
        [&] { Select(tree, folder); });
}

// Every file of the folder with the texts File Versions shows for it, in the order
// the file search gives them.
template <class Row> void ForEachFile(const std::string& folder, Row&& row)
{
    WIN32_FIND_DATAA found{};
    const handles::FindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &found));
    if (!search)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::string path = folder + "\\" + found.cFileName;
        row(found.cFileName, FileTimeStampText(path), FileVersionText(path));
    } while (FindNextFileA(search.get(), &found));
}

void SetCell(HWND list, int row, int column, const std::string& text)
{
    LVITEMA cell{};
    cell.iSubItem = column;
    cell.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

// The plain way: every row into a shown, self-sorting list with drawing on.
double PlainFill(HWND dialog, const std::string& folder, int count)
{
    HWND list = GetDlgItem(dialog, IDC_FILE_VERSIONS_FILES);
    return TimedFill(
        list, count, [list] { SendMessageA(list, LVM_DELETEALLITEMS, 0, 0); },
        [&] {
            ForEachFile(folder, [list](char* name, const std::string& stamp, const std::string& version) {
                LVITEMA item{};
                item.mask = LVIF_TEXT;
                item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
                item.pszText = name;
                const int row = static_cast<int>(
                    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
                SetCell(list, row, 1, stamp);
                SetCell(list, row, 2, version);
            });
        });
}

// The file calls alone, for every file of the folder: what no fill can go below.
double FileCallsOnly(const std::string& folder)
{
    std::vector<double> seconds;
    for (int round = 0; round < kRounds; ++round) {
        const Stopwatch watch;
        ForEachFile(folder, [](char*, const std::string&, const std::string&) {});
        seconds.push_back(watch.Seconds());
    }
    return Median(seconds);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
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

    std::printf("files  file-versions-fill(s)  plain-fill(s)  file-calls-only(s)   (median of %d)\n", kRounds);
    for (int count : counts) {
        vos_test::TempFolder folder("fileversions-bench");
        vos_test::TempFolder other("fileversions-other");
        if (!MakeFiles(folder.path(), count))
            return 1;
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
        const double fill = DialogFill(window, count);
        const double plain = PlainFill(window, folder.path(), count);
        const double calls = FileCallsOnly(folder.path());
        std::printf("%5d  %21.3f  %13.3f  %18.3f\n", count, fill, plain, calls);
        DestroyWindow(window);
        Pump();
    }
    return 0;
}
