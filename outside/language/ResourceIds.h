/*
 * Fixes the number of each console resource, sorted by type: menus and accelerators, the main
 * frame's and the Group Manager's command ids, dialog templates, icons, bitmaps and strings. A
 * number has to be unique only among resources of one type, so an icon and a bitmap may share one.
 * Command ids are not resources themselves, and adding a main-frame command means adding a string
 * with its number as well, for its prompt.
 */
#pragma once
// Numeric ids of the console's resources in the language module. The console
// looks every dialog, menu, accelerator table, icon, bitmap and string up by
// these numbers, so they never change. Plain #defines: the resource compiler
// reads this file too.

// ---- Menus and accelerators ----
#define IDR_MAINFRAME                   104   // menu, accelerator table, first frame caption
#define IDR_GROUPMGR_MENU               206   // Group Manager's command bar
#define IDR_GROUPMGR_CONTEXT            207   // Group Manager's context menus (member, group, unused)

// ---- Main-frame commands (menu 104; the prompt is the string of the same id) ----
#define ID_HELP_ABOUT                   40004
// Main-frame and Group Manager commands share the 40000s without overlapping; a new command takes
// a number free in both lists, or the prompt string of that number would serve two commands.
#define ID_NETWORK_SETTINGS             40005
#define ID_NETWORK_GROUP_MANAGER        40006
#define ID_WINDOW_CASCADE               40007
#define ID_FILE_EXIT                    40009
#define ID_FILE_SAVE_SETTINGS           40021
#define ID_WINDOW_CLOSE_ALL             40022
#define ID_WINDOW_CLOSE                 40023
#define ID_FILE_CHANGE_PASSWORD         40026
#define ID_NETWORK_CURRENT_USER         40028
#define ID_FILE_IMPORT                  40029
#define ID_FILE_EXPORT                  40030
#define ID_NETWORK_REPLICATION          40031
#define ID_FILE_DISABLE_SECURITY        40032
#define ID_FILE_PRINT_WINDOW            40035
#define ID_WINDOW_RESTORE_OPEN          40036
#define ID_HELP_ONLINE_UPDATE           40037
#define ID_FILE_MANAGE_USERS            40039
#define ID_NETWORK_COMPUTER_MANAGER     40065
// Below ID_GROUP_FIRST, so the placeholder can never be taken for one of the per-group items.
#define ID_GROUP_PLACEHOLDER            40010 // Group popup of the program's own menu copy
// Per-group items count upward from here, for example three groups take 50000, 50001 and 50002;
// every other command id in this file is below 50000, so the group items cannot collide with them
// however many groups there are.
#define ID_GROUP_FIRST                  50000 // one item per group from here on

// ---- Group Manager commands (menus 206 and 207) ----
#define ID_GM_NEW_GROUP                 40050
// 40053, 40055 to 40057, 40061 and 40062 have no name in this list.
#define ID_GM_DUPLICATE_GROUP           40051
#define ID_GM_SET_DEFAULT_GROUP         40052
#define ID_GM_DELETE_MEMBER             40054
#define ID_GM_MOVE_TO_PLACEHOLDER       40058
#define ID_GM_STATUS_MESSAGES           40059
#define ID_GM_CLEAR_STATUS_MESSAGES     40060
#define ID_GM_DELETE_GROUP              40063
// 40065, the next number up, is the main frame's ID_NETWORK_COMPUTER_MANAGER, so a new Group
// Manager command cannot simply take the number after this one.
#define ID_GM_LDAP_PROPERTIES           40064

// ---- Dialog templates (added by the windows that use them) ----
#define IDD_NETWORK_SETTINGS            106
#define IDD_ABOUT                       108
#define IDD_PROGRESS                    112
#define IDD_CURRENT_USER                129
#define IDD_IMPORT                      131
#define IDD_EXPORT                      135
#define IDD_FILE_COPY                   138
#define IDD_DUPLICATE_GROUP             140
#define IDD_REPLICATION                 144
#define IDD_ASK_REPLICATION             147
#define IDD_FILE_VERSIONS               198
#define IDD_LDAP_PROPERTIES             210
#define IDD_OP_SELECT_COMPUTERS         211
#define IDD_SCHEDULE                    214
#define IDD_TEXT_MESSAGE                229
// 1110 to 1113 lie among the numbers the dialogs use for their controls, which does no harm: a
// control id only has to be unique inside its own dialog.
#define IDD_GROUP_MANAGER               1110
#define IDD_OP_EXE_OPTIONS              1111
#define IDD_OP_SELECT_OPERATIONS        1112
#define IDD_OP_SUMMARY                  1113

// ---- Icons ----
#define IDI_APP                         1     // the console's big icon
// An image's place in the frame list follows the order its icon is added, not its number: 213 is
// image 0 and 212 image 1.
#define IDI_FRAME_LIST_SECOND           212   // frame image list, image 1
#define IDI_FRAME_LIST_FIRST            213   // frame image list, image 0
// 218 to 227 run together except 225, which has no name here.
#define IDI_GM_NEW                      218
#define IDI_GM_MOVE_TO                  219
#define IDI_GM_SET_DEFAULT              220
#define IDI_GM_DELETE                   221
#define IDI_GM_DUPLICATE                222
#define IDI_CM_REFRESH                  223
#define IDI_CM_DELETE                   224
#define IDI_CM_ASSIGN                   226
#define IDI_CM_CREATE                   227

// ---- Bitmaps ----
#define IDB_GROUP_TREE                  110   // nine 16 x 16 images of the Group Manager's trees
// Shares 213 with IDI_FRAME_LIST_FIRST: icons and bitmaps are separate resource types, so loading
// one never finds the other.
#define IDB_SHIELD                      213   // check bitmap of Help > Online Update

// ---- Strings ----
#define IDS_READY                       3
#define IDS_APP_TITLE                   13
#define IDS_APP_NAME                    14
#define IDS_DEFAULT_GROUP               16
#define IDS_INTERNAL_ERROR              17
// 18 to 46 run without a gap: the crash texts first, then one text per exception kind, with
// IDS_EXC_UNKNOWN last.
#define IDS_CRASH_UNKNOWN_MODULE        18
#define IDS_CRASH_ERROR_OCCURRED        19
#define IDS_CRASH_INSTRUCTION_IN        20
#define IDS_CRASH_AT                    21
#define IDS_CRASH_AT_ADDRESS            22
#define IDS_CRASH_SNAPSHOT_FAILED       23
#define IDS_CRASH_CAUSED_EXCEPTION      24
#define IDS_EXC_ACCESS_WRITE            25
#define IDS_EXC_ACCESS_READ             26
#define IDS_EXC_ARRAY_BOUNDS            27
#define IDS_EXC_BREAKPOINT              28
#define IDS_EXC_MISALIGNMENT            29
#define IDS_EXC_FLT_DENORMAL            30
#define IDS_EXC_FLT_DIVIDE_BY_ZERO      31
#define IDS_EXC_FLT_INEXACT             32
#define IDS_EXC_FLT_INVALID             33
#define IDS_EXC_FLT_OVERFLOW            34
#define IDS_EXC_FLT_STACK_CHECK         35
#define IDS_EXC_FLT_UNDERFLOW           36
#define IDS_EXC_ILLEGAL_INSTRUCTION     37
#define IDS_EXC_IN_PAGE_ERROR           38
#define IDS_EXC_INT_DIVIDE_BY_ZERO      39
#define IDS_EXC_INT_OVERFLOW            40
#define IDS_EXC_INVALID_DISPOSITION     41
#define IDS_EXC_NONCONTINUABLE          42
#define IDS_EXC_PRIV_INSTRUCTION        43
#define IDS_EXC_SINGLE_STEP             44
#define IDS_EXC_STACK_OVERFLOW          45
#define IDS_EXC_UNKNOWN                 46
// 48, 49 and 55 have no name among the splash texts.
#define IDS_SPLASH_INITIALIZING         47
#define IDS_SPLASH_TESTING_NETWORK      50
#define IDS_SPLASH_INITIALIZING_DATA    51
#define IDS_SPLASH_VERIFYING_GROUPS     52
#define IDS_SPLASH_LOADING_SNAPINS      53
#define IDS_SPLASH_INITIALIZING_SNAPINS 54
#define IDS_SPLASH_DONE                 56
#define IDS_STATUS_GROUP                58
#define IDS_SAVE_CHANGES                60
#define IDS_ERROR                       61
#define IDS_CANNOT_CHANGE_GROUP         63
#define IDS_REPLICATION_LOCAL_MODE      68
#define IDS_DISABLE_ALL_SECURITY        69
#define IDS_UNKNOWN                     71
#define IDS_COLUMN_COMPONENT            80
#define IDS_COLUMN_VERSION              81
#define IDS_COLUMN_BUILD                82
#define IDS_SERVER_DOWN_CHANGED         101
#define IDS_SERVER_UP_CHANGED           102
#define IDS_FILE_NAME_EMPTY             103
#define IDS_CHANGES_TEMPORARY           104
#define IDS_GROUP_NAME_CHARACTERS       105
#define IDS_SERVER_DOWN_AT_START        106
#define IDS_GLOBAL_SETTINGS             107
#define IDS_GLOBAL_USER_LIST            109
#define IDS_USERS_ONLY_UNDER_GROUP      132
#define IDS_ALREADY_IN_GROUP            134
#define IDS_NOT_ADDING                  136
#define IDS_SERVER_NAME_INVALID         138
#define IDS_USER                        139
#define IDS_SERVER_NAME_HINT            140
#define IDS_SERVER_NAME_MESSAGE_FAILED  142
// This _PREFIX string and the one at 183 each have a partner one number up, _SUFFIX or _MIDDLE, so
// the two parts of a message sit side by side in the table.
#define IDS_GROUP_EXISTS_PREFIX         155
#define IDS_GROUP_EXISTS_SUFFIX         156
#define IDS_GROUP_NAME_EMPTY            157
#define IDS_NEW_GROUP                   159
#define IDS_SERVER_UNCHANGED            162
#define IDS_CHOOSE_SETTING              163
#define IDS_NO_COMMUNICATION            164
#define IDS_PASSWORD_NOT_SET            165
#define IDS_PASSWORD_NOT_SET_PROCEED    166
#define IDS_SIGN_IN_INVALID             167
#define IDS_CONNECTION_SUCCESSFUL       168
#define IDS_ATTACH_FIRST                169
#define IDS_INTERVAL_RANGE              170
#define IDS_DUPLICATE_NO_SOURCE         180
#define IDS_DUPLICATE_NO_DESTINATION    181
#define IDS_DUPLICATE_SAME              182
#define IDS_DUPLICATE_OVERWRITE_PREFIX  183
#define IDS_DUPLICATE_OVERWRITE_MIDDLE  184
#define IDS_REPLICATION_DIRECTORY       185
#define IDS_NOT_MEMBER_OF_GROUP         201
#define IDS_CHANGE_TO_GROUP             202
#define IDS_QUESTION                    203
// Stands alone at 57345, far above the other string ids, which end at 203, so adding strings
// upward from 203 does not reach it.
#define IDS_IDLE_MESSAGE                57345 // first text of the status bar
