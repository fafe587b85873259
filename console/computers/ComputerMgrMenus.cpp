#include "console/computers/ComputerMgrMenus.h"

#include "console/computers/dialogs/RemoteOpWizard.h"
#include "handles/GdiHandles.h"

namespace {

constexpr char kAssignOperationItem[] = "Assign Operation";
constexpr char kDeleteOperationsItem[] = "Delete Operation(s)";
constexpr char kDeleteComputersItem[] = "Delete Selected Computers...";
constexpr char kRefreshItem[] = "Refresh";

} // namespace

bool CComputerMgrMenus::ComputersShown() const
{
    const ui::ListViewCtrl& list = m_computers.List();
    return list.isWindow() && IsWindowVisible(list);
}

HMENU CComputerMgrMenus::BuildComputersMenu() const
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | (m_rights.deleteComputers ? 0u : MF_GRAYED), kMenuDeleteComputers,
                kDeleteComputersItem);
    AppendMenuA(menu, MF_STRING, kMenuRefreshComputers, kRefreshItem);
    return menu;
}

void CComputerMgrMenus::OnComputersRClick()
{
    if (m_scope.site.SnapinMode()) {
        OnOperationsRClick(m_computers.List());
        return;
    }
    handles::Menu menu(BuildComputersMenu());
    const POINT at = CursorPos();
    const int command = m_scope.site.TrackPopupMenu(m_scope.window, menu.get(), TPM_NONOTIFY | TPM_RETURNCMD, at.x,
                                                    at.y);
    if (!m_scope.window.isWindow())
        return;
    if (command == static_cast<int>(kMenuDeleteComputers))
        m_deletion.Run(m_computers.List());
    else if (command == static_cast<int>(kMenuRefreshComputers)) {
        m_scope.BindIfUnbound();
        m_computers.Refresh();
    }
}

HMENU CComputerMgrMenus::BuildOperationsMenu(const ui::ListViewCtrl& clicked) const
{
    HMENU menu = CreatePopupMenu();
    if (clicked.selectedCount() > 0) {
        // Assigning needs the remote-operations privilege from every view.
        AppendMenuA(menu, MF_POPUP | (m_rights.manageOperations ? 0u : MF_GRAYED),
                    reinterpret_cast<UINT_PTR>(m_assignment.BuildMenu()), kAssignOperationItem);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        // Operations are deleted only where their rows are.
        const bool operationRows = clicked.handle() == m_operations.List().handle();
        AppendMenuA(menu, MF_STRING | (operationRows ? 0u : MF_GRAYED), kMenuDeleteOperations, kDeleteOperationsItem);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    AppendMenuA(menu, MF_STRING | (m_rights.deleteComputers ? 0u : MF_GRAYED), kMenuDeleteComputers,
                kDeleteComputersItem);
    AppendMenuA(menu, MF_STRING, kMenuRefreshOperations, kRefreshItem);
    return menu;
}

void CComputerMgrMenus::OnOperationsRClick(const ui::ListViewCtrl& clicked)
{
    handles::Menu menu(BuildOperationsMenu(clicked));
    const POINT at = CursorPos();
    const int command = m_scope.site.TrackPopupMenu(m_scope.window, menu.get(), TPM_NONOTIFY | TPM_RETURNCMD, at.x,
                                                    at.y);
    // A popup lets messages through: the window may be gone when it returns.
    if (m_scope.window.isWindow())
        RunOperationsMenuCommand(clicked, static_cast<UINT>(command));
}

void CComputerMgrMenus::RunOperationsMenuCommand(const ui::ListViewCtrl& clicked, UINT command)
{
    const bool fromComputers = clicked.handle() == m_computers.List().handle();
    switch (command) {
    case 0:
        return;
    case kMenuRefreshOperations:
        m_scope.BindIfUnbound();
        break;
    case kMenuDeleteOperations:
        if (fromComputers)
            break;
        m_operations.DeleteSelectedOperations();
        return; // it refreshes the view it deleted from
    case kMenuDeleteComputers:
        m_deletion.Run(clicked);
        return; // it refreshes every view that lists computers
    default:
        if (m_rights.manageOperations)
            m_assignment.Run(clicked, command);
        break;
    }
    if (fromComputers)
        m_computers.Refresh();
    else
        m_operations.Refresh();
}

void CComputerMgrMenus::OnToolbarDropDown(const NMTOOLBARA& info)
{
    handles::Menu menu(m_assignment.BuildMenu());
    POINT at{info.rcButton.left, info.rcButton.bottom};
    ClientToScreen(info.hdr.hwndFrom, &at);
    const int command = m_scope.site.TrackPopupMenu(m_scope.window, menu.get(), TPM_RETURNCMD, at.x, at.y);
    menu.reset();
    // A popup lets messages through: the window may be gone when it returns.
    if (m_scope.window.isWindow())
        RunDropDownCommand(static_cast<UINT>(command));
}

void CComputerMgrMenus::RunDropDownCommand(UINT command)
{
    const bool computersShown = ComputersShown();
    switch (command) {
    case 0:
        return;
    case kMenuRefreshOperations:
        computersShown ? m_computers.Refresh() : m_operations.Refresh();
        return;
    case kMenuDeleteOperations:
        if (computersShown) {
            m_computers.Refresh();
            m_operations.Refresh();
        } else {
            m_operations.DeleteSelectedOperations(); // it refreshes the view it deleted from
        }
        return;
    case kMenuRunWizard:
        if (IComputerList* list = m_scope.binding.List()) {
            CRemoteOpWizard wizard(*list, m_scope.console, m_scope.site);
            wizard.Run();
        }
        return;
    default:
        if (!m_rights.manageOperations)
            return;
        m_assignment.Run(computersShown ? m_computers.List() : m_operations.List(), command);
        computersShown ? m_computers.Refresh() : m_operations.Refresh();
        return;
    }
}
