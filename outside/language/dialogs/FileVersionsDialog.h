#pragma once
// Control ids of the File Versions dialog (dialog IDD_FILE_VERSIONS).
#define IDC_FILE_VERSIONS_FOLDERS 1098  // tree: components and their folders
#define IDC_FILE_VERSIONS_FILES 1102    // report list: file name, time stamp, version
#define IDC_FILE_VERSIONS_PROGRESS 1103 // static: how far the list's fill has come
#define IDC_FILE_VERSIONS_CANCEL 1104   // button: stops the fill; shown while a long one runs
