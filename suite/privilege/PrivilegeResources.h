/*
 * Numeric resource ids that link the privilege server's dialog templates and their controls to its
 * code: dialogs are numbered from 100, controls from 1000.
 */
#pragma once
// Resource ids of the privilege server's own dialogs.

#define IDD_SIGN_IN 100
#define IDD_NEW_USER 101
#define IDD_CHANGE_PASSWORD 102
#define IDD_SET_PASSWORD 103
#define IDD_USER_MANAGER 104

#define IDC_PROMPT 1000
#define IDC_NOTE 1001
#define IDC_USER 1002
#define IDC_PASSWORD 1003
#define IDC_CONFIRM 1004
#define IDC_OLD_PASSWORD 1005
#define IDC_USERS 1006
#define IDC_GRANTS 1007
#define IDC_ADD_USER 1008
#define IDC_REMOVE_USER 1009
#define IDC_SET_USER_PASSWORD 1010
