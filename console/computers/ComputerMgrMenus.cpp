#include "console/computers/ComputerMgrMenus.h"

#include "console/computers/dialogs/RemoteOpWizard.h"
#include "handles/GdiHandles.h"

namespace {

constexpr char kAssignOperationItem[] = "Assign Operation";
constexpr char kDeleteOperationsItem[] = "Delete Operation(s)";
constexpr char kDeleteComputersItem[] = "Delete Selected Computers...";
constexpr char kRefreshItem[] = "Refresh";
constexpr char kCreateScheduleItem[] = "Create Disabled Security Schedule...";
constexpr char kModifyScheduleItem[] = "Modify Disabled Security Schedule...";
constexpr char kDeleteScheduleItem[] = "Delete Disabled Security Schedule";

// The schedule menu's commands: it offers no operations, so its numbers meet no
// schema id.
enum ScheduleMenuCommand : UINT {
    kMenuCreateSchedule = 1,
    kMenuModifySchedule = 2,
    kMenuDeleteSchedule = 3,
    kMenuRefreshSchedules = 4
};

} // namespace

int CComputerMgrMenus::TrackAtCursor(HMENU menu) const
{
    const POINT at = CursorPos();
    return m_scope.site.TrackPopupMenu(m_scope.window, menu, TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y);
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
    const ui::ListViewCtrl& computers = m_views.Computers().List();
    if (m_scope.site.SnapinMode()) {
        OnOperationsRClick(computers);
        return;
    }
    handles::Menu menu(BuildComputersMenu());
    const int command = TrackAtCursor(menu.get());
    if (!m_scope.window.isWindow())
        return;
    if (command == static_cast<int>(kMenuDeleteComputers))
        m_deletion.Run(computers);
    else if (command == static_cast<int>(kMenuRefreshComputers))
        m_views.Refresh(kComputersView);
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
        const bool operationRows = clicked.handle() == m_views.Operations().List().handle();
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
    const int command = TrackAtCursor(menu.get());
    // A popup lets messages through: the window may be gone when it returns.
    if (m_scope.window.isWindow())
        RunOperationsMenuCommand(clicked, static_cast<UINT>(command));
}

void CComputerMgrMenus::RunOperationsMenuCommand(const ui::ListViewCtrl& clicked, UINT command)
{
    const int view = clicked.handle() == m_views.Computers().List().handle() ? kComputersView : kOperationsView;
    // The "Assign Operation" items carry their operations' schema ids, which the store
    // numbers from 1 up: the same numbers as this menu's own items (1131, 1132, 1134).
    // Nothing but the store's numbering keeps them apart (it reaches 1131 only once
    // that many items were registered), and an operation numbered like one of them is
    // taken as that item here, never assigned from this menu. The toolbar's commands
    // (123 to 135) never meet them: every popup returns its choice to its caller
    // (TPM_RETURNCMD), none reaches the window's onCommand.
    switch (command) {
    case 0:
        return;
    case kMenuRefreshOperations:
        break;
    case kMenuDeleteOperations:
        if (view == kComputersView)
            break;
        m_views.Operations().DeleteSelectedOperations();
        return; // it refreshes the view it deleted from
    case kMenuDeleteComputers:
        m_deletion.Run(clicked);
        return; // it refreshes every view that lists computers
    default:
        if (m_rights.manageOperations)
            m_assignment.Run(clicked, command);
        break;
    }
    m_views.Refresh(view);
}

HMENU CComputerMgrMenus::BuildSchedulesMenu() const
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kMenuCreateSchedule, kCreateScheduleItem);
    if (m_views.Schedules().OneScheduleSelected())
        AppendMenuA(menu, MF_STRING, kMenuModifySchedule, kModifyScheduleItem);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuDeleteSchedule, kDeleteScheduleItem);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuRefreshSchedules, kRefreshItem);
    return menu;
}

void CComputerMgrMenus::OnSchedulesRClick()
{
    handles::Menu menu(BuildSchedulesMenu());
    const int command = TrackAtCursor(menu.get());
    if (m_scope.window.isWindow())
        RunSchedulesMenuCommand(static_cast<UINT>(command));
}

void CComputerMgrMenus::RunSchedulesMenuCommand(UINT command)
{
    CScheduleView& schedules = m_views.Schedules();
    switch (command) {
    case kMenuCreateSchedule:
        schedules.CreateSchedule();
        break;
    case kMenuModifySchedule:
        schedules.ModifySchedule();
        break;
    case kMenuDeleteSchedule:
        schedules.DeleteSelectedSchedules();
        break;
    case kMenuRefreshSchedules:
        m_views.Refresh(kSchedulesView);
        break;
    default:
        break;
    }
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
    const ui::ListViewCtrl& computers = m_views.Computers().List();
    const bool computersShown = computers.isWindow() && IsWindowVisible(computers);
    const int view = computersShown ? kComputersView : kOperationsView;
    // The drop-down holds nothing but operations, each under its schema id, in the
    // number space of the fixed commands 1131 to 1133 (see RunOperationsMenuCommand):
    // an operation the store numbered 1131, 1132 or 1133 takes the fixed branch below
    // instead of being assigned, and that is the one way to the wizard.
    switch (command) {
    case 0:
        return;
    case kMenuRefreshOperations:
        m_views.Refresh(view);
        return;
    case kMenuDeleteOperations:
        if (computersShown) {
            m_views.Refresh(kComputersView);
            m_views.Refresh(kOperationsView);
        } else {
            m_views.Operations().DeleteSelectedOperations(); // it refreshes the view it deleted from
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
        m_assignment.Run(*m_views.List(view), command);
        m_views.Refresh(view);
        return;
    }
}
