/*
 * Reads the three Computer Manager rights, each true only when HasPrivilege grants its own
 * privilege for use.
 */
#include "console/computers/ComputerMgrRights.h"

#include "console/app/ConsolePrivileges.h"

ComputerMgrRights CheckComputerMgrRights(IPrivilegeObject* privileges)
{
    ComputerMgrRights rights;
    rights.deleteComputers = HasPrivilege(privileges, kPrivDeleteComputers, PrivilegeUse);
    rights.manageOperations = HasPrivilege(privileges, kPrivRemoteOperations, PrivilegeUse);
    rights.manageSchedules = HasPrivilege(privileges, kPrivSecuritySchedules, PrivilegeUse);
    return rights;
}
