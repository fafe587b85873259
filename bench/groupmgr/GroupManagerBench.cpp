// groupmgr_bench [groups] [members] [network]: the Group Manager over the stand-in
// file-objects server with `groups` groups (default 1,000) holding `members` users
// (default 10,000), and two directory groups of `network` users each (default
// 1,000). Prints the time from the command to a painted window, the time to fill
// one group's Users folder, the time to add the whole first directory group to a
// new group, with the longest wait between two progress updates (the longest a
// Cancel can wait to be seen), the time to drop that directory group again (every
// user already in a group: one status line each), and how long an add of the
// second directory group takes to end once Cancel is pressed halfway; the adds with
// the part of them spent closing the progress window; the parts of the window that
// take a re-drop's time (progress text, bar, status list, groups tree), watched in
// one more re-drop. Last, as the baseline, the time the group manager alone takes
// for the finds and adds of the two drops, and the re-drop's time beyond its finds.
//
// Run under wine64 from the build's bin folder, in a prefix with a display, inside
// a Wine virtual desktop as the console itself runs headless:
//   VOS_BIN_DIR=$PWD wine64 explorer /desktop=B,1280x1024 cmd /c
//     'groupmgr_bench.exe 1000 10000 1000 > Z:\tmp\groupmgr.txt'   (one line)
// Straight on an Xvfb display with no window manager, Wine waits about 2 s for each
// hidden top-level window to be taken off the screen, and closing the progress
// window shows that wait.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/groups/GroupMgrDlg.h"
#include "handles/ComPtr.h"
#include "console/app/StringResources.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "outside/language/dialogs/ProgressDialogIds.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceModule.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

class GrantAll : public vos_test::PrivilegeObjectStub {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG, LONG, LONG, LONG) override { return S_OK; }
};

// The longest gap between two texts of the progress window.
Clock::time_point g_lastText;
double g_longestGap = 0;
int g_texts = 0;
// Cancel is pressed at the first text that shows this many users done (0: never).
// The window shows its progress a few times a second, not once a user, so the bar's
// position says how far the add has come.
int g_cancelAt = 0;
int g_cancelledAt = 0;
Clock::time_point g_cancelPressed;
// From the progress window's destruction asked to its text's WM_DESTROY. Under
// wine64 on Xvfb here, hiding any shown top-level window took about 2 s, a bare
// progress window without an owner too: that part is the display's, not the add's.
Clock::time_point g_closeAsked;
double g_closing = 0;

// Where a drop's time goes in the window: the time spent inside the progress text's
// and bar's setting and painting, the status list's insertions and painting, and
// the groups tree's refresh of the target's folders.
enum Part { kText, kBar, kStatusList, kGroupsTree, kParts };
double g_partMs[kParts] = {};
int g_depth[kParts] = {};

template <typename Call> LRESULT Timed(Part part, Call&& call)
{
    if (g_depth[part]++ > 0) {
        const LRESULT result = call();
        --g_depth[part];
        return result;
    }
    const auto start = Clock::now();
    const LRESULT result = call();
    g_partMs[part] += Ms(start);
    --g_depth[part];
    return result;
}

void ResetParts()
{
    for (double& ms : g_partMs)
        ms = 0;
}

LRESULT CALLBACK WatchPart(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    const Part part = static_cast<Part>(id);
    const bool timed = msg == WM_PAINT || msg == WM_ERASEBKGND ||
        (part == kBar && (msg == PBM_STEPIT || msg == PBM_SETPOS)) || (part == kStatusList && msg == LVM_INSERTITEMA) ||
        (part == kGroupsTree && msg == TVM_EXPAND);
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(window, &WatchPart, id);
    if (!timed)
        return DefSubclassProc(window, msg, wParam, lParam);
    return Timed(part, [&] { return DefSubclassProc(window, msg, wParam, lParam); });
}

LRESULT CALLBACK WatchText(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (msg == WM_PAINT)
        return Timed(kText, [&] { return DefSubclassProc(window, msg, wParam, lParam); });
    if (msg == WM_SETTEXT) {
        if (g_texts++ > 0 && Ms(g_lastText) > g_longestGap)
            g_longestGap = Ms(g_lastText);
        g_lastText = Clock::now();
        HWND progress = GetParent(window);
        const int done = static_cast<int>(SendDlgItemMessageA(progress, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
        if (g_cancelAt > 0 && g_cancelledAt == 0 && done >= g_cancelAt) {
            // As a click does it: the command waits in the queue until the add
            // lets messages through.
            PostMessageA(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(progress, IDCANCEL)));
            g_cancelPressed = Clock::now();
            g_cancelledAt = done;
        }
        return Timed(kText, [&] { return DefSubclassProc(window, msg, wParam, lParam); });
    } else if (msg == WM_DESTROY) {
        g_closing = Ms(g_closeAsked);
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (reinterpret_cast<INT_PTR>(create->hMenu) == IDC_PROGRESS_TEXT)
            SetWindowSubclass(reinterpret_cast<HWND>(wParam), &WatchText, 1, 0);
        else if (reinterpret_cast<INT_PTR>(create->hMenu) == IDC_PROGRESS_BAR)
            SetWindowSubclass(reinterpret_cast<HWND>(wParam), &WatchPart, kBar, 0);
    } else if (code == HCBT_DESTROYWND && GetDlgItem(reinterpret_cast<HWND>(wParam), IDC_PROGRESS_TEXT) != nullptr) {
        g_closeAsked = Clock::now();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    const int groupCount = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int memberCount = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int networkCount = argc > 3 ? std::atoi(argv[3]) : 1000;

    vos_test::TempFolder storage("groupmgr-bench");
    {
        std::ofstream out(storage.file("fogroups.dat"), std::ios::binary);
        out << "VOSGROUPS\t1\r\nDEFAULT\tGroup 0\r\n";
        for (int g = 0; g < groupCount; ++g)
            out << "GROUP\tGroup " << g << "\r\n";
        for (int m = 0; m < memberCount; ++m)
            out << "USER\tGroup " << m % groupCount << "\tuser" << m << "\r\n";
        for (const char* group : {"Staff", "Temps"}) {
            out << "DIR\t3\t\t" << group << "\r\n";
            for (int n = 0; n < networkCount; ++n)
                out << "DIR\t2\t" << group << '\t' << group << n << "\r\n";
        }
    }
    const handles::ComApartment apartment;
    if (vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll") != S_OK ||
        !LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str())) {
        std::printf("set-up failed\n");
        return 1;
    }
    ui::setResourceModule(StringSource().ModuleHandle());
    IFileObjects* files = nullptr;
    CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                     reinterpret_cast<void**>(&files));
    const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
    files->Initialize(location.c_str(), static_cast<DWORD>(location.size()));
    GrantAll privileges;
    vos_test::FakeConsole console(files, &privileges, "bench");

    const auto opened = Clock::now();
    CGroupMgrDlg dialog(console, [] { return std::vector<std::string>{".fw"}; });
    dialog.CreateModeless(nullptr);
    dialog.show(SW_SHOW);
    // The posted load, then the first paint with the trees filled.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    dialog.update();
    std::printf("%d groups, %d members: painted window after %.0f ms\n", groupCount, memberCount, Ms(opened));

    const auto folder = Clock::now();
    const ui::TreeViewCtrl& tree = dialog.GroupsTree();
    tree.expand(tree.child(dialog.FindGroupItem("Group 0")));
    std::printf("one group's Users folder (%d users): %.0f ms\n", memberCount / groupCount, Ms(folder));

    const ui::TreeViewCtrl& sources = dialog.SourcesTree();
    sources.expand(sources.root());
    tree.select(tree.root());
    handles::Hook hook(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId()));
    const auto added = Clock::now();
    dialog.Drops().AddDroppedNetworkGroup(sources.child(sources.root()));
    const double total = Ms(added);
    hook.reset();
    std::printf("network group of %d users into a new group: %.0f ms (%.1f ms a user), closing the progress "
                "window %.0f ms of it; longest wait between progress updates %.0f ms\n",
                networkCount, total, total / (networkCount > 0 ? networkCount : 1), g_closing, g_longestGap);

    // The same directory group dropped again on its group: every user is in a group
    // already, so each one only adds a status line. Timed bare first, as the user
    // meets it: watching the window's parts subclasses them, and under Wine a
    // subclassed control costs a server call or two on every message (its subclass
    // data is a window property), which doubled the status list's share. The parts
    // come from a second drop with the watches on; only their shares are read there.
    const auto again = Clock::now();
    dialog.Drops().AddDroppedNetworkGroup(sources.child(sources.root()));
    const double redrop = Ms(again);
    std::printf("the same network group dropped again (%d status lines): %.0f ms (%.1f ms a line); status list "
                "holds %d lines\n",
                networkCount, redrop, redrop / (networkCount > 0 ? networkCount : 1), dialog.StatusList().itemCount());
    g_texts = 0;
    ResetParts();
    SetWindowSubclass(dialog.StatusList().handle(), &WatchPart, kStatusList, 0);
    SetWindowSubclass(tree.handle(), &WatchPart, kGroupsTree, 0);
    hook.reset(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId()));
    const auto watched = Clock::now();
    dialog.Drops().AddDroppedNetworkGroup(sources.child(sources.root()));
    const double watchedMs = Ms(watched);
    hook.reset();
    RemoveWindowSubclass(dialog.StatusList().handle(), &WatchPart, kStatusList);
    RemoveWindowSubclass(tree.handle(), &WatchPart, kGroupsTree);
    std::printf("  dropped once more with its parts watched: %.0f ms, of it progress text %.0f ms, progress bar %.0f "
                "ms, status list %.0f ms, groups tree %.0f ms, closing the progress window %.0f ms\n",
                watchedMs, g_partMs[kText], g_partMs[kBar], g_partMs[kStatusList], g_partMs[kGroupsTree], g_closing);

    if (networkCount > 1) {
        g_texts = 0;
        g_cancelAt = networkCount / 2;
        g_cancelledAt = 0;
        tree.select(tree.root());
        hook.reset(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId()));
        dialog.Drops().AddDroppedNetworkGroup(sources.nextSibling(sources.child(sources.root())));
        const double ending = Ms(g_cancelPressed);
        hook.reset();
        if (g_cancelledAt == 0)
            std::printf("Cancel was never pressed: the progress never showed %d of %d users done\n", g_cancelAt,
                        networkCount);
        else
            std::printf("Cancel pressed at user %d of %d: the add ended %.0f ms after it, closing the progress "
                        "window %.0f ms of it\n",
                        g_cancelledAt, networkCount, ending, g_closing);
    }
    dialog.destroy();

    // The group manager alone doing what the two drops asked of it, as the baseline
    // of the window's own cost: a find for each of the users already in a group, and
    // a find and an add for each new one.
    IGroupManager* groups = nullptr;
    files->GetGroupManager(&groups);
    if (groups != nullptr && SUCCEEDED(groups->AddGroup("Baseline"))) {
        const auto finds = Clock::now();
        for (int n = 0; n < networkCount; ++n) {
            bool found = false;
            char group[260] = "";
            groups->FindUserGroup(("Staff" + std::to_string(n)).c_str(), &found, group);
        }
        const double findOnly = Ms(finds);
        const auto adds = Clock::now();
        for (int n = 0; n < networkCount; ++n) {
            const std::string user = "Guest" + std::to_string(n);
            bool found = false;
            char group[260] = "";
            groups->FindUserGroup(user.c_str(), &found, group);
            groups->AddUser("Baseline", user.c_str());
        }
        std::printf("baseline, the group manager alone: %d finds %.0f ms; %d finds and adds %.0f ms\n", networkCount,
                    findOnly, networkCount, Ms(adds));
        if (redrop > 0)
            std::printf("the re-drop's time beyond its finds (the window's share): %.0f ms, %.1f%%\n",
                        redrop - findOnly, 100.0 * (redrop - findOnly) / redrop);
    }
    files->Release();
    return 0;
}
