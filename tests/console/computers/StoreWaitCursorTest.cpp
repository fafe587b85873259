// A store that waits out another program's lock answers only after seconds, on the
// window's own thread: the wait cursor shows over every call the Computer Manager
// makes of it (asking for the list, binding, reading, refreshing, writing), and the
// cursor that was there comes back once the window's loop is idle again.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <commctrl.h>

#include "console/computers/dialogs/DowntimeInfoDlg.h"
#include "tests/console/computers/ForwardingComputerList.h"

namespace computers_test {
namespace {

HCURSOR WaitShape()
{
    return LoadCursorA(nullptr, IDC_WAIT);
}

// What the store sees of the cursor at each call it is asked.
struct CursorSeen {
    int calls = 0;
    int withoutWait = 0;
    void Look()
    {
        ++calls;
        if (GetCursor() != WaitShape())
            ++withoutWait;
    }
};

class CursorWatchingList : public ForwardingComputerList {
public:
    CursorWatchingList(IComputerList& inner, CursorSeen& seen) : ForwardingComputerList(inner), m_seen(seen) {}

protected:
    void BeforeCall() override { m_seen.Look(); }

private:
    CursorSeen& m_seen;
};

class CursorWatchingFiles : public FilesHandingOut {
public:
    CursorWatchingFiles(IComputerList& list, CursorSeen& seen) : FilesHandingOut(list), m_seen(seen) {}
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** list) override
    {
        m_seen.Look();
        return FilesHandingOut::GetComputerList(list);
    }

private:
    CursorSeen& m_seen;
};

class StoreWaitCursorTest : public ComputerMgrTest {
protected:
    // Lets the thread's loop run until it is idle and the cursor has come back, for
    // at most two seconds.
    static HCURSOR CursorOnceIdle()
    {
        const DWORD start = GetTickCount();
        while (GetCursor() == WaitShape() && GetTickCount() - start < 2000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            PumpMessages();
        }
        return GetCursor();
    }
};

TEST_F(StoreWaitCursorTest, EveryStoreCallShowsTheWaitCursorUntilTheWindowIsIdle)
{
    DowntimeSchedule record{};
    record.recurrence = 1;
    SYSTEMTIME day{2026, 3, 1, 2, 22, 0, 0, 0};
    SystemTimeToFileTime(&day, &record.start_date);
    record.disable_time = record.start_date;
    record.enable_time = record.start_date;
    long id = 0;
    ASSERT_EQ(S_OK, list->AddDowntimeSchedule("WKS-1", &record, &id));
    CursorSeen seen;
    CursorWatchingList store(*list, seen);
    CursorWatchingFiles watchedFiles(store, seen);
    console.files = &watchedFiles;
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);

    struct Step {
        const char* what;
        std::function<void(CComputerMgrWnd&)> act;
    };
    const Step steps[] = {
        {"switch to the schedules by their tab",
         [](CComputerMgrWnd& wnd) {
             RECT tab{};
             wnd.Tabs().send(TCM_GETITEMRECT, CComputerMgrWnd::kSchedulesView, reinterpret_cast<LPARAM>(&tab));
             ClickAt(wnd.Tabs(), tab);
         }},
        {"refresh",
         [](CComputerMgrWnd& wnd) {
             ClickToolbarButton(wnd.Bands().Toolbar(CComputerMgrWnd::kSchedulesView), CComputerMgrWnd::kCmdRefresh);
         }},
        {"modify by Enter",
         [this, arrow, &seen](CComputerMgrWnd& wnd) {
             const ui::ListViewCtrl& view = wnd.Views().Schedules().List();
             SetFocus(view);
             PressKey(view, VK_HOME);
             PressKey(view, VK_DOWN);
             EXPECT_EQ(arrow, CursorOnceIdle());
             site.dialogScript = [](HWND dialog) {
                 SetDlgItemTextA(dialog, CDowntimeInfoDlg::kCommentEdit, "Changed");
             };
             seen = CursorSeen{};
             PressKey(view, VK_RETURN);
         }},
    };

    CComputerMgrWnd& wnd = Open();
    EXPECT_GT(seen.calls, 0) << "opening";
    EXPECT_EQ(0, seen.withoutWait) << "opening: bind and first read";
    EXPECT_EQ(arrow, CursorOnceIdle()) << "opening";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        seen = CursorSeen{};
        step.act(wnd);
        EXPECT_GT(seen.calls, 0);
        EXPECT_EQ(0, seen.withoutWait) << "of " << seen.calls << " calls";
        EXPECT_EQ(arrow, CursorOnceIdle());
    }
    // The modify went through the watched store.
    long handle = 0;
    ASSERT_EQ(S_OK, list->BeginDowntimeSchedules("WKS-1", &handle));
    DowntimeSchedule stored{};
    ASSERT_EQ(S_OK, list->FirstDowntimeSchedule(handle, &stored));
    EXPECT_STREQ("Changed", stored.remarks);
    list->EndDowntimeSchedules(handle);
    // The window goes before the watched store does.
    SendMessageA(frame.mdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window->handle()), 0);
    window.reset();
}

} // namespace
} // namespace computers_test
