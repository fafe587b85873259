// groupmgr_bench [groups] [members] [network]: the Group Manager over the stand-in
// file-objects server with `groups` groups (default 1,000) holding `members` users
// (default 10,000), and two directory groups of `network` users each (default
// 1,000). Prints the time from the command to a painted window, the time to fill
// one group's Users folder, the time to add the whole first directory group to a
// new group, with the longest wait between two progress updates (the longest a
// Cancel can wait to be seen). Then the re-drop of that directory group on its
// group (every user already in a group: one status line each) in five rounds, each
// in turn with its anchor, the group manager's finds of the same users in the same
// process on the same data: every round's times, the medians, and the time beyond
// the finds with its share of the re-drop. Then the parts of the window that take a
// re-drop's time (progress text, bar, status list, groups tree), watched in one more
// re-drop, and how long an add of the second directory group takes to end once
// Cancel is pressed halfway.
//
// Closing the progress window is printed apart from every figure. Run it with
//   scripts/run-bench.sh groupmgr_bench 1000 10000 3000
// (the first line of the output names the desktop its windows ran in).
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/Desktop.h"
#include "bench/support/Median.h"
#include "console/groups/GroupMgrDlg.h"
#include "handles/ComPtr.h"
#include "console/app/StringResources.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "outside/language/ResourceIds.h"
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
// How long after the Cancel the add's box that tells how far it came showed; -1 until it does.
double g_toldAfterMs = -1;
// From the progress window's destruction asked to its text's WM_DESTROY. Under
// wine64 on Xvfb here, hiding any shown top-level window took about 2 s, a bare
// progress window without an owner too: that part is the display's, not the add's.
Clock::time_point g_closeAsked;
double g_closing = 0;
// Whether the progress window's text and bar are watched: the timed rounds leave
// them bare, as the user meets them.
bool g_watchParts = true;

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
    if (code == HCBT_CREATEWND && g_watchParts) {
        const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (reinterpret_cast<INT_PTR>(create->hMenu) == IDC_PROGRESS_TEXT)
            SetWindowSubclass(reinterpret_cast<HWND>(wParam), &WatchText, 1, 0);
        else if (reinterpret_cast<INT_PTR>(create->hMenu) == IDC_PROGRESS_BAR)
            SetWindowSubclass(reinterpret_cast<HWND>(wParam), &WatchPart, kBar, 0);
    } else if (code == HCBT_DESTROYWND && GetDlgItem(reinterpret_cast<HWND>(wParam), IDC_PROGRESS_TEXT) != nullptr) {
        g_closeAsked = Clock::now();
    } else if (code == HCBT_ACTIVATE && g_cancelledAt > 0 && g_toldAfterMs < 0) {
        // A cancelled add tells in a box how far it came: answered as the user does.
        char className[16] = {};
        GetClassNameA(reinterpret_cast<HWND>(wParam), className, sizeof className);
        if (lstrcmpA(className, "#32770") == 0) {
            g_toldAfterMs = Ms(g_cancelPressed);
            PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

constexpr int kRounds = 5;

double Percent(double part, double whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

// The directory group dropped again on the selected group, with the status list
// cleared first as the user clears it. The time up to the progress window's
// destruction; what closing it took from there is left in g_closing.
double Redrop(CGroupMgrDlg& dialog, HTREEITEM source)
{
    SendMessageA(dialog.handle(), WM_COMMAND, MAKEWPARAM(ID_GM_CLEAR_STATUS_MESSAGES, 0), 0);
    handles::Hook hook(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId()));
    const auto start = Clock::now();
    g_closeAsked = start;
    dialog.Drops().AddDroppedNetworkGroup(source);
    g_closing = Ms(g_closeAsked);
    return std::chrono::duration<double, std::milli>(g_closeAsked - start).count();
}

// What the storage does for a re-drop of prefix0..prefix(count-1): a find each.
double FindAll(IGroupManager& groups, const std::string& prefix, int count)
{
    const auto start = Clock::now();
    for (int n = 0; n < count; ++n) {
        bool found = false;
        char group[260] = "";
        groups.FindUserGroup((prefix + std::to_string(n)).c_str(), &found, group);
    }
    return Ms(start);
}

} // namespace

int main(int argc, char** argv)
{
    const int groupCount = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int memberCount = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int networkCount = argc > 3 ? std::atoi(argv[3]) : 1000;
    PrintDesktop();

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
    // already, so each one only adds a status line. Its anchor is what the storage
    // does for it, the finds of the same users in the same group manager, and the
    // two take turns round by round (which goes first alternating too), so that a
    // change of the machine's load reaches both alike. The status list is cleared
    // before each re-drop, as the user clears it, so every round starts from the
    // same window. Closing the progress window is printed apart: on a display
    // without a window manager it is Wine's wait for one.
    IGroupManager* groups = nullptr;
    files->GetGroupManager(&groups);
    std::vector<double> redrops;
    std::vector<double> findTimes;
    std::vector<double> beyond;
    g_watchParts = false;
    for (int round = 1; round <= kRounds; ++round) {
        double redropMs = 0;
        double findsMs = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 1))
                redropMs = Redrop(dialog, sources.child(sources.root()));
            else
                findsMs = FindAll(*groups, "Staff", networkCount);
        }
        redrops.push_back(redropMs);
        findTimes.push_back(findsMs);
        beyond.push_back(redropMs - findsMs);
        std::printf("round %d: re-drop %.0f ms (%d status lines), closing the progress window %.0f ms apart; its %d "
                    "finds alone %.0f ms; beyond the finds %.0f ms (%.1f%%)\n",
                    round, redropMs, dialog.StatusList().itemCount(), g_closing, networkCount, findsMs,
                    redropMs - findsMs, Percent(redropMs - findsMs, redropMs));
    }
    std::printf("re-drop of %d users already in a group, median of %d rounds: %.0f ms (slowest %.0f ms); their finds "
                "alone %.0f ms; beyond the finds %.0f ms, %.1f%% of the re-drop\n",
                networkCount, kRounds, Median(redrops), *std::max_element(redrops.begin(), redrops.end()),
                Median(findTimes), Median(beyond), Percent(Median(beyond), Median(redrops)));

    // Where the window's part goes, watched in one more re-drop: watching the parts
    // subclasses them, and under Wine a subclassed control costs a server call or
    // two on every message (its subclass data is a window property), which doubled
    // the status list's share; only the parts' shares are read there.
    SendMessageA(dialog.handle(), WM_COMMAND, MAKEWPARAM(ID_GM_CLEAR_STATUS_MESSAGES, 0), 0);
    g_texts = 0;
    ResetParts();
    SetWindowSubclass(dialog.StatusList().handle(), &WatchPart, kStatusList, 0);
    SetWindowSubclass(tree.handle(), &WatchPart, kGroupsTree, 0);
    g_watchParts = true;
    const double watchedMs = Redrop(dialog, sources.child(sources.root()));
    RemoveWindowSubclass(dialog.StatusList().handle(), &WatchPart, kStatusList);
    RemoveWindowSubclass(tree.handle(), &WatchPart, kGroupsTree);
    std::printf("  re-dropped once more with its parts watched: %.0f ms, of it progress text %.0f ms, progress bar "
                "%.0f ms, status list %.0f ms, groups tree %.0f ms; closing the progress window %.0f ms apart\n",
                watchedMs, g_partMs[kText], g_partMs[kBar], g_partMs[kStatusList], g_partMs[kGroupsTree], g_closing);

    if (networkCount > 1) {
        g_texts = 0;
        g_cancelAt = networkCount / 2;
        g_cancelledAt = 0;
        tree.select(tree.root());
        hook.reset(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId()));
        dialog.Drops().AddDroppedNetworkGroup(sources.nextSibling(sources.child(sources.root())));
        hook.reset();
        if (g_cancelledAt == 0)
            std::printf("Cancel was never pressed: the progress never showed %d of %d users done\n", g_cancelAt,
                        networkCount);
        else
            std::printf("Cancel pressed at user %d of %d: the add ended and told how far it came %.0f ms after "
                        "it, closing the progress window %.0f ms of it\n",
                        g_cancelledAt, networkCount, g_toldAfterMs, g_closing);
    }
    dialog.destroy();
    files->Release();
    return 0;
}
