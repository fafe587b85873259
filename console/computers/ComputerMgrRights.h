// What the signed-in user may do in the Computer Manager, asked of the privilege
// server once when the window opens: the window's buttons, menus and commands follow
// it until the window closes.
#pragma once

struct IPrivilegeObject;

struct ComputerMgrRights {
    bool deleteComputers = false;
    bool manageOperations = false;
    bool manageSchedules = false;
};

// Nothing is granted without a privilege server.
ComputerMgrRights CheckComputerMgrRights(IPrivilegeObject* privileges);
