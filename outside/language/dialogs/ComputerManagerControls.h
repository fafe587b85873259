// Control ids of the Computer Manager's dialogs: the schedule dialog, the
// text-message dialog and the pages of the remote-operation wizard.
#pragma once

// Schedule dialog (IDD_SCHEDULE).
#define IDC_SCHEDULE_IN_EFFECT      1125
#define IDC_SCHEDULE_DISABLE_TIME   1126
#define IDC_SCHEDULE_ENABLE_TIME    1127
#define IDC_SCHEDULE_DAILY          1128
#define IDC_SCHEDULE_WEEKLY         1129
#define IDC_SCHEDULE_SUNDAY         1130
#define IDC_SCHEDULE_MONDAY         1131
#define IDC_SCHEDULE_TUESDAY        1132
#define IDC_SCHEDULE_WEDNESDAY      1133
#define IDC_SCHEDULE_THURSDAY       1134
#define IDC_SCHEDULE_FRIDAY         1135
#define IDC_SCHEDULE_SATURDAY       1136
#define IDC_SCHEDULE_START_DATE     1137
#define IDC_SCHEDULE_END_DATE       1138
#define IDC_SCHEDULE_NO_END         1139
#define IDC_SCHEDULE_END_BY         1140
#define IDC_SCHEDULE_COMMENT        1023

// Text-message dialog (IDD_TEXT_MESSAGE).
#define IDC_TEXT_MESSAGE            1023
#define IDC_TEXT_KIND_1             1131
#define IDC_TEXT_KIND_2             1132
#define IDC_TEXT_KIND_4             1133
#define IDC_TEXT_OPTION             1134

// Remote-operation wizard pages.
#define IDC_OP_COMPUTER_LIST        1017
#define IDC_OP_SELECT_ALL           1049
#define IDC_OP_SELECT_NONE          1050
#define IDC_OP_OPERATION_LIST       1122
#define IDC_OP_SUMMARY              1124
