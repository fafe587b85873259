#include "console/computers/ComputerMgrRights.h"

#include "console/computers/ComputerMgrIds.h"
#include "outside/IPrivilegeObject.h"

ComputerMgrRights CheckComputerMgrRights(IPrivilegeObject* privileges)
{
    auto granted = [privileges](LONG id) {
        return privileges != nullptr && privileges->CheckPrivilege(kConsoleApplicationId, id, PrivilegeUse, 0) >= 0;
    };
    ComputerMgrRights rights;
    rights.deleteComputers = granted(ComputerMgrIds::kPrivilegeDeleteComputers);
    rights.manageOperations = granted(ComputerMgrIds::kPrivilegeRemoteOperations);
    rights.manageSchedules = granted(ComputerMgrIds::kPrivilegeSchedules);
    return rights;
}
