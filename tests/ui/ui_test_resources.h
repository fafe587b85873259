// Ids of the window-layer tests' resources.
#pragma once

#define IDD_TEST_DIALOG 100
#define IDC_TEST_EDIT 1001
#define IDC_TEST_BUTTON 1002
#define IDC_TEST_LIST 1003

#define IDD_TEST_PAGE1 101
#define IDD_TEST_PAGE2 102
#define IDD_TEST_PAGE3 103
#define IDC_TEST_PAGE_TEXT 1010

// IDM_TEST_FRAME and IDA_TEST_FRAME share 200. Menus and accelerator tables are separate resource
// types, so the ids do not clash.
#define IDM_TEST_FRAME 200
#define ID_TEST_OPEN 40001
#define ID_TEST_CLOSE 40002
#define ID_TEST_NO_PROMPT 40003
#define IDA_TEST_FRAME 200
