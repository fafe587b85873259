// Every change of many records made as the user makes it (rows selected with Home
// and Shift+End, the band's button clicked): deleting computers, assigning an
// operation, making a schedule for every selected computer, deleting operations or
// schedules. From 50 writes each shows the progress window with Cancel; Cancel, or
// a store that refuses a write, stops it there and a box says how many of how many
// were done and at which computer it stopped; what was done stays done.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "complist/FlatLists.h"
#include "console/computers/ComputerNames.h"
#include "tests/console/computers/ForwardingComputerList.h"

namespace computers_test {
namespace {

// Every refused write returns this one HRESULT. The boxes in the cases below quote it in hex as
// "error 0x80004005".
constexpr HRESULT kRefusal = static_cast<HRESULT>(0x80004005);

// The store, which refuses the write whose number the test chose (counting from 1;
// 0: none), as a store that another program locked or that is damaged would.
class RefusingList : public ForwardingComputerList {
public:
    using ForwardingComputerList::ForwardingComputerList;
    // The write number to refuse. The test sets it only after the rows are selected, just before
    // the button is clicked.
    int refuseAt = 0;
    // Counts every call to the five overrides since construction, whether refused or not. Any such
    // call made before refuseAt is set still moves the count.
    int writes = 0;

    // A refused call never reaches m_inner, so the store keeps that computer's record as it was.
    // Every other call is passed on unchanged.
    HRESULT DeleteComputer(const char* name) override { return Refused() ? kRefusal : m_inner.DeleteComputer(name); }
    HRESULT AddPendingOperation(const char* name, PendingOperation* op, long priority, long* opId) override
    {
        return Refused() ? kRefusal : m_inner.AddPendingOperation(name, op, priority, opId);
    }
    HRESULT DeletePendingOperation(const char* name, long opId) override
    {
        return Refused() ? kRefusal : m_inner.DeletePendingOperation(name, opId);
    }
    HRESULT AddDowntimeSchedule(const char* name, DowntimeSchedule* schedule, long* downId) override
    {
        return Refused() ? kRefusal : m_inner.AddDowntimeSchedule(name, schedule, downId);
    }
    HRESULT DeleteDowntimeSchedule(const char* name, long downId) override
    {
        return Refused() ? kRefusal : m_inner.DeleteDowntimeSchedule(name, downId);
    }

private:
    // The pre-increment makes the first write number 1, so refuseAt 0 never matches. Only one
    // write is refused. For refuseAt 31, writes 1 to 30 reach the inner list, 31 gets kRefusal,
    // and 32 onward pass through again.
    bool Refused() { return ++writes == refuseAt; }
};

// Each job is mapped to its view by ViewOf and to its button by ButtonOf. Changed reads back
// whether each computer got the job's result.
enum class Job { kDeleteComputers, kAssign, kCreateSchedules, kDeleteOperations, kDeleteSchedules };

// One row of the table. For "DeleteComputersRefused", 50 computers, no Cancel, the 31st write
// refused, and a progress window all mean the first 30 computers are deleted and the box names
// PC-1030.
struct MassCase {
    const char* what;
    Job job;
    int computers;
    int cancelAfter; // the step after which Cancel is pressed; 0: never
    int refuseAt;    // the write the store refuses; 0: none
    bool progress;   // a progress window shows
    int done;        // computers whose record was changed, the first ones by name
    const char* box; // the box that tells how far it got; "" for none
};

std::string Name(int i)
{
    // The names have the same length while i is below 9000, so text order equals the order of i.
    // For example, i 0 gives "PC-1000" and i 30 gives "PC-1030", the names the box texts quote.
    return "PC-" + std::to_string(1000 + i);
}

class MassChangeTable : public ComputerMgrTest, public ::testing::WithParamInterface<MassCase> {
protected:
    // The computers, each with the one operation or schedule the job deletes.
    void MakeComputers(Job job, int count)
    {
        // These writes go to list directly, before RefusingList is made, so they do not count
        // toward its write numbers.
        for (int i = 0; i < count; ++i) {
            long id = 0;
            ASSERT_EQ(S_OK, list->AddComputer(Name(i).c_str()));
            if (job == Job::kDeleteOperations) {
                PendingOperation op{};
                op.app_id = 10;
                op.id = 1;
                ASSERT_EQ(S_OK, list->AddPendingOperation(Name(i).c_str(), &op, 0, &id));
            }
            if (job == Job::kDeleteSchedules) {
                DowntimeSchedule schedule{};
                schedule.recurrence = 1;
                ASSERT_EQ(S_OK, list->AddDowntimeSchedule(Name(i).c_str(), &schedule, &id));
            }
        }
    }

    // Answers 99 when the list cannot be read. That matches neither 0 nor 1, so Changed reports
    // such a computer as unchanged for both operation jobs.
    size_t Operations(int i)
    {
        BYTE* buffer = nullptr;
        long size = 0;
        if (FAILED(list->GetPendingOperationList(Name(i).c_str(), 0, &buffer, &size)))
            return 99;
        std::vector<PendingOperation> ops;
        // The buffer is unpacked into ops and freed at once. The count is taken before
        // ClearPendingOperationList empties ops.
        UnpackPendingOperationList(ops, buffer, size);
        list->FreePendingOperationList(buffer);
        const size_t count = ops.size();
        ClearPendingOperationList(ops);
        return count;
    }

    // Counts schedules by walking First and then Next until a call fails, then ends the handle.
    // Like Operations, it answers 99 when the walk cannot begin.
    size_t Schedules(int i)
    {
        long handle = 0;
        if (FAILED(list->BeginDowntimeSchedules(Name(i).c_str(), &handle)))
            return 99;
        size_t count = 0;
        DowntimeSchedule schedule{};
        for (HRESULT hr = list->FirstDowntimeSchedule(handle, &schedule); SUCCEEDED(hr);
             hr = list->NextDowntimeSchedule(handle, &schedule))
            ++count;
        list->EndDowntimeSchedules(handle);
        return count;
    }

    bool Listed(int i)
    {
        // Reads the whole name list on every call, once for each computer checked.
        std::vector<std::string> names;
        if (FAILED(ReadComputerNames(*list, names)))
            return false;
        return std::find(names.begin(), names.end(), Name(i)) != names.end();
    }

    // What the job left of computer i: true when it was changed.
    bool Changed(Job job, int i)
    {
        switch (job) {
        case Job::kDeleteComputers:
            return !Listed(i);
        case Job::kAssign:
            return Operations(i) == 1;
        case Job::kCreateSchedules:
            return Schedules(i) == 1;
        case Job::kDeleteOperations:
            return Operations(i) == 0;
        case Job::kDeleteSchedules:
            return Schedules(i) == 0;
        }
        // Reached only for a value outside the five enumerators.
        return false;
    }
};

int ViewOf(Job job)
{
    switch (job) {
    case Job::kDeleteComputers:
        return CComputerMgrWnd::kComputersView;
    case Job::kAssign:
    case Job::kDeleteOperations:
        return CComputerMgrWnd::kOperationsView;
    // kCreateSchedules and kDeleteSchedules both land here, on the schedules view.
    default:
        return CComputerMgrWnd::kSchedulesView;
    }
}

WORD ButtonOf(Job job)
{
    switch (job) {
    case Job::kDeleteComputers:
        return CComputerMgrWnd::kCmdDeleteComputer;
    case Job::kAssign:
        return CComputerMgrWnd::kCmdAssignOperation;
    case Job::kCreateSchedules:
        return CComputerMgrWnd::kCmdCreateSchedule;
    case Job::kDeleteOperations:
        return CComputerMgrWnd::kCmdDeleteOperation;
    // Only kDeleteSchedules lands here.
    default:
        return CComputerMgrWnd::kCmdDeleteSchedule;
    }
}

TEST_P(MassChangeTable, StopsWhereCancelledOrRefusedAndSaysHowFarItGot)
{
    const MassCase& c = GetParam();
    // The records exist before the window opens, so the view lists them and the store already
    // holds what the delete jobs remove.
    MakeComputers(c.job, c.computers);
    RefusingList refusing(*list);
    // The console's files are given the refusing wrapper, so the window's writes go through
    // RefusingList and are counted.
    FilesHandingOut handing(refusing);
    console.files = &handing;
    site.cancelAfterStep = c.cancelAfter;
    // Yes answers the delete question, so deleting computers goes ahead. The other jobs ask
    // nothing.
    site.user.answer = IDYES;

    CComputerMgrWnd& wnd = Open();
    const int view = ViewOf(c.job);
    if (view != CComputerMgrWnd::kComputersView) {
        RECT tab{};
        // The tab is switched by a click inside its own rectangle, as the user would. The
        // assertion below confirms that the view really changed.
        wnd.Tabs().send(TCM_GETITEMRECT, static_cast<WPARAM>(view), reinterpret_cast<LPARAM>(&tab));
        ClickAt(wnd.Tabs(), tab);
        ASSERT_EQ(view, wnd.Views().Visible());
    }
    const ui::ListViewCtrl& shown = view == CComputerMgrWnd::kComputersView ? wnd.Views().Computers().List()
        : view == CComputerMgrWnd::kOperationsView                          ? wnd.Views().Operations().List()
                                                                            : wnd.Views().Schedules().List();
    SetFocus(shown);
    // Home then Shift+End selects every row. The assertions after Settle fail if the list is empty
    // or only partly selected.
    PressKey(shown, VK_HOME);
    PressKey(shown, VK_END, {VK_SHIFT});
    Settle();
    ASSERT_EQ(shown.itemCount(), shown.selectedCount());
    ASSERT_GT(shown.itemCount(), 0);

    refusing.refuseAt = c.refuseAt;
    if (c.job == Job::kAssign)
        site.popupAnswers = {static_cast<int>(SchemaIdOf("Restart Computer"))};
    ClickToolbarButton(wnd.Bands().Toolbar(view), ButtonOf(c.job));
    Settle();

    ASSERT_TRUE(wnd.isWindow());
    // Cases with 49 computers expect no progress window and those with 50 expect one, given the
    // total. "AssignRefusedFirstWithoutProgress" stops at the first write and still shows none.
    EXPECT_EQ(c.progress ? std::vector<int>{c.computers} : std::vector<int>{}, site.progressCounts);
    // Deleting computers asks first; the box after it, if any, tells how far it got.
    const size_t asked = c.job == Job::kDeleteComputers ? 1 : 0;
    ASSERT_GE(site.user.told.size(), asked);
    ASSERT_LE(site.user.told.size(), asked + 1);
    const std::string told = site.user.told.size() > asked ? site.user.told.back().text : "";
    EXPECT_EQ(c.box, told);
    if (!told.empty()) {
        EXPECT_EQ("Computer Manager", site.user.told.back().caption);
    }
    // The first done computers must be changed and all the rest untouched. For done 30 that is
    // PC-1000 to PC-1029 changed and PC-1030 onward as before.
    for (int i = 0; i < c.computers; ++i)
        EXPECT_EQ(i < c.done, Changed(c.job, i)) << Name(i);
    // The view shows the store as the change left it.
    if (c.job == Job::kDeleteComputers) {
        // For deleting computers, the list must have dropped exactly the deleted rows, with no
        // reload by the test.
        EXPECT_EQ(c.computers - c.done, wnd.Views().Computers().List().itemCount());
    }
}

// Each case's what becomes its test name, so every what must be unique and made of identifier
// characters.
INSTANTIATE_TEST_SUITE_P(
    Jobs, MassChangeTable,
    ::testing::Values(
        MassCase{"DeleteComputersShort", Job::kDeleteComputers, 49, 0, 0, false, 49, ""},
        MassCase{"DeleteComputersWhole", Job::kDeleteComputers, 50, 0, 0, true, 50, ""},
        MassCase{"DeleteComputersCancelled", Job::kDeleteComputers, 50, 20, 0, true, 20,
                 "20 of the 50 computers were deleted; Cancel was pressed before PC-1020.\n\nThe other computers are "
                 "still in the computer list."},
        MassCase{"DeleteComputersRefused", Job::kDeleteComputers, 50, 0, 31, true, 30,
                 "30 of the 50 computers were deleted; then the computer list refused to delete PC-1030 (error "
                 "0x80004005). Another program may be holding it, or it is damaged.\n\nThe other computers are still "
                 "in the computer list."},
        MassCase{"AssignCancelled", Job::kAssign, 50, 20, 0, true, 20,
                 "The operation \"Restart Computer\" was stored for 20 of the 50 computers; Cancel was pressed before "
                 "PC-1020.\n\nThe other computers were not assigned it."},
        MassCase{"AssignRefused", Job::kAssign, 50, 0, 31, true, 30,
                 "The operation \"Restart Computer\" was stored for 30 of the 50 computers; then the computer list "
                 "refused it for PC-1030 (error 0x80004005). Another program may be holding it, or it is "
                 "damaged.\n\nThe other computers were not assigned it."},
        MassCase{"AssignRefusedFirstWithoutProgress", Job::kAssign, 49, 0, 1, false, 0,
                 "The operation \"Restart Computer\" could not be stored for any of the 49 computers: the computer "
                 "list refused it for PC-1000 (error 0x80004005). Another program may be holding it, or it is "
                 "damaged.\n\nNothing was assigned."},
        MassCase{"CreateSchedulesCancelled", Job::kCreateSchedules, 50, 20, 0, true, 20,
                 "The schedule was stored for 20 of the 50 computers; Cancel was pressed before PC-1020.\n\nThe other "
                 "computers were not given it."},
        MassCase{"CreateSchedulesRefused", Job::kCreateSchedules, 50, 0, 31, true, 30,
                 "The schedule was stored for 30 of the 50 computers; then the computer list refused it for PC-1030 "
                 "(error 0x80004005). Another program may be holding it, or it is damaged.\n\nThe other computers "
                 "were not given it."},
        MassCase{"DeleteOperationsCancelled", Job::kDeleteOperations, 50, 20, 0, true, 20,
                 "20 of the 50 operations were deleted; Cancel was pressed before those of PC-1020.\n\nThe other "
                 "operations are still pending."},
        MassCase{"DeleteOperationsRefused", Job::kDeleteOperations, 50, 0, 31, true, 30,
                 "30 of the 50 operations were deleted; then the computer list refused to delete one of PC-1030 "
                 "(error 0x80004005). Another program may be holding it, or it is damaged.\n\nThe other operations "
                 "are still pending."},
        MassCase{"DeleteSchedulesCancelled", Job::kDeleteSchedules, 50, 20, 0, true, 20,
                 "20 of the 50 schedules were deleted; Cancel was pressed before those of PC-1020.\n\nThe other "
                 "schedules are still in place."},
        MassCase{"DeleteSchedulesRefusedFirst", Job::kDeleteSchedules, 50, 0, 1, true, 0,
                 "None of the 50 schedules was deleted: the computer list refused to delete one of PC-1000 (error "
                 "0x80004005). Another program may be holding it, or it is damaged."}),
    [](const ::testing::TestParamInfo<MassCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace computers_test
