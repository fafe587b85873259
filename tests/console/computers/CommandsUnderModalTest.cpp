// The Computer Manager's own command reaching it again while the question or dialog
// that command opened is up (another program's message, or a second click queued
// before the first was handled), with the system's own boxes and dialogs: nothing
// opens twice and no second job runs, so a question is answered about what it showed.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <set>
#include <string>

namespace computers_test {
namespace {

constexpr int kComputers = 60;

// One run of the test: which command, in which view, which modal window it opens and how the
// second command reaches the window.
struct UnderModalCase {
    const char* name;
    WORD command;
    int view;
    const char* title; // part of the modal window's title
    int answer;        // the button the user presses in it
    bool queuedClicks; // two clicks queued before the first is handled; else posted while it is up
};

// What the timers inside the modal loops see and do.
struct Script {
    static inline const UnderModalCase* current = nullptr;
    static inline HWND window = nullptr;
    static inline HWND toolbar = nullptr;
    // Every distinct matching window seen over the whole case; a size above one means the question
    // or dialog opened a second time.
    static inline std::set<HWND> seen;
    static inline bool posted = false;
    // Counts timer ticks; at 30 ms each, 400 ticks bound a case to about twelve seconds.
    static inline int ticks = 0;
};

// Looks at each window of the thread, keeps going to the end so every visible dialog whose title
// holds the case's text goes into seen, and writes the first match into the HWND that found points
// to.
BOOL CALLBACK FindModal(HWND wnd, LPARAM found)
{
    // Sixteen characters hold "#32770"; a longer class name is cut short and cannot compare equal
    // to it.
    char className[16] = "";
    char title[256] = "";
    GetClassNameA(wnd, className, sizeof className);
    GetWindowTextA(wnd, title, sizeof title);
    if (IsWindowVisible(wnd) && std::string(className) == "#32770" &&
        std::string(title).find(Script::current->title) != std::string::npos) {
        Script::seen.insert(wnd);
        if (*reinterpret_cast<HWND*>(found) == nullptr)
            *reinterpret_cast<HWND*>(found) = wnd; // the topmost
    }
    return TRUE;
}

// Runs inside the modal loop. In the posted cases the first tick that finds the window posts the
// command twice and returns, and a later tick presses the answer, so the posts are dispatched
// while the window is still up; in the queued cases it answers at once.
void CALLBACK WhileTheModalWindowIsUp(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Gives up after 400 ticks and leaves the window up; the test then fails on ticks.
    if (++Script::ticks > 400) {
        KillTimer(nullptr, timer);
        return;
    }
    HWND top = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindModal, reinterpret_cast<LPARAM>(&top));
    if (top == nullptr)
        return;
    if (!Script::current->queuedClicks && !Script::posted) {
        // Another program's messages; the window's modal loop delivers them.
        PostMessageA(Script::window, WM_COMMAND, MAKEWPARAM(Script::current->command, 0), 0);
        // The second copy carries the toolbar as lParam, as a toolbar click does, and the first
        // carries zero, as a menu command does, so both ways in are covered.
        PostMessageA(Script::window, WM_COMMAND, MAKEWPARAM(Script::current->command, 0),
                     reinterpret_cast<LPARAM>(Script::toolbar));
        Script::posted = true;
        return;
    }
    SendMessageA(GetDlgItem(top, Script::current->answer), BM_CLICK, 0, 0);
}

// Returns -1 when the enumeration cannot start; otherwise counts each name until First or Next
// fails, then releases the handle.
long CountComputers(IComputerList& list)
{
    long handle = 0;
    if (FAILED(list.BeginComputers(&handle)))
        return -1;
    long count = 0;
    char name[260] = "";
    for (HRESULT hr = list.FirstComputer(handle, name, sizeof name); SUCCEEDED(hr);
         hr = list.NextComputer(handle, name, sizeof name))
        ++count;
    list.EndComputers(handle);
    return count;
}

long CountSchedules(IComputerList& list, const char* computer)
{
    long handle = 0;
    if (FAILED(list.BeginDowntimeSchedules(computer, &handle)))
        return -1;
    long count = 0;
    DowntimeSchedule record{};
    for (HRESULT hr = list.FirstDowntimeSchedule(handle, &record); SUCCEEDED(hr);
         hr = list.NextDowntimeSchedule(handle, &record))
        ++count;
    list.EndDowntimeSchedules(handle);
    return count;
}

TEST_F(ComputerMgrTest, ACommandThatReachesTheWindowAgainUnderItsOwnQuestionOrDialogRunsNothing)
{
    const UnderModalCase cases[] = {
        {"Create Schedule posted twice under its dialog", CComputerMgrWnd::kCmdCreateSchedule,
         CComputerMgrWnd::kSchedulesView, "Multiple Computers", IDOK, false},
        {"Create Schedule clicked twice before its dialog", CComputerMgrWnd::kCmdCreateSchedule,
         CComputerMgrWnd::kSchedulesView, "Multiple Computers", IDOK, true},
        {"Delete Computer posted twice under its question", CComputerMgrWnd::kCmdDeleteComputer,
         CComputerMgrWnd::kComputersView, "Computer Manager", IDYES, false},
        {"Delete Computer clicked twice before its question", CComputerMgrWnd::kCmdDeleteComputer,
         CComputerMgrWnd::kComputersView, "Computer Manager", IDYES, true},
    };
    // The site runs the real modal dialogs with their own loops, so posted messages are dispatched
    // while a dialog is up.
    site.realDialogs = true;
    for (const UnderModalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the store again for each case, since the case before emptied it.
        for (int i = 0; i < kComputers; ++i)
            ASSERT_EQ(S_OK, list->AddComputer(("WKS-" + std::to_string(i)).c_str()));
        CComputerMgrWnd& wnd = Open();
        wnd.ShowView(c.view, true);
        const ui::ListViewCtrl& rows = c.view == CComputerMgrWnd::kSchedulesView ? wnd.Views().Schedules().List()
                                                                                 : wnd.Views().Computers().List();
        SetFocus(rows.handle());
        PressKey(rows.handle(), VK_HOME);
        // Home, then Shift+End, selects every row, so the job covers all sixty computers.
        PressKey(rows.handle(), VK_END, {VK_SHIFT});
        Settle();
        ASSERT_GE(rows.itemCount(), kComputers);
        ASSERT_EQ(rows.itemCount(), rows.selectedCount());

        Script::current = &c;
        Script::window = wnd.handle();
        Script::toolbar = wnd.Bands().Toolbar(c.view);
        Script::seen.clear();
        Script::posted = false;
        Script::ticks = 0;
        // Puts the system's own boxes in force; the scripted prompt comes back after the case.
        UserPrompt* const scripted = ReplacePrompt(nullptr);
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, &WhileTheModalWindowIsUp);
        // Both commands are queued before either is handled; Settle dispatches the first, whose
        // modal window then delivers the second from inside its own loop.
        if (c.queuedClicks) {
            PostMessageA(wnd.handle(), WM_COMMAND, MAKEWPARAM(c.command, 0), reinterpret_cast<LPARAM>(Script::toolbar));
            PostMessageA(wnd.handle(), WM_COMMAND, MAKEWPARAM(c.command, 0), reinterpret_cast<LPARAM>(Script::toolbar));
            Settle();
        } else {
            ClickToolbarButton(Script::toolbar, c.command);
        }
        Settle();
        KillTimer(nullptr, timer);
        ReplacePrompt(scripted);

        EXPECT_EQ(1u, Script::seen.size()) << "the question or dialog opened again under itself";
        EXPECT_LT(Script::ticks, 400) << "a window stayed up";
        if (c.command == CComputerMgrWnd::kCmdCreateSchedule) {
            long schedules = 0;
            for (int i = 0; i < kComputers; ++i)
                schedules += CountSchedules(*list, ("WKS-" + std::to_string(i)).c_str());
            // Sixty in total means the job ran once; a second job would have added more.
            EXPECT_EQ(kComputers, schedules) << "one schedule per computer";
        } else {
            EXPECT_EQ(0, CountComputers(*list));
        }

        // Destroys the window through the client, so the next case opens a fresh one.
        SendMessageA(frame.mdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window->handle()), 0);
        window.reset();
        // Empties the store for the next case; after the delete case the names are already gone,
        // and the results are not checked.
        for (int i = 0; i < kComputers; ++i)
            list->DeleteComputer(("WKS-" + std::to_string(i)).c_str());
    }
}

} // namespace
} // namespace computers_test
