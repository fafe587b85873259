// The Group Manager's member commands: removing a user or a computer from its group,
// and moving it to another group (by the Move To lists or by a drag within the
// groups tree). The group's folders in the tree are listed again afterwards; a
// refusal is told with the member, the groups and where the member is left.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

class CGroupMgrChanges;
class CGroupMgrGroupsTree;
class CGroupMgrMessages;
class IGroupManager;

class CGroupMgrMemberCommands {
public:
    CGroupMgrMemberCommands(IGroupManager* groups, CGroupMgrGroupsTree& groupsView, CGroupMgrChanges& changes,
                            const CGroupMgrMessages& messages)
        : m_groups(groups), m_groupsView(groupsView), m_changes(changes), m_messages(messages)
    {
    }
    CGroupMgrMemberCommands(const CGroupMgrMemberCommands&) = delete;
    CGroupMgrMemberCommands& operator=(const CGroupMgrMemberCommands&) = delete;

    // The selected member leaves its group.
    void DeleteMember();
    // Moves the member to the group selected in the groups tree.
    void MoveMember(HTREEITEM member, DWORD kind);
    // The group becomes the selection, and the member moves to it.
    void MoveMemberTo(HTREEITEM member, const std::string& group);

    // Fills menu with one item per group, numbered from 1 in the listing's order,
    // the member's own group greyed; "(Empty)" when the groups cannot be listed.
    void BuildMoveToMenu(HMENU menu, HTREEITEM member, std::vector<std::string>& groups) const;
    // The Move To list's answer: chosen numbers the group in groups, from 1; any
    // other answer moves nothing.
    void MoveToChosen(HTREEITEM member, UINT chosen, const std::vector<std::string>& groups);

private:
    DWORD ItemKind(HTREEITEM item) const;

    IGroupManager* m_groups;
    CGroupMgrGroupsTree& m_groupsView;
    CGroupMgrChanges& m_changes;
    const CGroupMgrMessages& m_messages;
};
