// The schedule dialog (template 214): when a computer's security is switched off and
// on again, daily or on chosen weekdays, from which day and until which. It edits a
// row of its caller, which writes the computer list after OK.
#pragma once

#include "console/computers/ManagerRows.h"
#include "outside/language/dialogs/ComputerManagerControls.h"
#include "outside/language/ResourceIds.h"
#include "ui/Dialog.h"

class CDowntimeInfoDlg : public ui::Dialog {
public:
    static constexpr UINT kTemplateId = IDD_SCHEDULE;
    static constexpr int kInEffectCheck = IDC_SCHEDULE_IN_EFFECT;
    static constexpr int kDisableTimePicker = IDC_SCHEDULE_DISABLE_TIME;
    static constexpr int kEnableTimePicker = IDC_SCHEDULE_ENABLE_TIME;
    static constexpr int kDailyRadio = IDC_SCHEDULE_DAILY;
    static constexpr int kWeeklyRadio = IDC_SCHEDULE_WEEKLY;
    static constexpr int kSundayCheck = IDC_SCHEDULE_SUNDAY;
    static constexpr int kMondayCheck = IDC_SCHEDULE_MONDAY; // up to Saturday, one id a day
    static constexpr int kStartDatePicker = IDC_SCHEDULE_START_DATE;
    static constexpr int kEndDatePicker = IDC_SCHEDULE_END_DATE;
    static constexpr int kNoEndRadio = IDC_SCHEDULE_NO_END;
    static constexpr int kEndByRadio = IDC_SCHEDULE_END_BY;
    static constexpr int kCommentEdit = IDC_SCHEDULE_COMMENT;

    static constexpr char kTitlePrefix[] = "Disabled Security: ";
    static constexpr char kNewComment[] = "New Downtime Schedule";

    explicit CDowntimeInfoDlg(DowntimeScheduleRow* row) : m_row(row) {}

    // The check box of a weekday (bit 0 Monday ... bit 6 Sunday).
    static int DayCheck(int bit) { return bit == 6 ? kSundayCheck : kMondayCheck + bit; }

protected:
    bool onInit() override;
    void onOK() override;
    bool onButtonClicked(WORD id) override;

private:
    void UpdateControls();
    void onOptionClicked();
    void SetPicker(int id, const FILETIME& value);
    FILETIME Picker(int id) const;
    bool Checked(int id) const;

    DowntimeScheduleRow* m_row;
};
