#pragma once
// Controls of the progress dialog (IDD_PROGRESS); Cancel is IDCANCEL.
#define IDC_PROGRESS_TEXT 1086
#define IDC_PROGRESS_BAR 1119
