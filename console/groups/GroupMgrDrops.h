// Drag and drop in the Group Manager: the drag (CGroupMgrDrag) follows the window's
// mouse, and the drop does its work. A user or a computer from the sources tree
// joins the group under the mouse, a whole network group adds its members to a
// group (a new one of its name when dropped on the root) while a progress window
// shows, and a member dragged within the groups tree moves. A member that is in a
// group already is not added; the status pane says so. A refused member is told: a
// single one by its name and the reason, a network group's drop by how many of how
// many were added and the first reason; so is a drop that Cancel stopped.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "console/groups/GroupMgrDrag.h"

class CGroupMgrChanges;
class CGroupMgrGroupsTree;
class CGroupMgrMemberCommands;
class CGroupMgrMessages;
class CGroupMgrSourcesTree;
class CGroupMgrStatusPane;
class CProgressDlg;
class GroupList;
class IGroupManager;
struct MemberDropOutcome;

class CGroupMgrDrops {
public:
    // The window's views and jobs that a drop reads and changes.
    struct Parts {
        IGroupManager* groups;
        CGroupMgrGroupsTree& groupsView;
        CGroupMgrSourcesTree& sources;
        CGroupMgrStatusPane& status;
        CGroupMgrChanges& changes;
        CGroupMgrMemberCommands& members;
        const CGroupMgrMessages& messages;
    };

    explicit CGroupMgrDrops(const Parts& parts);
    CGroupMgrDrops(const CGroupMgrDrops&) = delete;
    CGroupMgrDrops& operator=(const CGroupMgrDrops&) = delete;

    // Once the window is made: clientTop is its client area's offset in the window,
    // where the drag image is drawn; images are the trees' pictures.
    void SetWindow(int clientTop, HIMAGELIST images);
    // A drag's start in either tree; without the write right it is refused.
    void BeginFromGroups(HTREEITEM item);
    void BeginFromSources(HTREEITEM item);
    // The window's mouse messages: true when the drag took the message.
    bool OnMouseMessage(UINT msg, LPARAM lParam);
    // The window is going: a drag still running ends without a drop.
    void EndDrag();

    // Drops as the mouse would make them, onto the group selected in the groups tree.
    void AddDroppedMember(HTREEITEM sourceItem, DWORD kind);
    void AddDroppedNetworkGroup(HTREEITEM sourceItem);

    // A network group's add walks its listing: nothing may start another meanwhile.
    bool IsBusy() const { return m_busy; }
    // The network-group add's progress window while it runs, else null.
    CProgressDlg* ActiveProgress() const { return m_progress; }

private:
    // The drag's end: what was dropped where (nothing unless over the groups tree).
    void Drop(const CGroupMgrDrag::Drop& drop);
    // Adds the directory entries under sourceItem to group, telling those already
    // in a group in the status pane; how many were added.
    size_t AddNetworkMembers(HTREEITEM sourceItem, const std::string& group);
    // The loop over the listing, under the progress window; stops at Cancel and at a
    // refusal that would hold for every member after it.
    void AddListedMembers(const GroupList& list, const std::string& group, CProgressDlg& progress,
                          MemberDropOutcome& outcome);

    Parts m_parts;
    CGroupMgrDrag m_drag;
    CProgressDlg* m_progress = nullptr;
    bool m_busy = false;
};
