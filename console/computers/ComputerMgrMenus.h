// The context menus of the Computer Manager's three views and the toolbar's "Assign
// Operation" drop-down: what each offers the user, and what its commands do on the
// view that was clicked (the jobs of deleting computers and assigning operations, the
// views' own deletions and schedules, the wizard). Every refresh they run goes
// through the views' one door (CComputerMgrViews::Refresh), which asks for an absent
// computer list first.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "console/computers/ComputerDeletion.h"
#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrScope.h"
#include "console/computers/ComputerMgrViews.h"
#include "console/computers/OperationAssignment.h"
#include "ui/ListViewCtrl.h"

class CComputerMgrMenus : public ComputerMgrIds {
public:
    CComputerMgrMenus(const ComputerMgrScope& scope, const ComputerMgrRights& rights, CComputerMgrViews& views,
                      CComputerDeletion& deletion, COperationAssignment& assignment)
        : m_scope(scope), m_rights(rights), m_views(views), m_deletion(deletion), m_assignment(assignment)
    {
    }

    // The menus' contents.
    HMENU BuildComputersMenu() const;
    HMENU BuildOperationsMenu(const ui::ListViewCtrl& clicked) const;
    HMENU BuildSchedulesMenu() const;

    // A right click on the computer view: its own menu, or in the snap-in mode the
    // operations menu.
    void OnComputersRClick();
    void OnOperationsRClick(const ui::ListViewCtrl& clicked);
    void RunOperationsMenuCommand(const ui::ListViewCtrl& clicked, UINT command);
    void OnSchedulesRClick();
    void RunSchedulesMenuCommand(UINT command);
    // The drop-down's arrow was pressed: the operations to assign, below the button.
    void OnToolbarDropDown(const NMTOOLBARA& info);
    // The drop-down's command, on the shown view.
    void RunDropDownCommand(UINT command);

private:
    // The command chosen in menu at the mouse, or 0.
    int TrackAtCursor(HMENU menu) const;

    const ComputerMgrScope& m_scope;
    const ComputerMgrRights& m_rights;
    CComputerMgrViews& m_views;
    CComputerDeletion& m_deletion;
    COperationAssignment& m_assignment;
};
