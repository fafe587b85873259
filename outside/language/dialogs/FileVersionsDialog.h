#pragma once
// Control ids of the File Versions dialog (dialog IDD_FILE_VERSIONS).
#define IDC_FILE_VERSIONS_FOLDERS 1098 // tree: components and their folders
#define IDC_FILE_VERSIONS_FILES 1102   // report list: file name, time stamp, version
