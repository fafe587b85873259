/*
 * Shows one DowntimeScheduleRow in the schedule dialog and, on OK, writes the controls back into
 * that same row. onInit fills the controls from the row (or from defaults for a new row).
 * UpdateControls enables the weekday boxes only when Daily is not checked, and the end date only
 * when No end is not checked; each radio click runs it again. Times pass between the row's
 * FILETIMEs and the pickers' SYSTEMTIMEs. recurrence_info keeps weekdays as bits, mapped to check
 * boxes by DayCheck.
 */
#include "console/computers/dialogs/DowntimeInfoDlg.h"

#include <commctrl.h>

namespace {

// Stored recurrence codes; a schedule with any other code opens with neither radio checked.
constexpr long kDaily = 1;
constexpr long kWeekly = 2;
constexpr int kWeekdays = 7;

bool IsZero(const FILETIME& value)
{
    return value.dwLowDateTime == 0 && value.dwHighDateTime == 0;
}

} // namespace

bool CDowntimeInfoDlg::onInit()
{
    setText((std::string(kTitlePrefix) + m_row->computer).c_str());
    const DowntimeSchedule& schedule = m_row->schedule;
    if (m_row->isNew) {
        CheckDlgButton(m_hWnd, kInEffectCheck, BST_CHECKED);
        CheckDlgButton(m_hWnd, kDailyRadio, BST_CHECKED);
        CheckDlgButton(m_hWnd, kNoEndRadio, BST_CHECKED);
        SetDlgItemTextA(m_hWnd, kCommentEdit, kNewComment);
    } else {
        // Status 1 is the only value that shows as in effect.
        CheckDlgButton(m_hWnd, kInEffectCheck, schedule.status == 1 ? BST_CHECKED : BST_UNCHECKED);
        SetPicker(kDisableTimePicker, schedule.disable_time);
        SetPicker(kEnableTimePicker, schedule.enable_time);
        SetPicker(kStartDatePicker, schedule.start_date);
        if (schedule.recurrence == kDaily) {
            CheckDlgButton(m_hWnd, kDailyRadio, BST_CHECKED);
        } else if (schedule.recurrence == kWeekly) {
            CheckDlgButton(m_hWnd, kWeeklyRadio, BST_CHECKED);
            // recurrence_info 0x41 sets bits 0 and 6, which checks Monday and Sunday.
            for (int bit = 0; bit < kWeekdays; ++bit) {
                if (schedule.recurrence_info & (1L << bit))
                    CheckDlgButton(m_hWnd, DayCheck(bit), BST_CHECKED);
            }
        }
        // A zero expire date stands for no end, as onOK stores it.
        if (IsZero(schedule.expire_date)) {
            CheckDlgButton(m_hWnd, kNoEndRadio, BST_CHECKED);
        } else {
            CheckDlgButton(m_hWnd, kEndByRadio, BST_CHECKED);
            SetPicker(kEndDatePicker, schedule.expire_date);
        }
        SetDlgItemTextA(m_hWnd, kCommentEdit, m_row->remarks.c_str());
    }
    UpdateControls();
    centerWindow();
    return true;
}

bool CDowntimeInfoDlg::onButtonClicked(WORD id)
{
    switch (id) {
    case kDailyRadio:
    case kWeeklyRadio:
    case kNoEndRadio:
    case kEndByRadio:
        onOptionClicked();
        return true;
    default:
        return false;
    }
}

void CDowntimeInfoDlg::onOptionClicked()
{
    UpdateControls();
}

void CDowntimeInfoDlg::UpdateControls()
{
    const bool daily = Checked(kDailyRadio);
    for (int bit = 0; bit < kWeekdays; ++bit)
        EnableWindow(item(DayCheck(bit)), daily ? FALSE : TRUE);
    EnableWindow(item(kEndDatePicker), Checked(kNoEndRadio) ? FALSE : TRUE);
}

void CDowntimeInfoDlg::onOK()
{
    DowntimeSchedule& schedule = m_row->schedule;
    // From here on the row holds a stored-form schedule, and its placeholder state is gone.
    m_row->isNew = false;
    schedule.status = Checked(kInEffectCheck) ? 1 : 0;
    schedule.disable_time = Picker(kDisableTimePicker);
    schedule.enable_time = Picker(kEnableTimePicker);
    // Daily clears the weekday bits; Weekly rebuilds them from the boxes; with neither checked,
    // the loaded recurrence stays.
    if (Checked(kDailyRadio)) {
        schedule.recurrence = kDaily;
        schedule.recurrence_info = 0;
    }
    if (Checked(kWeeklyRadio)) {
        schedule.recurrence = kWeekly;
        schedule.recurrence_info = 0;
        for (int bit = 0; bit < kWeekdays; ++bit) {
            if (Checked(DayCheck(bit)))
                schedule.recurrence_info |= 1L << bit;
        }
    }
    schedule.start_date = Picker(kStartDatePicker);
    // No end stores a zero FILETIME, which onInit reads back as No end.
    schedule.expire_date = Checked(kNoEndRadio) ? FILETIME{} : Picker(kEndDatePicker);
    m_row->remarks = ui::Window(item(kCommentEdit)).text();
    end(IDOK);
}

void CDowntimeInfoDlg::SetPicker(int id, const FILETIME& value)
{
    SYSTEMTIME time{};
    // A value the system cannot show leaves the picker at the time it started with.
    if (FileTimeToSystemTime(&value, &time))
        SendMessageA(item(id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

FILETIME CDowntimeInfoDlg::Picker(int id) const
{
    SYSTEMTIME time{};
    FILETIME value{};
    // A picker without a valid time, or a time that does not convert, gives a zero FILETIME.
    if (SendMessageA(item(id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_VALID)
        SystemTimeToFileTime(&time, &value);
    return value;
}

bool CDowntimeInfoDlg::Checked(int id) const
{
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}
