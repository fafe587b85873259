// Renaming a group in the Group Manager by editing its label in the groups tree: the
// edit may start on a group only and with the write right, ends by Enter, Esc or a
// click elsewhere, and a name that is refused is told and edited again. The label
// shows the new name only once the group manager and the group's settings files
// have taken it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "console/groups/GMEditSubProc.h"
#include "ui/TreeViewCtrl.h"

class CGroupMgrChanges;
class CGroupMgrGroupsTree;
class CGroupMgrMessages;

// False when a group not in the tree may take the name; else true with the
// refusal's text in message. A typed name and a dropped network group's name pass
// the same rules.
bool NewGroupNameRefusal(const ui::TreeViewCtrl& groupsTree, const CGroupMgrChanges& changes, const std::string& name,
                         std::string& message);

class CGroupMgrRename {
public:
    CGroupMgrRename(const CGroupMgrGroupsTree& groupsView, CGroupMgrChanges& changes, const CGroupMgrMessages& messages)
        : m_groupsView(groupsView), m_changes(changes), m_messages(messages)
    {
    }
    CGroupMgrRename(const CGroupMgrRename&) = delete;
    CGroupMgrRename& operator=(const CGroupMgrRename&) = delete;

    // TVN_BEGINLABELEDIT: false when the item's label may not be edited.
    bool Begin(NMTVDISPINFOA* info);
    // TVN_ENDLABELEDIT: true when the label takes the text typed.
    bool End(NMTVDISPINFOA* info);
    // kRestartEditMessage: a refused name is edited again, if its group is still there.
    void Restart(HTREEITEM item) const;
    // The window closes with an edit open: the edit's end then neither renames nor
    // shows a refusal while the window is half gone and its owner enabled again.
    void Abandon() { m_editing = false; }
    // The window is going: the edit's keys are no longer watched.
    void Detach() { m_editHook.Detach(); }

private:
    const ui::TreeViewCtrl& Tree() const;

    const CGroupMgrGroupsTree& m_groupsView;
    CGroupMgrChanges& m_changes;
    const CGroupMgrMessages& m_messages;
    CGMEditSubProc m_editHook;
    std::string m_oldName;
    bool m_editing = false;
};
