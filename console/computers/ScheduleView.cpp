/*
 * Reads every computer's downtime schedules from the bound computer list and shows them, and turns
 * Create, Modify, Delete and activation of the list into writes to that list. Refresh loads
 * m_rows, then builds one grouped row per entry: a stored schedule gets its texts and its down_id
 * as row data, and an entry without a schedule gets a placeholder row. Create, Modify and Delete
 * find their computers and ids in the selected rows. Create and Modify note the binding count
 * before the modal dialog and write only if the view is still bound to that list afterwards.
 */
#include "console/computers/ScheduleView.h"

#include "complist/ComputerList.h"
#include "console/computers/ComputerNames.h"
#include "console/computers/ComputerRecords.h"
#include "console/computers/dialogs/DowntimeInfoDlg.h"
#include "console/computers/GroupedList.h"
#include "console/computers/ListViewRows.h"
#include "console/computers/MassChange.h"
#include "console/computers/RecordRowsDeletion.h"
#include "console/computers/ScheduleFormat.h"
#include "console/computers/ScheduleReplacement.h"

namespace {

// Status text of the row for an entry that holds no schedule (isNew); that row keeps
// kPlaceholderRowData, so no schedule id can be taken from it.
constexpr char kNoSchedules[] = "(No Disabled Security Scheduled)";
constexpr char kMultipleComputers[] = "Multiple Computers";
constexpr char kUnknownComputer[] = "Unknown";
// By their wording, the texts cover Cancel part way, a refusal at the first computer, and a
// refusal after some computers; the %zu and %s fields take the counts and the computer where it
// stopped.
constexpr MassChangeTexts kCreationStoppedTexts{
    "The schedule was stored for %zu of the %zu computers; Cancel was pressed before %s.\n\nThe other computers "
    "were not given it.",
    "The schedule could not be stored for any of the %zu computers: the computer list refused it for %s (error "
    "0x%08lX). Another program may be holding it, or it is damaged.",
    "The schedule was stored for %zu of the %zu computers; then the computer list refused it for %s (error "
    "0x%08lX). Another program may be holding it, or it is damaged.\n\nThe other computers were not given it.",
};
constexpr MassChangeTexts kDeletionStoppedTexts{
    "%zu of the %zu schedules were deleted; Cancel was pressed before those of %s.\n\nThe other schedules are "
    "still in place.",
    "None of the %zu schedules was deleted: the computer list refused to delete one of %s (error 0x%08lX). Another "
    "program may be holding it, or it is damaged.",
    "%zu of the %zu schedules were deleted; then the computer list refused to delete one of %s (error 0x%08lX). "
    "Another program may be holding it, or it is damaged.\n\nThe other schedules are still in place.",
};

} // namespace

void CScheduleView::Create(HWND parent, HFONT headingFont, bool enabled)
{
    m_headingFont = headingFont;
    m_list.attach(CreateReportList(parent, kSchedulesListId, false));
    InsertListColumns(
        m_list,
        {"Computer", "Status", "Disable Time", "Enable Time", "Recurrence Pattern", "Recurrence Range", "Comments"});
    m_list.enable(enabled);
}

void CScheduleView::OnDestroy()
{
    m_rows.clear();
    m_readFailure = S_OK;
    m_headingFont = nullptr;
    m_list.detach();
}

HRESULT CScheduleView::LoadDowntimeSchedules()
{
    // Cleared before the binding check, so an unbound view shows no rows instead of the last
    // list's rows.
    m_rows.clear();
    IComputerList* bound = m_scope.binding.List();
    if (bound == nullptr)
        return S_OK;
    IComputerList& list = *bound;
    // Only the begin call needs the computer name and a handle, so it is wrapped in a lambda; the
    // other steps are passed as member pointers of IComputerList.
    const RecordEnumeration<DowntimeSchedule> schedules{
        [&list](const char* computer, long* handle) { return list.BeginDowntimeSchedules(computer, handle); },
        &IComputerList::FirstDowntimeSchedule, &IComputerList::NextDowntimeSchedule,
        &IComputerList::EndDowntimeSchedules};
    return LoadComputerRecords<DowntimeSchedule, DowntimeScheduleRow>(list, schedules, m_rows, DowntimeScheduleRow::New,
                                                                      DowntimeScheduleRow::Copy);
}

void CScheduleView::Refresh()
{
    if (!m_list.isWindow())
        return;
    const HRESULT hr = LoadDowntimeSchedules();
    // The rows that were loaded are still shown after a failed read; ReadFailure reports the error
    // until the next Refresh.
    m_readFailure = FAILED(hr) ? hr : S_OK;
    std::vector<GroupedRow> rows;
    rows.reserve(m_rows.size());
    for (const DowntimeScheduleRow& entry : m_rows) {
        // Only rows of stored schedules replace the placeholder data with down_id, which Modify
        // and Delete later look up.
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
            row.texts = {ScheduleStatusText(schedule.status), disable, enable, pattern, range, entry.remarks};
            row.data = schedule.down_id;
        }
        rows.push_back(std::move(row));
    }
    FillGroupedList(m_list, rows);
    // The line says what the list holds now.
    m_scope.StatusChanged();
    m_site.UpdateBandButtons(kSchedulesView);
}

bool CScheduleView::EditSchedule(DowntimeScheduleRow& row)
{
    // The dialog edits row in place; true only when it closed with OK.
    CDowntimeInfoDlg dialog(&row);
    return m_scope.site.RunDialog(dialog, CDowntimeInfoDlg::kTemplateId, GetActiveWindow()) == IDOK;
}

void CScheduleView::CreateSchedule()
{
    std::vector<std::string> computers;
    // The name is compared only with the last one kept, so a computer's selected rows count once
    // when they stand together: two selected schedules of A and one of B give {A, B}.
    WalkRowsWithComputer(m_list, [&](int, const std::string& computer, LPARAM, bool selected) {
        if (selected && !computer.empty() && (computers.empty() || computers.back() != computer))
            computers.push_back(computer);
    });
    // Title name for the dialog: {A} gives "A", {} gives "Unknown", {A, B} gives "Multiple
    // Computers".
    const std::string name = computers.size() == 1 ? computers.front()
        : computers.empty()                        ? std::string(kUnknownComputer)
                                                   : std::string(kMultipleComputers);
    DowntimeScheduleRow row = DowntimeScheduleRow::New(name);
    // Taken before the modal dialog; if the list was rebound while the dialog was open, StillBound
    // fails and nothing is written.
    const unsigned binding = m_scope.binding.Count();
    if (!EditSchedule(row) || !m_scope.StillBound(binding))
        return;
    IComputerList* list = m_scope.binding.List();
    if (list == nullptr)
        return;
    const DowntimeSchedule record = row.Record();
    CMassChange change(m_scope.window, m_scope.site, [this, binding] { return m_scope.StillBound(binding); });
    const MassChangeOutcome outcome = change.Run(computers, [&](size_t i) {
        // Each add gets its own copy of the dialog's record, because the call takes a non-const
        // pointer.
        DowntimeSchedule copy = record;
        long downId = 0;
        return list->AddDowntimeSchedule(computers[i].c_str(), &copy, &downId);
    });
    // With the window gone there is nothing to refresh and no owner for the message.
    if (outcome.windowGone)
        return;
    // The list is refreshed before the message, so it already shows what was stored while the
    // message is up.
    Refresh();
    change.Tell(outcome, kCreationStoppedTexts);
}

void CScheduleView::ModifySchedule()
{
    std::string computer;
    LPARAM id = 0;
    bool found = false;
    WalkRowsWithComputer(m_list, [&](int, const std::string& current, LPARAM data, bool selected) {
        // Only the first selected row in list order is edited.
        if (selected && !found) {
            found = true;
            computer = current;
            id = data;
        }
    });
    // A placeholder row has no schedule to modify.
    if (!found || !CarriesRecordId(id))
        return;
    DowntimeScheduleRow row = DowntimeScheduleRow::New(computer);
    // The dialog opens on the stored schedule whose down_id matches; if none matches, it opens
    // empty for the computer.
    for (const DowntimeScheduleRow& stored : m_rows) {
        if (!stored.isNew && stored.schedule.down_id == static_cast<long>(id)) {
            row = stored;
            break;
        }
    }
    const unsigned binding = m_scope.binding.Count();
    if (!EditSchedule(row) || !m_scope.StillBound(binding))
        return;
    IComputerList* list = m_scope.binding.List();
    if (list == nullptr)
        return;
    // Replaces the schedule stored under the row's id with the edited record, for the computer of
    // the selected row.
    const ScheduleReplacement outcome = ReplaceSchedule(*list, computer, static_cast<long>(id), row.Record());
    // A store that refused the change holds what the view shows; reading it again
    // would only wait on the same lock once more.
    if (outcome.StoreChanged())
        Refresh();
    TellStoreRefusal(m_scope.window, outcome.Describe(computer));
}

void CScheduleView::DeleteSelectedSchedules()
{
    // The callback refreshes the list with the store's contents after the deletion.
    DeleteSelectedRecordRows(
        m_scope, m_list,
        [](IComputerList& list, const char* computer, long id) { return list.DeleteDowntimeSchedule(computer, id); },
        kDeletionStoppedTexts, [this] { Refresh(); });
}

bool CScheduleView::OneScheduleSelected() const
{
    if (m_list.selectedCount() != 1)
        return false;
    // A lone selected placeholder row does not count; nextItem(-1, LVNI_SELECTED) gives the first
    // selected row.
    return CarriesRecordId(m_list.itemData(m_list.nextItem(-1, LVNI_SELECTED)));
}

void CScheduleView::OnActivate()
{
    // Double-click or Enter modifies only when exactly one schedule row is selected; otherwise it
    // does nothing.
    if (OneScheduleSelected())
        ModifySchedule();
}

void CScheduleView::UpdateButtons(const ui::ToolBarCtrl& toolbar, const ComputerMgrRights&) const
{
    // Any selected row, a placeholder included, lets a computer without schedules get one; Modify
    // needs every selected row to carry a schedule id and Delete needs at least one.
    toolbar.enableButton(kCmdCreateSchedule, m_list.selectedCount() > 0);
    toolbar.enableButton(kCmdModifySchedule, EverySelectedRow(m_list, CarriesRecordId));
    toolbar.enableButton(kCmdDeleteSchedule, AnySelectedRow(m_list, CarriesRecordId));
}

bool CScheduleView::OnNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case NM_CUSTOMDRAW:
        // Draws the grouped rows' headings in the heading font; true tells the caller that the
        // notification was answered.
        result = DrawGroupedListItem(reinterpret_cast<NMLVCUSTOMDRAW*>(header), m_headingFont);
        return true;
    case LVN_ITEMACTIVATE:
        OnActivate();
        return true;
    default:
        return false;
    }
}
