#pragma once
// Control ids of the About box (dialog IDD_ABOUT).
#define IDC_ABOUT_COMPONENTS 1042    // report list: component, version, build
#define IDC_ABOUT_FILE_VERSIONS 1100 // opens the File Versions dialog
