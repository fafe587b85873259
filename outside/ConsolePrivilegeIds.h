// The privilege ids of the console (application kConsoleApplicationId). The console
// registers and asks for them; the privilege server gives some of them a meaning of
// its own (who may manage the console's users; the replication id, which it answers
// as the one of attaching to the storage server), so both read them from here.
#pragma once

#include <windows.h>

enum ConsolePrivilege : LONG {
    kPrivModifySecuritySettings = 1,
    kPrivImportFiles = 2,
    kPrivExportFiles = 3,
    kPrivConfigureServer = 4,
    kPrivGroups = 5,
    kPrivReplication = 6, // asked for, but the table has no row for it
    kPrivManageUsers = 7,
    kPrivOnlineUpdates = 8,
    kPrivDisableAllSecurity = 9,
    kPrivChangePassword = 10,
    kPrivChangeLdapServer = 11,
    kPrivDeleteComputers = 12,
    kPrivRemoteOperations = 13,
    kPrivSecuritySchedules = 14,
};
