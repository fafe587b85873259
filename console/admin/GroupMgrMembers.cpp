// Member operations of the Group Manager: remove, move, the Move To lists of the
// context menu and the toolbar, and what a drop adds or moves: users, computers
// and network groups from the sources tree, members within the groups tree.
#include "console/admin/GroupMgrDlg.h"

#include <cstdio>

#include "console/admin/GroupNames.h"
#include "console/admin/ProgressDlg.h"
#include "console/app/StringResources.h"
#include "handles/GdiHandles.h"
#include "outside/GroupList.h"
#include "outside/IGroupManager.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/MenuText.h"
#include "ui/RedrawHeld.h"
#include "ui/ResourceModule.h"

namespace {

constexpr DWORD kNameSize = 260;
// Milliseconds between two flushes of gathered status lines while a network group is added.
constexpr DWORD kStatusBatchMs = 250;
// Positions of the submenus in IDR_GROUPMGR_CONTEXT: the member menu is first and the group menu
// second.
constexpr int kMemberMenu = 0;
constexpr int kGroupMenu = 1;

// Builds "<member> <already-in-group text> <group><not-adding text><end>"; end is "" for a single
// dropped member and "." for each line of a network group.
std::string AlreadyInGroupLine(const std::string& member, const std::string& group, const char* end)
{
    return member + " " + AppText(IDS_ALREADY_IN_GROUP) + " " + group + AppText(IDS_NOT_ADDING) + end;
}

} // namespace

// A member item sits under a Users or Computers folder, which sits under its group, so the group
// is the folder's parent. Any selection that is not a member does nothing, and the folder is
// refilled only after a successful removal.
void CGroupMgrDlg::OnDeleteMember()
{
    HTREEITEM item = GroupsTree().selection();
    const DWORD kind = ItemKind(item);
    if ((kind & kAnyMemberKinds) == 0)
        return;
    HTREEITEM folder = GroupsTree().nextItem(item, TVGN_PARENT);
    const std::string member = GroupsTree().itemText(item);
    const std::string group = GroupsTree().itemText(GroupsTree().nextItem(folder, TVGN_PARENT));
    // Every member kind other than kGroupTreeUser is removed as a computer.
    const HRESULT hr = kind == kGroupTreeUser ? RemoveUserFromGroup(member, group)
                                              : RemoveComputerFromGroup(member, group);
    if (FAILED(hr))
        return;
    const ui::RedrawHeld held(GroupsTree().handle());
    m_groupsView.RefreshFolder(folder);
}

// The target is the groups tree selection, not a parameter, so callers select the target group
// first. Moving a member onto its own group does nothing.
void CGroupMgrDlg::MoveMember(HTREEITEM member, DWORD kind)
{
    HTREEITEM oldGroup = GroupOfItem(member);
    HTREEITEM target = GroupsTree().selection();
    // Only a group can take a member; a drop on anything else moves nothing.
    if (member == nullptr || oldGroup == nullptr || target == nullptr || (ItemKind(target) & kAnyGroupKinds) == 0 ||
        target == oldGroup)
        return;
    const std::string name = GroupsTree().itemText(member);
    const std::string from = GroupsTree().itemText(oldGroup);
    const std::string to = GroupsTree().itemText(target);
    const bool user = kind == kGroupTreeUser;
    auto add = [&](const std::string& group) {
        return user ? AddUserToGroup(name, group) : AddComputerToGroup(name, group);
    };
    auto remove = [&](const std::string& group) {
        return user ? RemoveUserFromGroup(name, group) : RemoveComputerFromGroup(name, group);
    };
    // Into the target first, out of the old group only then: a failed move leaves
    // the member where it was, never in no group at all. A group manager that keeps
    // a member in one group only refuses that add; it then gets the member out and
    // in, and back when the second step fails. An add that found the member in the
    // target already (S_FALSE) added nothing, so there is nothing to take back.
    HRESULT hr = add(to);
    if (SUCCEEDED(hr)) {
        if (FAILED(remove(from)) && hr == S_OK)
            remove(to);
    } else if (hr == HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP) && SUCCEEDED(remove(from))) {
        if (FAILED(add(to)))
            add(from);
    }
    // Only the folder of the member's kind is refilled, in the old group and in the target,
    // whether or not the move succeeded, so the tree shows what the manager now holds.
    const DWORD folderKind = user ? kGroupTreeUsersFolder : kGroupTreeComputersFolder;
    m_groupsView.RefreshGroupFolders(oldGroup, folderKind);
    m_groupsView.RefreshGroupFolders(target, folderKind);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

// Resolves the group name to its tree item and selects it, because MoveMember reads its target
// from the selection. The selection changes even when MoveMember then declines, for example for
// the member's own group.
void CGroupMgrDlg::MoveMemberTo(HTREEITEM member, const std::string& group)
{
    const DWORD kind = ItemKind(member);
    HTREEITEM target = FindGroupItem(group);
    if ((kind & kAnyMemberKinds) == 0 || target == nullptr)
        return;
    GroupsTree().select(target);
    MoveMember(member, kind);
}

// Each item's command id is its 1-based index into groups, so id n names groups[n - 1]. For
// example, with groups A, B and C and the member in B, the ids are 1, 2 and 3, and 2 is grayed.
// The list is freed even when EnumGroups failed. With no groups, a single placeholder item is
// shown.
void CGroupMgrDlg::BuildMoveToMenu(HMENU menu, HTREEITEM member, std::vector<std::string>& groups)
{
    while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
    groups.clear();
    const std::string own = GroupsTree().itemText(GroupOfItem(member));
    GroupList list;
    if (SUCCEEDED(m_groups->EnumGroups(&list))) {
        for (const auto& entry : list) {
            const std::string name = entry.name != nullptr ? entry.name : "";
            groups.push_back(name);
            const UINT flags = MF_STRING | (SameGroupName(name, own) ? MF_GRAYED : MF_ENABLED);
            AppendMenuA(menu, flags, groups.size(), ui::menuItemText(name).c_str());
        }
    }
    m_groups->FreeList(&list);
    if (groups.empty())
        AppendMenuA(menu, MF_STRING, kMoveToEmptyId, kMoveToEmptyText);
}

// Any id outside 1 to groups.size(), such as the 0 returned when the menu is dismissed, moves
// nothing.
void CGroupMgrDlg::MoveToChosen(HTREEITEM member, UINT chosen, const std::vector<std::string>& groups)
{
    if (chosen >= 1 && chosen <= groups.size())
        MoveMemberTo(member, groups[chosen - 1]);
}

// The item under the cursor is selected before the write check, so later commands act on the
// clicked item. Empty space, the root and groups get the group menu, members get the member menu,
// and folders get none.
void CGroupMgrDlg::OnGroupsRightClick()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    HTREEITEM item = GroupsTree().itemAtCursor();
    if (item != nullptr)
        GroupsTree().select(item);
    if (RefuseWithoutWriteRight())
        return;
    const DWORD kind = ItemKind(item);
    // A menu resource loaded for one tracking and destroyed after it.
    const handles::Menu menus(LoadMenuA(ui::resourceModule(), MAKEINTRESOURCEA(IDR_GROUPMGR_CONTEXT)));
    if (kind == kGroupTreeNone || (kind & (kGroupTreeRoot | kAnyGroupKinds)) != 0) {
        HMENU menu = menus ? GetSubMenu(menus.get(), kGroupMenu) : nullptr;
        if (menu == nullptr)
            return;
        // The default group cannot be made default again; empty space and the root have no group
        // to duplicate, set as default or delete.
        if (kind == kGroupTreeDefaultGroup)
            EnableMenuItem(menu, ID_GM_SET_DEFAULT_GROUP, MF_BYCOMMAND | MF_GRAYED);
        if (kind == kGroupTreeNone || kind == kGroupTreeRoot) {
            for (UINT command : {ID_GM_DUPLICATE_GROUP, ID_GM_SET_DEFAULT_GROUP, ID_GM_DELETE_GROUP})
                EnableMenuItem(menu, command, MF_BYCOMMAND | MF_GRAYED);
        }
        m_menuBar.CommandBar().UpdateXPColors();
        // Tracked without TPM_RETURNCMD, so the chosen group command reaches the window as an
        // ordinary command message.
        m_menuBar.CommandBar().TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y);
        return;
    }
    if ((kind & kAnyMemberKinds) == 0)
        return;
    HMENU menu = menus ? GetSubMenu(menus.get(), kMemberMenu) : nullptr;
    if (menu == nullptr)
        return;
    std::vector<std::string> groups;
    // The first entry of the member menu is the Move To submenu, rebuilt at each opening.
    BuildMoveToMenu(GetSubMenu(menu, 0), item, groups);
    m_menuBar.CommandBar().UpdateXPColors();
    // TPM_RETURNCMD returns the chosen id here, while groups still holds the names that the ids
    // index.
    const UINT chosen = static_cast<UINT>(m_menuBar.CommandBar().TrackPopupMenu(
        menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y));
    if (chosen == ID_GM_DELETE_MEMBER)
        OnDeleteMember();
    else
        MoveToChosen(item, chosen, groups);
}

// Dropdown arrows of buttons other than Move To are handed to the command bar. For Move To, the
// list opens at the button's bottom-left corner, converted to screen coordinates. If the temporary
// command bar cannot be created, chosen stays 0 and nothing moves.
void CGroupMgrDlg::OnToolbarDropDown(NMTOOLBARA* toolbar)
{
    if (toolbar->hdr.hwndFrom != m_toolbar.Control().handle())
        return;
    if (toolbar->iItem != ID_GM_TB_MOVE_TO) {
        m_menuBar.CommandBar().trackButton(toolbar->iItem);
        return;
    }
    if (RefuseWithoutWriteRight())
        return;
    HTREEITEM member = GroupsTree().selection();
    if (member == nullptr || (ItemKind(member) & kAnyMemberKinds) == 0)
        return;
    const handles::Menu menu(CreatePopupMenu());
    if (!menu)
        return;
    std::vector<std::string> groups;
    BuildMoveToMenu(menu.get(), member, groups);
    POINT corner{toolbar->rcButton.left, toolbar->rcButton.bottom};
    ClientToScreen(m_toolbar.Control().handle(), &corner);
    ui::CCommandBarXPCtrl bar;
    UINT chosen = 0;
    if (bar.Create(m_hWnd) != nullptr) {
        bar.UpdateXPColors();
        chosen = static_cast<UINT>(
            bar.TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, corner.x, corner.y));
        bar.destroy();
    }
    MoveToChosen(member, chosen, groups);
}

// Each button acts only on a fitting selection: Delete removes either a group or a member, and Set
// Default applies only to a plain group, not to the one already default.
void CGroupMgrDlg::OnToolbarCommand(WORD id)
{
    if (RefuseWithoutWriteRight())
        return;
    const DWORD kind = ItemKind(GroupsTree().selection());
    switch (id) {
    case ID_GM_TB_NEW:
        OnNewGroup();
        break;
    case ID_GM_TB_DELETE:
        if (kind & kAnyGroupKinds)
            OnDeleteGroup();
        else if (kind & kAnyMemberKinds)
            OnDeleteMember();
        break;
    case ID_GM_TB_DUPLICATE:
        if (kind & kAnyGroupKinds)
            OnDuplicateGroup();
        break;
    case ID_GM_TB_SET_DEFAULT:
        if (kind == kGroupTreeGroup)
            OnSetDefaultGroup();
        break;
    default:
        break;
    }
}

void CGroupMgrDlg::OnGroupsBeginDrag(NMTREEVIEWA* view)
{
    // A drag starts only when RefuseWithoutWriteRight returns false.
    if (!RefuseWithoutWriteRight())
        m_drag.BeginFromGroups(view->itemNew.hItem);
}

void CGroupMgrDlg::OnSourcesBeginDrag(NMTREEVIEWA* view)
{
    if (!RefuseWithoutWriteRight())
        m_drag.BeginFromSources(view->itemNew.hItem);
}

void CGroupMgrDlg::OnDrop(POINT point)
{
    // Only a drop that lands on the groups tree acts. From the sources tree, a network group adds
    // its directory's members and a user or computer is added itself; from the groups tree, the
    // member moves to the selected group.
    const CGroupMgrDrag::Drop drop = m_drag.Finish(point);
    if (!drop.onGroupsTree)
        return;
    if (drop.source == CGroupMgrDrag::Source::SourcesTree) {
        if (drop.kind == kGroupTreeNetworkGroup)
            AddDroppedNetworkGroup(drop.item);
        else
            AddDroppedMember(drop.item, drop.kind);
    } else if (drop.source == CGroupMgrDrag::Source::GroupsTree) {
        MoveMember(drop.item, ItemKind(drop.item));
    }
    // Both trees are repainted after any drop on the groups tree.
    GroupsTree().invalidate();
    m_sources.Control().invalidate();
}

// A member that the manager already places in any group, not only the target, is not added: a
// single status line names that group instead. Any kind other than kGroupTreeUser is handled as a
// computer.
void CGroupMgrDlg::AddDroppedMember(HTREEITEM sourceItem, DWORD kind)
{
    HTREEITEM target = GroupsTree().selection();
    if (target == nullptr || (ItemKind(target) & kAnyGroupKinds) == 0) {
        ShowMessage(AppText(IDS_USERS_ONLY_UNDER_GROUP), MB_ICONEXCLAMATION);
        return;
    }
    const std::string name = m_sources.Control().itemText(sourceItem);
    const std::string group = GroupsTree().itemText(target);
    const bool user = kind == kGroupTreeUser;
    std::string holder;
    if (user ? FindUserGroup(name, holder) : FindComputerGroup(name, holder))
        m_status.Append({AlreadyInGroupLine(name, holder, "")});
    else if (user)
        AddUserToGroup(name, group);
    else
        AddComputerToGroup(name, group);
    m_groupsView.RefreshGroupFolders(target, user ? kGroupTreeUsersFolder : kGroupTreeComputersFolder);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void CGroupMgrDlg::AddDroppedNetworkGroup(HTREEITEM sourceItem)
{
    // m_busy stays set during the listing loop below, so a second drop arriving meanwhile returns
    // here at once.
    if (!m_changes->HasWriteRight() || m_busy)
        return;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    HTREEITEM target = GroupsTree().selection();
    // With no selection, the drop counts as a drop on the root, which creates a new group.
    if (target == nullptr)
        target = GroupsTree().root();
    const DWORD kind = ItemKind(target);
    if (kind == kGroupTreeRoot) {
        const std::string name = m_sources.Control().itemText(sourceItem);
        std::string message;
        // The name must pass the same rules as a typed one, and an existing group
        // (any letter case) is never created again or given copies of its own files.
        if (RenameRefusal(nullptr, name, message) != nullptr) {
            ShowMessage(message.c_str(), MB_ICONEXCLAMATION);
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return;
        }
        // If either the group or its tree item cannot be made, nothing is filled.
        if (FAILED(AddGroup(name)) || (target = m_groupsView.InsertGroupItem(name, TVI_SORT)) == nullptr) {
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return;
        }
        GroupsTree().select(target);
        GroupsTree().expand(target);
        GroupsTree().send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(target));
    } else if ((kind & kAnyGroupKinds) == 0) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return;
    }
    const std::string group = GroupsTree().itemText(target);
    GroupList list;
    // Only users and computers of the listing are added; other entries still step the progress
    // bar.
    if (SUCCEEDED(m_groups->EnumDirectory(m_sources.PathOfItem(sourceItem), &list))) {
        // The window stays still while the loop walks the listing: disabled, so no
        // command can change the tree or close the window under it.
        m_busy = true;
        ScopedDisable still(m_hWnd);
        CProgressDlg progress;
        if (progress.Create(m_hWnd) != nullptr) {
            m_progress = &progress;
            progress.Show();
            // One step per entry, whatever its kind, so the bar reaches the end unless the user
            // cancels.
            progress.SetRange(0, static_cast<int>(list.size()), 0, 1);
            progress.SetText(kAddingUsersText);
        }
        // Status lines reach the list in batches, a few times a second, so that
        // thousands of members already in groups cost no more than the members.
        std::vector<std::string> lines;
        DWORD flushed = GetTickCount();
        for (const auto& entry : list) {
            // Unsigned subtraction keeps working across the wrap of GetTickCount. For example,
            // lines gathered from 0 to 260 ms are appended together at the first entry that comes
            // after 250 ms.
            if (GetTickCount() - flushed >= kStatusBatchMs) {
                m_status.Append(lines);
                lines.clear();
                flushed = GetTickCount();
            }
            // Checked after the flush, so on cancel the lines gathered so far still reach the
            // status list below.
            if (progress.IsCancelled())
                break;
            if (entry.kind == kDirectoryUser || entry.kind == kDirectoryComputer) {
                const std::string name = entry.name != nullptr ? entry.name : "";
                progress.SetText((kAddingUsersText + name).c_str());
                const bool user = entry.kind == kDirectoryUser;
                std::string holder;
                if (user ? FindUserGroup(name, holder) : FindComputerGroup(name, holder))
                    lines.push_back(AlreadyInGroupLine(name, holder, "."));
                else if (user)
                    AddUserToGroup(name, group);
                else
                    AddComputerToGroup(name, group);
            }
            progress.StepIt();
        }
        // Appends the lines gathered since the last flush.
        m_status.Append(lines);
        m_groups->FreeList(&list);
        progress.Destroy();
        m_progress = nullptr;
        m_busy = false;
    }
    // A folder kind of 0 refills both folders, since a network group can bring users and
    // computers.
    m_groupsView.RefreshGroupFolders(target, 0);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}
