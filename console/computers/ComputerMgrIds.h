// The names the Computer Manager's window and its views share: the views, the
// controls, the toolbar and context-menu commands. The window takes them as its own,
// so that its users name them through it (its privileges are the console's, in
// console/app/ConsolePrivileges.h).
#pragma once

#include <windows.h>

struct ComputerMgrIds {
    // Views: also the tab indexes and the keys of the band and toolbar maps.
    enum View : int { kComputersView = 0, kOperationsView = 1, kSchedulesView = 2, kNoListView = 3 };

    // Control ids.
    static constexpr UINT kComputersListId = 1;
    static constexpr UINT kOperationsListId = 2;
    static constexpr UINT kSchedulesListId = 3;
    static constexpr UINT kTabId = 5;
    static constexpr UINT kReBarId = 0xE800;
    static constexpr UINT kPlainComputersToolbarId = 123;
    static constexpr UINT kOperationsToolbarId = 124;
    static constexpr UINT kSchedulesToolbarId = 125;

    // Toolbar commands.
    static constexpr WORD kCmdDeleteComputer = 123;
    static constexpr WORD kCmdRefresh = 125;
    static constexpr WORD kCmdAssignOperation = 127;
    static constexpr WORD kCmdDeleteOperation = 129;
    static constexpr WORD kCmdCreateSchedule = 131;
    static constexpr WORD kCmdDeleteSchedule = 133;
    static constexpr WORD kCmdModifySchedule = 135;

    // Context-menu commands.
    static constexpr UINT kMenuRefreshOperations = 1131;
    static constexpr UINT kMenuDeleteOperations = 1132;
    static constexpr UINT kMenuRunWizard = 1133;
    static constexpr UINT kMenuDeleteComputers = 1134;
    static constexpr UINT kMenuRefreshComputers = 1135;

    // Posted to the window when a cell read on demand failed: the status line says so.
    static constexpr UINT kStatusChangedMessage = WM_APP + 1;
};
