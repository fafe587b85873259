#pragma once
// Controls of the replication settings dialog (IDD_REPLICATION) and of the
// "Enable Replication?" question (IDD_ASK_REPLICATION).

#define IDC_REPL_FOLDER_LABEL 1028
#define IDC_REPL_NETWORK_WIDE 1068
#define IDC_REPL_THIS_COMPUTER 1069
#define IDC_REPL_OVERRIDE 1074
#define IDC_ASK_REPL_DONT_ASK 1075
