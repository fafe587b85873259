#pragma once
// Control ids of the Current User dialog (dialog IDD_CURRENT_USER).
#define IDC_CURRENT_USER_GROUP 1038    // read-only: the resolved group
#define IDC_CURRENT_USER_SOURCE 1039   // read-only: the rule that chose it
#define IDC_CURRENT_USER_NAME 1115     // editable, sorted: the user
#define IDC_CURRENT_USER_COMPUTER 1116 // editable, sorted: the computer
#define IDC_CURRENT_USER_TEST 1117     // resolves the pair
