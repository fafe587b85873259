#pragma once
// Controls and commands of the Group Manager (IDD_GROUP_MANAGER) and of the two
// dialogs it opens (IDD_DUPLICATE_GROUP, IDD_LDAP_PROPERTIES).
#define IDC_GM_STATUS_LIST              1085
#define IDC_GM_GROUPS_TREE              1111
#define IDC_GM_SOURCES_TREE             1121
#define IDC_GM_VERTICAL_SPLITTER        469
#define IDC_GM_HORIZONTAL_SPLITTER      470
#define IDC_GM_TOOLBAR                  471
#define IDC_GM_REBAR                    0xE800

// Toolbar buttons.
#define ID_GM_TB_NEW                    110
#define ID_GM_TB_MOVE_TO                112
#define ID_GM_TB_DELETE                 108
#define ID_GM_TB_DUPLICATE              114
#define ID_GM_TB_SET_DEFAULT            121

// Duplicate Group.
#define IDC_DUPLICATE_SOURCE            1063
#define IDC_DUPLICATE_DESTINATION       1065

// LDAP Server Properties.
#define IDC_LDAP_SERVER                 1023
#define IDC_LDAP_ACCOUNT                1024
#define IDC_LDAP_PASSWORD               1025
#define IDC_LDAP_ROOT_OBJECT            1026
