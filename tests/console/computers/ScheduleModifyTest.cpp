// Modify on a store that refuses part of the change: the edited copy goes in first
// and the old schedule goes only after it, so a refusal never costs the user the
// old schedule, and the box says what the store holds. And the schedule dialog
// opened by Modify shows the comment the console stored with the schedule.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <commctrl.h>

#include <map>
#include <set>

#include "console/computers/dialogs/DowntimeInfoDlg.h"
#include "tests/console/computers/ForwardingComputerList.h"

namespace computers_test {
namespace {

using Dlg = CDowntimeInfoDlg;

// The store as another program's lock or a damaged file leaves it: adds, and
// deletes of chosen schedules, answered with a refusal.
class RefusingSchedules : public ForwardingComputerList {
public:
    using ForwardingComputerList::ForwardingComputerList;

    HRESULT addAnswer = S_OK;
    bool refuseEveryDelete = false;
    std::set<long> refusedDeletes;
    std::vector<long> deletes; // every delete asked for, in order

    HRESULT AddDowntimeSchedule(const char* name, DowntimeSchedule* schedule, long* downId) override
    {
        if (FAILED(addAnswer))
            return addAnswer;
        return ForwardingComputerList::AddDowntimeSchedule(name, schedule, downId);
    }
    HRESULT DeleteDowntimeSchedule(const char* name, long downId) override
    {
        deletes.push_back(downId);
        if (refuseEveryDelete || refusedDeletes.count(downId) != 0)
            return E_FAIL;
        return ForwardingComputerList::DeleteDowntimeSchedule(name, downId);
    }
};

class ScheduleModifyTest : public ComputerMgrTest {
protected:
    // Remarks by schedule id, as the store holds them.
    std::map<long, std::string> Stored(const char* computer)
    {
        std::map<long, std::string> schedules;
        long handle = 0;
        if (FAILED(list->BeginDowntimeSchedules(computer, &handle)))
            return schedules;
        DowntimeSchedule record{};
        for (HRESULT hr = list->FirstDowntimeSchedule(handle, &record); SUCCEEDED(hr);
             hr = list->NextDowntimeSchedule(handle, &record))
            schedules[record.down_id] = record.remarks != nullptr ? record.remarks : "";
        list->EndDowntimeSchedules(handle);
        return schedules;
    }

    // The first schedule row of the view made the current one from the keyboard, then
    // Enter, which opens Modify on it.
    static void ModifyFirstScheduleByKeys(CComputerMgrWnd& wnd)
    {
        const ui::ListViewCtrl& view = wnd.Views().Schedules().List();
        SetFocus(view);
        PressKey(view, VK_HOME);
        PressKey(view, VK_DOWN);
        Settle();
        PressKey(view, VK_RETURN);
        Settle();
    }

    CComputerMgrWnd& OpenSchedulesOver(IComputerList& store)
    {
        handingOut.emplace(store);
        console.files = &*handingOut;
        CComputerMgrWnd& wnd = Open();
        wnd.ShowView(CComputerMgrWnd::kSchedulesView, true);
        return wnd;
    }

    void TearDown() override
    {
        ComputerMgrTest::TearDown();
        handingOut.reset();
    }

    std::optional<FilesHandingOut> handingOut;
};

struct RefusalCase {
    const char* what;
    bool refuseAdd;
    bool refuseOldDelete;
    bool refuseTakeBack;
    size_t storedAfter; // schedules of WKS-1
    bool newKept;       // the changed schedule is among them
    const char* told;   // nullptr: no box
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.what;
}

class ModifyRefusalTable : public ScheduleModifyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ModifyRefusalTable, OldScheduleIsNeverLostAndTheBoxSaysWhatIsStored)
{
    const RefusalCase& c = GetParam();
    DowntimeSchedule record{};
    record.status = 1;
    record.recurrence = 1;
    SYSTEMTIME day{2026, 3, 1, 2, 22, 0, 0, 0};
    SystemTimeToFileTime(&day, &record.start_date);
    record.disable_time = record.start_date;
    record.enable_time = record.start_date;
    record.remarks = const_cast<char*>("Old");
    record.remarks_size = 4;
    long oldId = 0;
    ASSERT_EQ(S_OK, list->AddDowntimeSchedule("WKS-1", &record, &oldId));

    RefusingSchedules store(*list);
    if (c.refuseAdd)
        store.addAnswer = E_FAIL;
    if (c.refuseOldDelete)
        store.refusedDeletes.insert(oldId);
    store.refuseEveryDelete = c.refuseTakeBack;
    CComputerMgrWnd& wnd = OpenSchedulesOver(store);
    site.dialogScript = [](HWND dialog) { SetDlgItemTextA(dialog, Dlg::kCommentEdit, "Changed"); };
    ModifyFirstScheduleByKeys(wnd);
    ASSERT_EQ((std::vector<std::string>{"Disabled Security: WKS-1"}), site.dialogTitles);

    const auto stored = Stored("WKS-1");
    EXPECT_EQ(c.storedAfter, stored.size());
    ASSERT_EQ(1u, stored.count(oldId)) << "the old schedule is gone";
    EXPECT_EQ("Old", stored.at(oldId));
    bool newKept = false;
    for (const auto& [id, remarks] : stored)
        newKept = newKept || (id != oldId && remarks == "Changed");
    EXPECT_EQ(c.newKept, newKept);

    if (c.told == nullptr) {
        EXPECT_TRUE(site.user.told.empty());
        return;
    }
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ(c.told, site.user.told[0].text);
    EXPECT_EQ("Computer Manager", site.user.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), site.user.told[0].type);
    // The view shows what the store holds.
    int scheduleRows = 0;
    for (int row = 0; row < wnd.Views().Schedules().List().itemCount(); ++row)
        scheduleRows += wnd.Views().Schedules().List().itemData(row) > 0 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(c.storedAfter), scheduleRows);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ModifyRefusalTable,
    ::testing::Values(
        RefusalCase{"add_refused", true, false, false, 1, false,
                    "The changed schedule of WKS-1 was not stored: the computer list refused it (error 0x80004005). "
                    "Another program may be holding it, or it is damaged.\n\nThe schedule is as it was."},
        RefusalCase{"old_kept_new_taken_back", false, true, false, 1, false,
                    "The changed schedule of WKS-1 was not stored: the computer list took it, but then refused to "
                    "remove the old one (error 0x80004005). Another program may be holding it, or it is "
                    "damaged.\n\nThe changed schedule was taken back; the schedule is as it was."},
        RefusalCase{"both_kept", false, true, true, 2, true,
                    "The changed schedule of WKS-1 was stored, but the computer list refused to remove the old one "
                    "(error 0x80004005) and to take the changed one back (error 0x80004005). Another program may "
                    "be holding it, or it is damaged.\n\nBoth schedules are now in the list: delete the one you do "
                    "not want."}),
    [](const auto& info) { return std::string(info.param.what); });

// A schedule the console made with a comment typed into the dialog shows that
// comment when Modify opens it again.
TEST_F(ScheduleModifyTest, ModifyShowsTheCommentTheConsoleStored)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = Open();
    wnd.ShowView(CComputerMgrWnd::kSchedulesView, true);
    const ui::ListViewCtrl& view = wnd.Views().Schedules().List();
    SetFocus(view);
    PressKey(view, VK_HOME);
    PressKey(view, VK_DOWN); // the placeholder row under WKS-1
    Settle();
    site.dialogScript = [](HWND dialog) { SetDlgItemTextA(dialog, Dlg::kCommentEdit, "Patch night, 22:00"); };
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdCreateSchedule);
    ASSERT_EQ(1u, Stored("WKS-1").size());

    std::string shown = "(not opened)";
    site.dialogScript = [&](HWND dialog) {
        char comment[128] = "";
        GetDlgItemTextA(dialog, Dlg::kCommentEdit, comment, sizeof comment);
        shown = comment;
    };
    site.dialogCancels = true;
    ModifyFirstScheduleByKeys(wnd);
    EXPECT_EQ("Patch night, 22:00", shown);
}

} // namespace
} // namespace computers_test
