#pragma once
// Controls of the storage-location dialog (IDD_NETWORK_SETTINGS).

#define IDC_NS_LOCAL 1001       // radio: this computer's settings folder
#define IDC_NS_TYPE_EXTRA1 1003 // further type buttons some templates carry
#define IDC_NS_TYPE_EXTRA2 1004
#define IDC_NS_SERVER 1005      // radio: a central server
#define IDC_NS_EDIT_EXTRA1 1007 // further edits some templates carry
#define IDC_NS_EDIT_EXTRA2 1009
#define IDC_NS_SERVER_NAME 1010
#define IDC_NS_EDIT_EXTRA3 1011
#define IDC_NS_INTERVAL_SPIN 1032
#define IDC_NS_INTERVAL 1034
#define IDC_NS_SELECT 1088
#define IDC_NS_ATTACH 1089
#define IDC_NS_FOLDER 1112
#define IDC_NS_PRODUCT_LINK 1135 // absent from the English template
