// The Group Manager's pop-up menus: the groups tree's context menu (the group
// commands for a group or the root; Delete and Move To for a member) and the
// toolbar's Move To list. A group command chosen goes to the window as the menu
// bar's would; a member's is carried out here.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace ui {
class CCommandBarXPCtrl;
} // namespace ui

class CGroupMgrChanges;
class CGroupMgrGroupsTree;
class CGroupMgrMemberCommands;
class CGroupMgrMessages;

namespace ui {
class ToolBarCtrl;
}

class CGroupMgrContextMenus {
public:
    // The window's views and jobs that the menus show and use.
    struct Parts {
        const CGroupMgrGroupsTree& groupsView;
        ui::CCommandBarXPCtrl& commandBar;
        const ui::ToolBarCtrl& toolbar;
        const CGroupMgrChanges& changes;
        CGroupMgrMemberCommands& members;
        const CGroupMgrMessages& messages;
    };

    explicit CGroupMgrContextMenus(const Parts& parts) : m_parts(parts) {}
    CGroupMgrContextMenus(const CGroupMgrContextMenus&) = delete;
    CGroupMgrContextMenus& operator=(const CGroupMgrContextMenus&) = delete;

    // A right click in the groups tree: the item under the mouse is selected and
    // its menu shown there.
    void OnGroupsRightClick();
    // A toolbar button's drop-down arrow.
    void OnToolbarDropDown(NMTOOLBARA* toolbar);

private:
    Parts m_parts;
};
