#include "console/groups/GroupMgrMemberCommands.h"

#include "console/groups/GroupMgrChanges.h"
#include "console/groups/GroupMgrGroupsTree.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrMessages.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "console/storage/GroupNames.h"
#include "console/groups/MemberChangeMessages.h"
#include "outside/GroupList.h"
#include "outside/IGroupManager.h"
#include "ui/commandbar/MenuText.h"
#include "ui/RedrawHeld.h"

namespace {

constexpr HRESULT kMemberInGroup = HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP);
constexpr HRESULT kMemberNotInGroup = HRESULT_FROM_WIN32(ERROR_MEMBER_NOT_IN_GROUP);
constexpr HRESULT kGroupNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

} // namespace

DWORD CGroupMgrMemberCommands::ItemKind(HTREEITEM item) const
{
    return GroupItemKind(m_groupsView.Control(), item);
}

void CGroupMgrMemberCommands::DeleteMember()
{
    const ui::TreeViewCtrl& tree = m_groupsView.Control();
    HTREEITEM item = tree.selection();
    const DWORD kind = ItemKind(item);
    if ((kind & kAnyMemberKinds) == 0)
        return;
    HTREEITEM folder = tree.nextItem(item, TVGN_PARENT);
    const std::string member = tree.itemText(item);
    const std::string group = tree.itemText(tree.nextItem(folder, TVGN_PARENT));
    const bool user = kind == kGroupTreeUser;
    const HRESULT hr = user ? m_changes.RemoveUserFromGroup(member, group)
                            : m_changes.RemoveComputerFromGroup(member, group);
    // A member that another console took out already has left the group: the folder
    // then only shows it.
    if (FAILED(hr) && hr != kMemberNotInGroup) {
        if (!m_changes.TellIfGone(group))
            m_messages.Tell(MemberRemoveRefusedText(user, member, group, hr).c_str(), MB_ICONEXCLAMATION);
        return;
    }
    const ui::RedrawHeld held(tree.handle());
    m_groupsView.RefreshFolder(folder);
}

void CGroupMgrMemberCommands::MoveMember(HTREEITEM member, DWORD kind)
{
    const ui::TreeViewCtrl& tree = m_groupsView.Control();
    HTREEITEM oldGroup = GroupOfItemIn(tree, member);
    HTREEITEM target = tree.selection();
    // Only a group can take a member; a drop on anything else moves nothing.
    if (member == nullptr || oldGroup == nullptr || target == nullptr || (ItemKind(target) & kAnyGroupKinds) == 0 ||
        target == oldGroup)
        return;
    const std::string name = tree.itemText(member);
    const std::string from = tree.itemText(oldGroup);
    const std::string to = tree.itemText(target);
    const bool user = kind == kGroupTreeUser;
    auto add = [&](const std::string& group) {
        return user ? m_changes.AddUserToGroup(name, group) : m_changes.AddComputerToGroup(name, group);
    };
    auto remove = [&](const std::string& group) {
        return user ? m_changes.RemoveUserFromGroup(name, group) : m_changes.RemoveComputerFromGroup(name, group);
    };
    // Into the target first, out of the old group only then: a failed move leaves
    // the member where it was, never in no group at all. A group manager that keeps
    // a member in one group only refuses that add; it then gets the member out and
    // in, and back when the second step fails. An add that found the member in the
    // target already (S_FALSE) added nothing, so there is nothing to take back; a
    // member no longer in the old group (another console moved it) is where it
    // should be, and so is one whose old group another console removed: taken back
    // out of the target, it would be in no group at all.
    HRESULT refusal = S_OK;
    MoveLeftIn left = MoveLeftIn::OldGroup;
    bool oldGroupGone = false;
    const HRESULT added = add(to);
    if (SUCCEEDED(added)) {
        const HRESULT removed = remove(from);
        oldGroupGone = removed == kGroupNotFound && m_changes.IsGone(from);
        if (FAILED(removed) && removed != kMemberNotInGroup && !oldGroupGone) {
            refusal = removed;
            if (added != S_OK || FAILED(remove(to)))
                left = MoveLeftIn::BothGroups;
        }
    } else if (added == kMemberInGroup) {
        if (const HRESULT removed = remove(from); FAILED(removed)) {
            refusal = removed == kMemberNotInGroup ? added : removed;
        } else if (const HRESULT moved = add(to); FAILED(moved)) {
            refusal = moved;
            if (FAILED(add(from)))
                left = MoveLeftIn::NoGroup;
        }
    } else {
        refusal = added;
    }
    if (oldGroupGone) {
        m_messages.Tell(MovedFromGoneGroupText(user, name, from, to).c_str(), MB_ICONEXCLAMATION);
        m_changes.ReloadGroups();
    } else if (FAILED(refusal) && !m_changes.TellIfGone(to) && !m_changes.TellIfGone(from)) {
        m_messages.Tell(MemberMoveRefusedText(user, name, from, to, refusal, left).c_str(), MB_ICONEXCLAMATION);
    }
    const DWORD folderKind = user ? kGroupTreeUsersFolder : kGroupTreeComputersFolder;
    m_groupsView.RefreshGroupFolders(oldGroup, folderKind);
    m_groupsView.RefreshGroupFolders(target, folderKind);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void CGroupMgrMemberCommands::MoveMemberTo(HTREEITEM member, const std::string& group)
{
    const DWORD kind = ItemKind(member);
    HTREEITEM target = FindGroupItemIn(m_groupsView.Control(), group);
    if ((kind & kAnyMemberKinds) == 0 || target == nullptr)
        return;
    m_groupsView.Control().select(target);
    MoveMember(member, kind);
}

void CGroupMgrMemberCommands::BuildMoveToMenu(HMENU menu, HTREEITEM member, std::vector<std::string>& groups) const
{
    while (GetMenuItemCount(menu) > 0)
        DeleteMenu(menu, 0, MF_BYPOSITION);
    groups.clear();
    const ui::TreeViewCtrl& tree = m_groupsView.Control();
    const std::string own = tree.itemText(GroupOfItemIn(tree, member));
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

void CGroupMgrMemberCommands::MoveToChosen(HTREEITEM member, UINT chosen, const std::vector<std::string>& groups)
{
    if (chosen >= 1 && chosen <= groups.size())
        MoveMemberTo(member, groups[chosen - 1]);
}
