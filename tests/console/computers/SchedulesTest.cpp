// Security schedules: the grouped view, and creating, modifying and deleting through
// the schedule dialog.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <map>

#include "console/computers/dialogs/DowntimeInfoDlg.h"
#include "console/computers/ScheduleFormat.h"
#include "handles/GdiHandles.h"
#include "tests/support/LocalTimes.h"
#include "ui/ToolBarCtrl.h"

namespace computers_test {
namespace {

using Dlg = CDowntimeInfoDlg;

// One schedule as read back from the store: the id copied out of down_id, the record itself, and
// its comment held as a string of its own.
struct StoredSchedule {
    long id = 0;
    DowntimeSchedule record{};
    std::string remarks;
};

// Seconds, milliseconds and the day of the week stay zero; only the parts a date-time picker is
// set from are filled in.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    return time;
}

void SetPicker(HWND dialog, int id, const SYSTEMTIME& time)
{
    // GDT_VALID sets the picker to this time as a checked, valid value, so the dialog reads it as
    // if the user had picked it.
    SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

class SchedulesTest : public ComputerMgrTest {
protected:
    // Walks one computer's schedules with Begin, First and Next until a call fails, then ends the
    // walk; a failed Begin gives an empty vector, the same as a computer without schedules.
    std::vector<StoredSchedule> Stored(const char* computer)
    {
        std::vector<StoredSchedule> schedules;
        long handle = 0;
        if (FAILED(list->BeginDowntimeSchedules(computer, &handle)))
            return schedules;
        DowntimeSchedule record{};
        for (HRESULT hr = list->FirstDowntimeSchedule(handle, &record); SUCCEEDED(hr);
             hr = list->NextDowntimeSchedule(handle, &record)) {
            // The comment is copied while this record is the current one, because the same record
            // is filled again by the next call.
            StoredSchedule s{record.down_id, record, record.remarks != nullptr ? record.remarks : ""};
            // The copy keeps no pointer into the store; tests read the comment through the remarks
            // string only.
            s.record.remarks = nullptr;
            schedules.push_back(s);
        }
        list->EndDowntimeSchedules(handle);
        return schedules;
    }

    // Every schedule made here starts at midnight on 2 March 2026, local time, disables security
    // at 22:00 and enables it at 23:30. remarks_size counts the terminator, so "Old" gives 4.
    // EXPECT rather than ASSERT lets the test go on, with id 0, when the add fails.
    long AddStored(const char* computer, long recurrence, long mask, const char* remarks)
    {
        DowntimeSchedule record{};
        record.status = 1;
        record.start_date = LocalTime(2026, 3, 2, 0, 0, 0);
        record.disable_time = LocalTime(2026, 3, 2, 22, 0, 0);
        record.enable_time = LocalTime(2026, 3, 2, 23, 30, 0);
        record.recurrence = recurrence;
        record.recurrence_info = mask;
        record.remarks = const_cast<char*>(remarks);
        record.remarks_size = static_cast<long>(strlen(remarks) + 1);
        long id = 0;
        EXPECT_EQ(S_OK, list->AddDowntimeSchedule(computer, &record, &id));
        return id;
    }

    CComputerMgrWnd& OpenSchedules()
    {
        CComputerMgrWnd& wnd = Open();
        wnd.ShowView(CComputerMgrWnd::kSchedulesView, true);
        return wnd;
    }
};

TEST_F(SchedulesTest, ViewGroupsSchedulesWithTheirTexts)
{
    // Recurrence 2 is weekly, and mask 0x15 sets bits 0, 2 and 4, which the view must show as
    // "Every Mon, Wed, and Fri".
    const long id = AddStored("WKS-1", 2, 0x15, "Patch night");
    ASSERT_EQ(S_OK, list->AddComputer("WKS-2"));
    CComputerMgrWnd& wnd = OpenSchedules();
    EXPECT_EQ((std::vector<std::string>{"Computer", "Status", "Disable Time", "Enable Time", "Recurrence Pattern",
                                        "Recurrence Range", "Comments"}),
              Headings(wnd.Views().Schedules().List()));
    std::string disable, enable, range;
    FormatLocalFileTime(LocalTime(2026, 3, 2, 22, 0, 0), disable, kShortTime);
    FormatLocalFileTime(LocalTime(2026, 3, 2, 23, 30, 0), enable, kShortTime);
    // The expected times and range come from the console's own formatters, so the test holds
    // whatever the local time settings are; a zero FILETIME stands for a range with no end.
    FormatRecurrenceRange(LocalTime(2026, 3, 2, 0, 0, 0), FILETIME{}, range);
    const auto rows = Rows(wnd.Views().Schedules().List());
    // Rows: the WKS-1 heading, its one schedule, the WKS-2 heading, and the placeholder for WKS-2,
    // which has no schedules.
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("WKS-1", rows[0][0]);
    EXPECT_EQ((std::vector<std::string>{"", "Schedule in Effect", disable, enable, "Every Mon, Wed, and Fri", range,
                                        "Patch night"}),
              rows[1]);
    EXPECT_EQ("WKS-2", rows[2][0]);
    EXPECT_EQ("(No Disabled Security Scheduled)", rows[3][1]);
    // A schedule row carries its schedule id as item data, and a placeholder carries -1; the later
    // tests tell row kinds apart by this.
    EXPECT_EQ(id, wnd.Views().Schedules().List().itemData(1));
    EXPECT_EQ(-1, wnd.Views().Schedules().List().itemData(3));
}

TEST_F(SchedulesTest, NewScheduleAcceptedUnchangedIsDailyInEffectWithoutEnd)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = OpenSchedules();
    // Row 1 is the placeholder under WKS-1, and the dialog is accepted with its defaults because
    // no script is set.
    Select(wnd.Views().Schedules().List(), {1});
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdCreateSchedule);
    ASSERT_EQ((std::vector<std::string>{"Disabled Security: WKS-1"}), site.dialogTitles);
    const auto stored = Stored("WKS-1");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(1, stored[0].record.status);
    EXPECT_EQ(1, stored[0].record.recurrence);
    EXPECT_EQ(0, stored[0].record.recurrence_info);
    // An expire date with both halves zero is stored as no end.
    EXPECT_EQ(0u, stored[0].record.expire_date.dwLowDateTime | stored[0].record.expire_date.dwHighDateTime);
    EXPECT_EQ("New Downtime Schedule", stored[0].remarks);
    EXPECT_EQ(2, wnd.Views().Schedules().List().itemCount());
}

TEST_F(SchedulesTest, CreateForTwoComputersAddsTheSameScheduleToBoth)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    ASSERT_EQ(S_OK, list->AddComputer("WKS-2"));
    CComputerMgrWnd& wnd = OpenSchedules();
    // Rows 0, 1 and 3 are the WKS-1 heading, the WKS-1 placeholder and the WKS-2 placeholder, so
    // both computers are picked without the WKS-2 heading.
    Select(wnd.Views().Schedules().List(), {0, 1, 3});
    site.dialogScript = [](HWND dialog) {
        // Unchecking In Effect stores status 0. The enable time of 6:00, earlier than the disable
        // time of 8:15, and the end before the start both go through unchecked.
        ChooseCheck(dialog, Dlg::kInEffectCheck, false);
        SetPicker(dialog, Dlg::kDisableTimePicker, Time(2026, 5, 1, 8, 15));
        SetPicker(dialog, Dlg::kEnableTimePicker, Time(2026, 5, 1, 6, 0));
        ClickButton(dialog, Dlg::kWeeklyRadio);
        ChooseCheck(dialog, Dlg::kSundayCheck, true);
        ChooseCheck(dialog, Dlg::DayCheck(5), true);
        SetPicker(dialog, Dlg::kStartDatePicker, Time(2026, 6, 1, 0, 0));
        ClickButton(dialog, Dlg::kEndByRadio);
        SetPicker(dialog, Dlg::kEndDatePicker, Time(2026, 5, 1, 0, 0));
        SetDlgItemTextA(dialog, Dlg::kCommentEdit, "Weekend");
    };
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdCreateSchedule);
    ASSERT_EQ((std::vector<std::string>{"Disabled Security: Multiple Computers"}), site.dialogTitles);
    for (const char* name : {"WKS-1", "WKS-2"}) {
        const auto stored = Stored(name);
        ASSERT_EQ(1u, stored.size()) << name;
        const DowntimeSchedule& r = stored[0].record;
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(2, r.recurrence);
        // The Sunday check and DayCheck(5) give 0x60, so Sunday is bit 6 and DayCheck(5) is bit 5,
        // just as DayCheck(0) and DayCheck(2) give 0x05 in the Modify test.
        EXPECT_EQ(0x60, r.recurrence_info);
        SYSTEMTIME time{};
        FileTimeToSystemTime(&r.disable_time, &time);
        EXPECT_EQ(8, time.wHour);
        EXPECT_EQ(15, time.wMinute);
        // An end before the start is stored as entered.
        FileTimeToSystemTime(&r.expire_date, &time);
        EXPECT_EQ(5, time.wMonth);
        FileTimeToSystemTime(&r.start_date, &time);
        EXPECT_EQ(6, time.wMonth);
        EXPECT_EQ("Weekend", stored[0].remarks);
    }
}

TEST_F(SchedulesTest, CreateWithNothingSelectedAsksForUnknownAndAddsNothing)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = OpenSchedules();
    // With no row selected the dialog still opens, under "Unknown", but accepting it stores no
    // schedule.
    wnd.Menus().RunSchedulesMenuCommand(1);
    EXPECT_EQ((std::vector<std::string>{"Disabled Security: Unknown"}), site.dialogTitles);
    EXPECT_TRUE(Stored("WKS-1").empty());
}

TEST_F(SchedulesTest, ModifyShowsTheStoredValuesAndReplacesTheSchedule)
{
    const long id = AddStored("WKS-1", 2, 0x05, "Old");
    CComputerMgrWnd& wnd = OpenSchedules();
    Select(wnd.Views().Schedules().List(), {1});
    // Toolbar 2 is the band of the schedules view; Modify is enabled once exactly one schedule row
    // is selected.
    EXPECT_TRUE(ui::ToolBarCtrl(wnd.Bands().Toolbar(2)).isButtonEnabled(CComputerMgrWnd::kCmdModifySchedule));
    bool sawStored = false;
    site.dialogScript = [&](HWND dialog) {
        // Mask 0x05 must come back as days 0 and 2 checked and day 1 unchecked. No expire date
        // must select No End and disable the end picker, and the weekly choice must leave the day
        // checks enabled.
        sawStored = IsDlgButtonChecked(dialog, Dlg::kWeeklyRadio) == BST_CHECKED &&
            IsDlgButtonChecked(dialog, Dlg::DayCheck(0)) == BST_CHECKED &&
            IsDlgButtonChecked(dialog, Dlg::DayCheck(2)) == BST_CHECKED &&
            IsDlgButtonChecked(dialog, Dlg::DayCheck(1)) == BST_UNCHECKED &&
            IsDlgButtonChecked(dialog, Dlg::kNoEndRadio) == BST_CHECKED &&
            IsWindowEnabled(GetDlgItem(dialog, Dlg::kEndDatePicker)) == FALSE &&
            IsWindowEnabled(GetDlgItem(dialog, Dlg::DayCheck(3))) != FALSE;
        char comment[64] = "";
        GetDlgItemTextA(dialog, Dlg::kCommentEdit, comment, sizeof(comment));
        sawStored = sawStored && std::string(comment) == "Old";
        SetDlgItemTextA(dialog, Dlg::kCommentEdit, "New");
    };
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdModifySchedule);
    EXPECT_TRUE(sawStored);
    EXPECT_EQ((std::vector<std::string>{"Disabled Security: WKS-1"}), site.dialogTitles);
    const auto stored = Stored("WKS-1");
    ASSERT_EQ(1u, stored.size());
    // Modify stores the edited schedule under a new id and removes the old one, leaving one
    // schedule; the mask is unchanged because the script edits only the comment.
    EXPECT_NE(id, stored[0].id);
    EXPECT_EQ("New", stored[0].remarks);
    EXPECT_EQ(0x05, stored[0].record.recurrence_info);

    // Cancel changes nothing.
    site.dialogCancels = true;
    // Row 1 now holds the schedule stored by the first Modify; after Cancel its id must still be
    // the stored one.
    Select(wnd.Views().Schedules().List(), {1});
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdModifySchedule);
    EXPECT_EQ(stored[0].id, Stored("WKS-1")[0].id);
}

TEST_F(SchedulesTest, ModifyWithTwoSelectedEditsTheFirstOnly)
{
    const long first = AddStored("WKS-1", 1, 0, "First");
    const long second = AddStored("WKS-1", 1, 0, "Second");
    CComputerMgrWnd& wnd = OpenSchedules();
    Select(wnd.Views().Schedules().List(), {1, 2});
    site.dialogScript = [](HWND dialog) { SetDlgItemTextA(dialog, Dlg::kCommentEdit, "Edited"); };
    // Called on the view directly, with two schedule rows selected, only the first row's schedule
    // is replaced: "First" is gone, "Second" keeps its id, and "Edited" has a new id.
    wnd.Views().Schedules().ModifySchedule();
    const auto stored = Stored("WKS-1");
    ASSERT_EQ(2u, stored.size());
    std::map<std::string, long> byRemarks;
    for (const auto& s : stored)
        byRemarks[s.remarks] = s.id;
    EXPECT_EQ(0u, byRemarks.count("First"));
    EXPECT_EQ(second, byRemarks["Second"]);
    EXPECT_NE(first, byRemarks["Edited"]);
}

// Enter on a row activates it: exactly one selected schedule row is modified, any
// other selection opens nothing.
struct ActivationCase {
    const char* what;
    // Zero is a marker, not a key. For {VK_DOWN, 0, VK_DOWN}, Down selects row 1, and Shift+Down
    // then extends the selection to row 2, two schedules.
    std::vector<WPARAM> keys; // from the top row; a key after 0 is pressed with Shift held
    bool modifies;
};

class ActivationTable : public SchedulesTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ActivationTable, EnterModifiesExactlyOneSelectedSchedule)
{
    const ActivationCase& c = GetParam();
    const long first = AddStored("WKS-1", 1, 0, "First");
    const long second = AddStored("WKS-1", 1, 0, "Second");
    ASSERT_EQ(S_OK, list->AddComputer("WKS-2"));
    CComputerMgrWnd& wnd = OpenSchedules();
    // WKS-1 heading, two schedules, WKS-2 heading, placeholder.
    ASSERT_EQ(5, wnd.Views().Schedules().List().itemCount());
    const ui::ListViewCtrl& view = wnd.Views().Schedules().List();
    SetFocus(view);
    PressKey(view, VK_HOME);
    bool shifted = false;
    for (WPARAM key : c.keys) {
        if (key == 0)
            shifted = true;
        else if (shifted)
            PressKey(view, key, {VK_SHIFT});
        else
            PressKey(view, key);
    }
    Settle();
    site.dialogScript = [](HWND dialog) { SetDlgItemTextA(dialog, Dlg::kCommentEdit, "Activated"); };
    PressKey(view, VK_RETURN);
    Settle();

    std::map<std::string, long> byRemarks;
    for (const auto& s : Stored("WKS-1"))
        byRemarks[s.remarks] = s.id;
    if (c.modifies) {
        EXPECT_EQ((std::vector<std::string>{"Disabled Security: WKS-1"}), site.dialogTitles);
        EXPECT_EQ(0u, byRemarks.count("First"));
        EXPECT_EQ(second, byRemarks["Second"]);
        EXPECT_NE(first, byRemarks["Activated"]);
        // operator[] inserts 0 for a missing comment, so this checks that the "Activated" schedule
        // was really stored.
        EXPECT_NE(0, byRemarks["Activated"]);
    } else {
        EXPECT_TRUE(site.dialogTitles.empty());
        EXPECT_EQ((std::map<std::string, long>{{"First", first}, {"Second", second}}), byRemarks);
    }
}

// Home alone leaves the WKS-1 heading, row 0, current, and End moves to the WKS-2 placeholder, row
// 4.
INSTANTIATE_TEST_SUITE_P(Selections, ActivationTable,
                         ::testing::Values(ActivationCase{"one schedule", {VK_DOWN}, true},
                                           ActivationCase{"heading", {}, false},
                                           ActivationCase{"two schedules", {VK_DOWN, 0, VK_DOWN}, false},
                                           ActivationCase{"placeholder", {VK_END}, false}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             // Test parameter names may hold only letters, digits and underscores,
                             // so the spaces become underscores.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(SchedulesTest, DeleteTakesOnlyScheduleRows)
{
    AddStored("WKS-1", 1, 0, "Keep");
    const long gone = AddStored("WKS-1", 1, 0, "Drop");
    ASSERT_EQ(S_OK, list->AddComputer("WKS-2"));
    CComputerMgrWnd& wnd = OpenSchedules();
    ASSERT_EQ(5, wnd.Views().Schedules().List().itemCount());
    // Rows 0 and 4 are a heading and a placeholder, so Delete and Modify are disabled; running
    // Delete anyway removes nothing.
    Select(wnd.Views().Schedules().List(), {0, 4});
    const ui::ToolBarCtrl toolbar(wnd.Bands().Toolbar(2));
    EXPECT_FALSE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdDeleteSchedule));
    EXPECT_FALSE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdModifySchedule));
    EXPECT_TRUE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdCreateSchedule));
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdDeleteSchedule, wnd.Bands().Toolbar(2));
    EXPECT_EQ(2u, Stored("WKS-1").size());

    // The row is found by its item data, so the test does not rest on the order the two schedules
    // are listed in.
    int row = -1;
    for (int i = 0; i < wnd.Views().Schedules().List().itemCount(); ++i) {
        if (wnd.Views().Schedules().List().itemData(i) == gone)
            row = i;
    }
    ASSERT_GE(row, 0);
    Select(wnd.Views().Schedules().List(), {row});
    EXPECT_TRUE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdDeleteSchedule));
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdDeleteSchedule, wnd.Bands().Toolbar(2));
    const auto left = Stored("WKS-1");
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ("Keep", left[0].remarks);
}

TEST_F(SchedulesTest, ContextMenuOffersModifyForExactlyOneSchedule)
{
    AddStored("WKS-1", 1, 0, "One");
    CComputerMgrWnd& wnd = OpenSchedules();
    // Each call builds a new menu, owned and destroyed by handles::Menu, and reads its items by
    // position; separators read as empty strings.
    const auto texts = [&] {
        const handles::Menu menu(wnd.Menus().BuildSchedulesMenu());
        std::vector<std::string> items;
        for (int i = 0; i < GetMenuItemCount(menu.get()); ++i) {
            char text[128] = "";
            GetMenuStringA(menu.get(), static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            items.emplace_back(text);
        }
        return items;
    };
    // On a heading the menu offers no Modify item; on one schedule row Modify comes right after
    // Create.
    Select(wnd.Views().Schedules().List(), {0});
    EXPECT_EQ((std::vector<std::string>{"Create Disabled Security Schedule...", "", "Delete Disabled Security Schedule",
                                        "", "Refresh"}),
              texts());
    Select(wnd.Views().Schedules().List(), {1});
    EXPECT_EQ((std::vector<std::string>{"Create Disabled Security Schedule...", "Modify Disabled Security Schedule...",
                                        "", "Delete Disabled Security Schedule", "", "Refresh"}),
              texts());
}

} // namespace
} // namespace computers_test
