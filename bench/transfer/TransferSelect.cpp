// transfer_select_bench [GROUPS] [EXTENSIONS]: how long Select All and Select None
// take in the export and import windows when per-group files make the list long:
// GROUPS groups (default 1,000) and EXTENSIONS per-group extensions (default 3),
// which list GROUPS x EXTENSIONS rows and the two global ones. Each window is opened
// modeless over scripted servers (every privilege granted, the folder chosen at once,
// the storage's sizes unknown and so counted 0) and shown; then Select All, Select
// None, Select All and Select None are clicked in turn, each timed with the painting
// it leaves. Also times one recompute of what depends on the ticks (the export
// window's, all rows ticked) and choosing the folder again (the rows rebuilt). Prints
// each time beside the window's state afterwards, and closing the window apart.
//
// Run it with scripts/run-bench.sh transfer_select_bench 1000 3.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/support/Desktop.h"
#include "bench/support/Stopwatch.h"
#include "console/transfers/ExportDlg.h"
#include "console/transfers/ImportDlg.h"
#include "console/app/StringResources.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/FakeServers.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceModule.h"

namespace {

class GrantAll : public app_test::StackUnknown<vos_test::PrivilegeObjectStub> {
public:
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG, LONG, LONG, LONG) override { return S_OK; }
};

bool WriteSmall(const std::string& path)
{
    const handles::FileHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file.get(), path.data(), static_cast<DWORD>(path.size()), &written, nullptr) != FALSE;
    return ok;
}

// Dispatches what waits in the thread's queue: the folder choice a window posts
// itself as it opens.
void DispatchWaiting()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int CheckedCount(HWND list)
{
    int checked = 0;
    for (int i = 0, n = ListView_GetItemCount(list); i < n; ++i)
        checked += ListView_GetCheckState(list, i) ? 1 : 0;
    return checked;
}

std::string Text(HWND window, int id)
{
    char text[260] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

struct ClickTimes {
    double click = 0; // the button's work, up to the end of its message
    double paint = 0; // painting what it changed
};

// Clicks the button and lets the window paint what it changed.
ClickTimes Click(HWND window, int id)
{
    ClickTimes times;
    Stopwatch click;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    times.click = click.Seconds();
    Stopwatch paint;
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    times.paint = paint.Seconds();
    return times;
}

// The clicks and the refill in one opened window; required is the export's label of
// the required space (0 for the import window, which has none).
template <typename Dialog> void Clicks(const char* what, Dialog& dialog, int listId, int startId, int required)
{
    const HWND window = dialog.handle();
    const HWND list = GetDlgItem(window, listId);
    // Shown, so that what a click changes is painted as the user would see it.
    ShowWindow(window, SW_SHOW);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::printf("%s, %d rows:\n", what, ListView_GetItemCount(list));
    for (const int id :
         {IDC_TRANSFER_SELECT_ALL, IDC_TRANSFER_SELECT_NONE, IDC_TRANSFER_SELECT_ALL, IDC_TRANSFER_SELECT_NONE}) {
        const ClickTimes times = Click(window, id);
        std::printf("  %-12s %8.3f s (painting %.3f s)   %d ticked, start button %s%s%s\n",
                    id == IDC_TRANSFER_SELECT_ALL ? "Select All" : "Select None", times.click + times.paint,
                    times.paint, CheckedCount(list),
                    IsWindowEnabled(GetDlgItem(window, startId)) ? "enabled" : "disabled",
                    required ? ", required " : "", required ? Text(window, required).c_str() : "");
    }
    Click(window, IDC_TRANSFER_SELECT_ALL);
    if constexpr (std::is_same_v<Dialog, CExportDlg>) {
        // What a click costs at least: one recompute over every row, all ticked.
        Stopwatch recompute;
        dialog.UpdateFreeSpace();
        std::printf("  %-12s %8.3f s\n", "1 recompute", recompute.Seconds());
    }
    Stopwatch refill;
    dialog.OnBrowse();
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::printf("  %-12s %8.3f s   %d rows, %d ticked\n", "folder again", refill.Seconds(), ListView_GetItemCount(list),
                CheckedCount(list));
}

// Opens the window as the frame would, modeless, and clicks in it.
template <typename Dialog>
bool OpenAndClick(const char* what, ConsoleServices& console, const TransferServices& services, const int& browses,
                  UINT templateId, int listId, int startId, int required)
{
    Dialog dialog(console, services);
    const int browsesBefore = browses;
    Stopwatch open;
    if (!dialog.create(ui::resourceModule(), templateId, nullptr))
        return false;
    DispatchWaiting();
    if (browses != browsesBefore + 1)
        return false;
    std::printf("%s opened with its rows: %.3f s\n", what, open.Seconds());
    Clicks(what, dialog, listId, startId, required);
    Stopwatch close;
    dialog.end(0);
    std::printf("%s closed: %.3f s\n", what, close.Seconds());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int groups = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int extensions = argc > 2 ? std::atoi(argv[2]) : 3;
    PrintDesktop();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (!LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str())) {
        std::fprintf(stderr, "qv6eng.dll did not load\n");
        return 1;
    }
    ui::setResourceModule(StringSource().ModuleHandle());

    vos_test::TempFolder folder("select-bench");
    app_test::FakeFileObjects servers;
    GrantAll privileges;
    std::vector<SnapinFiles> snapins;
    for (int e = 0; e < extensions; ++e)
        snapins.push_back({"Snap-in " + std::to_string(e + 1), {".ex" + std::to_string(e + 1)}});
    for (int g = 0; g < groups; ++g)
        servers.groupManager.groups.push_back("Group" + std::to_string(g + 1));
    // The import window lists what the folder holds: the same files.
    WriteSmall(folder.file(kPrivilegeDataFile));
    WriteSmall(folder.file(kImportUserListName));
    for (const std::string& group : servers.groupManager.groups)
        for (const SnapinFiles& snapin : snapins)
            WriteSmall(folder.file(group + snapin.specs[0]));

    int browses = 0;
    vos_test::FakeConsole console(&servers, &privileges, "bench");
    TransferServices services;
    services.snapinFiles = [&] { return snapins; };
    services.browseFolder = [&](HWND, const char*) {
        ++browses;
        return folder.path();
    };
    services.diskFreeSpace = [](const std::string&, ULONGLONG& free) {
        free = 1ull << 40;
        return true;
    };

    if (!OpenAndClick<CExportDlg>("export window", console, services, browses, IDD_EXPORT, IDC_EXPORT_LIST,
                                  IDC_EXPORT_START, IDC_EXPORT_REQUIRED) ||
        !OpenAndClick<CImportDlg>("import window", console, services, browses, IDD_IMPORT, IDC_IMPORT_LIST,
                                  IDC_IMPORT_START, 0)) {
        std::fprintf(stderr, "a window did not open with its rows\n");
        return 1;
    }
    return 0;
}
