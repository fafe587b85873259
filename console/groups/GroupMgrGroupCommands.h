// The Group Manager's group commands: new, delete, set default and duplicate, each
// carrying the group's settings files along and showing its outcome in the groups
// tree. A new group's name is then edited in its label (CGroupMgrRename).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

class CGroupMgrChanges;
class CGroupMgrGroupsTree;
class CGroupMgrMessages;
class GroupSettingsFiles;
class IGroupManager;

class CGroupMgrGroupCommands {
public:
    CGroupMgrGroupCommands(IGroupManager* groups, CGroupMgrGroupsTree& groupsView, CGroupMgrChanges& changes,
                           GroupSettingsFiles& files, const CGroupMgrMessages& messages)
        : m_groups(groups), m_groupsView(groupsView), m_changes(changes), m_files(files), m_messages(messages)
    {
    }
    CGroupMgrGroupCommands(const CGroupMgrGroupCommands&) = delete;
    CGroupMgrGroupCommands& operator=(const CGroupMgrGroupCommands&) = delete;

    // A group of the first free name "New Group", "New Group (1)", ..., its label
    // then open for editing.
    void NewGroup();
    // The selected group; the default mark moves to a neighbour first.
    void DeleteGroup();
    // The selected group becomes the default; a refusal is told.
    void SetDefaultGroup();
    // The Duplicate Group dialog, the selected group proposed as the source.
    void ChooseDuplicate();
    // After the Duplicate Group dialog: creates the destination when the tree lacks
    // it, then copies the source's settings files over the destination's.
    void DuplicateGroup(const std::string& source, const std::string& destination);

private:
    // tellRefusal: the group manager's refusal is shown (the delete command says
    // it in its own words).
    bool SetDefaultGroupItem(HTREEITEM item, bool tellRefusal);
    DWORD ItemKind(HTREEITEM item) const;

    IGroupManager* m_groups;
    CGroupMgrGroupsTree& m_groupsView;
    CGroupMgrChanges& m_changes;
    GroupSettingsFiles& m_files;
    const CGroupMgrMessages& m_messages;
};
