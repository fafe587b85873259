/*
 * The TRANSFER_, IMPORT_, EXPORT_ and COPY_ ids never repeat a number, so one id names at most one
 * control in any of the three windows.
 */
#pragma once
// Control ids of the export, import and file-copy windows (dialogs 135, 131, 138).

#define IDC_TRANSFER_BROWSE             1008
#define IDC_IMPORT_FOLDER               1039
#define IDC_EXPORT_FOLDER               1043
#define IDC_EXPORT_REQUIRED             1044
#define IDC_EXPORT_AVAILABLE            1045
#define IDC_EXPORT_LIST                 1047
#define IDC_TRANSFER_SELECT_ALL         1049
#define IDC_TRANSFER_SELECT_NONE        1050
#define IDC_TRANSFER_CANCEL             1053
#define IDC_EXPORT_START                1054
#define IDC_IMPORT_START                1055
#define IDC_COPY_FILE                   1058
#define IDC_COPY_PROGRESS               1059
#define IDC_IMPORT_LIST                 1060
