/*
 * Runs the Group Manager's two pop-up menus from one menu resource: submenu 1 for a group, the
 * root or empty space, submenu 0 for a member. A right click selects the item under the mouse,
 * stops at the write-right check, then picks the submenu by the item's kind. The member menu and
 * the toolbar's Move To list are tracked with TPM_RETURNCMD. BuildMoveToMenu fills a list of group
 * names, and that list goes back with the chosen command to MoveToChosen.
 */
#include "console/groups/GroupMgrContextMenus.h"

#include <string>
#include <vector>

#include "console/groups/GroupMgrChanges.h"
#include "console/groups/GroupMgrGroupsTree.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrMemberCommands.h"
#include "console/groups/GroupMgrMessages.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "handles/GdiHandles.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/commandbar/CommandBarXP.h"
#include "ui/ResourceModule.h"
#include "ui/ToolBarCtrl.h"

namespace {

constexpr int kMemberMenu = 0;
constexpr int kGroupMenu = 1;

} // namespace

void CGroupMgrContextMenus::OnGroupsRightClick()
{
    const ui::TreeViewCtrl& tree = m_parts.groupsView.Control();
    POINT cursor{};
    // The cursor is read at the click, so the menu opens where the user clicked.
    GetCursorPos(&cursor);
    HTREEITEM item = tree.itemAtCursor();
    // DeleteMember and the group commands take no item, so the clicked item is made the selection
    // first; this happens even when the write right is then refused.
    if (item != nullptr)
        tree.select(item);
    if (m_parts.changes.RefuseWithoutWriteRight())
        return;
    const DWORD kind = GroupItemKind(tree, item);
    ui::CCommandBarXPCtrl& bar = m_parts.commandBar;
    // A menu resource loaded for one tracking and destroyed after it.
    const handles::Menu menus(LoadMenuA(ui::resourceModule(), MAKEINTRESOURCEA(IDR_GROUPMGR_CONTEXT)));
    // A null item (a click on empty space) has kind kGroupTreeNone and still gets the group menu.
    if (kind == kGroupTreeNone || (kind & (kGroupTreeRoot | kAnyGroupKinds)) != 0) {
        HMENU menu = menus ? GetSubMenu(menus.get(), kGroupMenu) : nullptr;
        if (menu == nullptr)
            return;
        // The default group cannot be made the default again.
        if (kind == kGroupTreeDefaultGroup)
            EnableMenuItem(menu, ID_GM_SET_DEFAULT_GROUP, MF_BYCOMMAND | MF_GRAYED);
        // Without a group, Duplicate, Set Default and Delete have nothing to act on.
        if (kind == kGroupTreeNone || kind == kGroupTreeRoot) {
            for (UINT command : {ID_GM_DUPLICATE_GROUP, ID_GM_SET_DEFAULT_GROUP, ID_GM_DELETE_GROUP})
                EnableMenuItem(menu, command, MF_BYCOMMAND | MF_GRAYED);
        }
        bar.UpdateXPColors();
        // Unlike the member menu below, this tracking leaves out TPM_RETURNCMD.
        bar.TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y);
        return;
    }
    // Any kind that is neither a group, the root nor a member gets no menu.
    if ((kind & kAnyMemberKinds) == 0)
        return;
    HMENU menu = menus ? GetSubMenu(menus.get(), kMemberMenu) : nullptr;
    if (menu == nullptr)
        return;
    std::vector<std::string> groups;
    // The first entry of the member menu is the Move To submenu.
    m_parts.members.BuildMoveToMenu(GetSubMenu(menu, 0), item, groups);
    bar.UpdateXPColors();
    const UINT chosen = static_cast<UINT>(
        bar.TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y));
    // Any other choice, including zero when the menu is dismissed, goes to MoveToChosen.
    if (chosen == ID_GM_DELETE_MEMBER)
        m_parts.members.DeleteMember();
    else
        m_parts.members.MoveToChosen(item, chosen, groups);
}

void CGroupMgrContextMenus::OnToolbarDropDown(NMTOOLBARA* toolbar)
{
    // Drop-downs from any other toolbar are not handled here.
    if (toolbar->hdr.hwndFrom != m_parts.toolbar.handle())
        return;
    if (toolbar->iItem != ID_GM_TB_MOVE_TO) {
        // Every button except Move To drops its menu through the menu bar.
        m_parts.commandBar.trackButton(toolbar->iItem);
        return;
    }
    if (m_parts.changes.RefuseWithoutWriteRight())
        return;
    const ui::TreeViewCtrl& tree = m_parts.groupsView.Control();
    HTREEITEM member = tree.selection();
    // Move To applies only to a selected member.
    if (member == nullptr || (GroupItemKind(tree, member) & kAnyMemberKinds) == 0)
        return;
    const handles::Menu menu(CreatePopupMenu());
    if (!menu)
        return;
    std::vector<std::string> groups;
    m_parts.members.BuildMoveToMenu(menu.get(), member, groups);
    // The list opens under the button's bottom-left corner, turned into screen coordinates.
    POINT corner{toolbar->rcButton.left, toolbar->rcButton.bottom};
    ClientToScreen(m_parts.toolbar.handle(), &corner);
    // A command bar of its own, made on the messages' window for this one list and destroyed after
    // it. If it cannot be made, chosen stays zero and MoveToChosen still gets it.
    ui::CCommandBarXPCtrl bar;
    UINT chosen = 0;
    if (bar.Create(m_parts.messages.Window()) != nullptr) {
        bar.UpdateXPColors();
        chosen = static_cast<UINT>(
            bar.TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, corner.x, corner.y));
        bar.destroy();
    }
    m_parts.members.MoveToChosen(member, chosen, groups);
}
