// The disabled-security schedule view: every computer's schedules grouped under its
// name, and creating, modifying and deleting schedules through the schedule dialog.
#include "console/computers/ComputerMgrWnd.h"

#include "console/computers/ComputerNames.h"
#include "console/computers/ComputerRecords.h"
#include "console/computers/DowntimeInfoDlg.h"
#include "console/computers/GroupedList.h"
#include "console/computers/ListViewRows.h"
#include "console/computers/ScheduleFormat.h"

namespace {

// Text of the single row shown for a computer without schedules. That row keeps
// kPlaceholderRowData rather than a record ID.
constexpr char kNoSchedules[] = "(No Disabled Security Scheduled)";
// Name shown in the dialog when several computers are selected.
constexpr char kMultipleComputers[] = "Multiple Computers";
constexpr char kUnknownComputer[] = "Unknown";

// Command IDs of the schedule menu; 0 stays free for a dismissed menu.
enum ScheduleMenuCommand : UINT { kMenuCreate = 1, kMenuModify = 2, kMenuDelete = 3, kMenuRefresh = 4 };

} // namespace

// Refills m_scheduleRows from every computer's downtime schedules through LoadComputerRecords,
// which is handed the list's begin, first, next and end calls. With no computer list the rows stay
// empty and S_OK is returned.
HRESULT CComputerMgrWnd::LoadDowntimeSchedules()
{
    m_scheduleRows.clear();
    if (m_list == nullptr)
        return S_OK;
    IComputerList& list = *m_list;
    // The begin call is wrapped in a lambda on this list; the other three calls are passed as
    // member pointers.
    const RecordEnumeration<DowntimeSchedule> schedules{
        [&list](const char* computer, long* handle) { return list.BeginDowntimeSchedules(computer, handle); },
        &IComputerList::FirstDowntimeSchedule, &IComputerList::NextDowntimeSchedule,
        &IComputerList::EndDowntimeSchedules};
    return LoadComputerRecords<DowntimeSchedule, DowntimeScheduleRow>(
        list, schedules, m_scheduleRows, DowntimeScheduleRow::New, DowntimeScheduleRow::Copy);
}

// Does nothing until the list control exists. A read failure is passed to NoteReadFailure, and the
// rows are filled anyway.
void CComputerMgrWnd::RefreshSchedules()
{
    if (!m_schedulesList.isWindow())
        return;
    NoteReadFailure(kSchedulesView, LoadDowntimeSchedules());
    std::vector<GroupedRow> rows;
    rows.reserve(m_scheduleRows.size());
    for (const DowntimeScheduleRow& entry : m_scheduleRows) {
        GroupedRow row{entry.computer, {}, kPlaceholderRowData};
        if (entry.isNew) {
            row.texts = {kNoSchedules};
        } else {
            const DowntimeSchedule& schedule = entry.schedule;
            std::string disable, enable, pattern, range;
            FormatLocalFileTime(schedule.disable_time, disable, kShortTime);
            FormatLocalFileTime(schedule.enable_time, enable, kShortTime);
            FormatRecurrencePattern(schedule.recurrence, schedule.recurrence_info, pattern);
            FormatRecurrenceRange(schedule.start_date, schedule.expire_date, range);
            // Column order: status, disable time, enable time, recurrence pattern, recurrence
            // range, remarks.
            row.texts = {ScheduleStatusText(schedule.status), disable, enable, pattern, range, entry.remarks};
            // The down_id becomes the row data, which ModifySchedule, DeleteSelectedSchedules and
            // OneScheduleSelected read back through CarriesRecordId.
            row.data = schedule.down_id;
        }
        rows.push_back(std::move(row));
    }
    FillGroupedList(m_schedulesList, rows);
    UpdateBandButtons(kSchedulesView);
}

bool CComputerMgrWnd::EditSchedule(DowntimeScheduleRow& row)
{
    CDowntimeInfoDlg dialog(&row);
    return m_site.RunDialog(dialog, CDowntimeInfoDlg::kTemplateId, GetActiveWindow()) == IDOK;
}

void CComputerMgrWnd::CreateSchedule()
{
    std::vector<std::string> computers;
    // Skips a selected computer that repeats the one added just before.
    WalkRowsWithComputer(m_schedulesList, [&](int, const std::string& computer, LPARAM, bool selected) {
        if (selected && !computer.empty() && (computers.empty() || computers.back() != computer))
            computers.push_back(computer);
    });
    // One selected computer "PC1" shows "PC1", none shows "Unknown", and two or more show
    // "Multiple Computers".
    const std::string name = computers.size() == 1 ? computers.front()
                             : computers.empty()   ? std::string(kUnknownComputer)
                                                   : std::string(kMultipleComputers);
    DowntimeScheduleRow row = DowntimeScheduleRow::New(name);
    const unsigned binding = Binding();
    if (!EditSchedule(row) || !StillBound(binding))
        return;
    if (m_list != nullptr) {
        const DowntimeSchedule record = row.Record();
        // Every selected computer gets a copy of the same edited schedule; with none selected the
        // dialog still runs but nothing is stored.
        for (const std::string& computer : computers) {
            DowntimeSchedule copy = record;
            long downId = 0;
            m_list->AddDowntimeSchedule(computer.c_str(), &copy, &downId);
        }
    }
    RefreshSchedules();
}

void CComputerMgrWnd::ModifySchedule()
{
    std::string computer;
    LPARAM id = 0;
    bool found = false;
    // Takes the first selected row in walk order.
    WalkRowsWithComputer(m_schedulesList, [&](int, const std::string& current, LPARAM data, bool selected) {
        if (selected && !found) {
            found = true;
            computer = current;
            id = data;
        }
    });
    // A placeholder row carries no record ID, so a computer without schedules has nothing to
    // modify.
    if (!found || !CarriesRecordId(id))
        return;
    DowntimeScheduleRow row = DowntimeScheduleRow::New(computer);
    // If no loaded row has this down_id, the dialog starts from a new row for the computer.
    for (const DowntimeScheduleRow& stored : m_scheduleRows) {
        if (!stored.isNew && stored.schedule.down_id == static_cast<long>(id)) {
            row = stored;
            break;
        }
    }
    const unsigned binding = Binding();
    if (!EditSchedule(row) || !StillBound(binding))
        return;
    if (m_list != nullptr) {
        // The edited copy goes in first: a failed add leaves the old schedule in place.
        DowntimeSchedule record = row.Record();
        long downId = 0;
        if (SUCCEEDED(m_list->AddDowntimeSchedule(computer.c_str(), &record, &downId)))
            m_list->DeleteDowntimeSchedule(computer.c_str(), static_cast<long>(id));
    }
    RefreshSchedules();
}

void CComputerMgrWnd::DeleteSelectedSchedules()
{
    if (m_list == nullptr)
        return;
    WalkRowsWithComputer(m_schedulesList, [&](int, const std::string& computer, LPARAM data, bool selected) {
        if (selected && CarriesRecordId(data))
            m_list->DeleteDowntimeSchedule(computer.c_str(), static_cast<long>(data));
    });
}

// True only when exactly one row is selected and it holds a schedule rather than a placeholder.
// This decides whether Modify is offered and whether activating a row edits it.
bool CComputerMgrWnd::OneScheduleSelected() const
{
    if (m_schedulesList.selectedCount() != 1)
        return false;
    // nextItem(-1, LVNI_SELECTED) finds the first selected row from the top.
    return CarriesRecordId(m_schedulesList.itemData(m_schedulesList.nextItem(-1, LVNI_SELECTED)));
}

HMENU CComputerMgrWnd::BuildScheduleMenu() const
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kMenuCreate, "Create Disabled Security Schedule...");
    if (OneScheduleSelected())
        AppendMenuA(menu, MF_STRING, kMenuModify, "Modify Disabled Security Schedule...");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // Always offered; with no schedule row selected it deletes nothing.
    AppendMenuA(menu, MF_STRING, kMenuDelete, "Delete Disabled Security Schedule");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuRefresh, "Refresh");
    return menu;
}

void CComputerMgrWnd::OnSchedulesRClick()
{
    MenuHandle menu(BuildScheduleMenu());
    const POINT at = CursorPos();
    const int command = m_site.TrackPopupMenu(m_hWnd, menu.get(), TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y);
    // The window may be destroyed while the menu is tracked, so the command runs only while it
    // exists.
    if (isWindow())
        RunScheduleMenuCommand(static_cast<UINT>(command));
}

void CComputerMgrWnd::RunScheduleMenuCommand(UINT command)
{
    switch (command) {
    case kMenuCreate:
        CreateSchedule();
        break;
    case kMenuModify:
        ModifySchedule();
        break;
    case kMenuDelete:
        // The deletions are written first, and then the view is read again from the list.
        DeleteSelectedSchedules();
        RefreshSchedules();
        break;
    case kMenuRefresh:
        // Binds the list again if it was lost before reading it.
        BindAgainIfUnbound();
        RefreshSchedules();
        break;
    default:
        break;
    }
}

// Activating a row edits it only when it is the one schedule selected.
void CComputerMgrWnd::OnScheduleActivate()
{
    if (OneScheduleSelected())
        ModifySchedule();
}
