// The Group Manager: the groups of the storage location with their users and
// computers on the right, the user directory and the computer list on the left, a
// status list below; users, computers and whole network groups are dragged from the
// left into groups. All group data lives in the file-objects server's group manager:
// the window holds nothing but what its trees show.
//
// The window keeps the layout and routes its controls' messages; its views and
// jobs are classes of their own: CGroupMgrGroupsTree and CGroupMgrSourcesTree (the
// two trees), CGroupMgrChanges (the changes to groups and members), CGroupMgrDrag
// (drag and drop), CGroupMgrStatusPane (the status list), CGroupMgrMenuBar and
// CGroupMgrToolbar, and EditLdapServerProperties (the LDAP settings command). The
// window's own parts live in GroupMgrDlg.cpp (opening, layout, message routing),
// GroupMgrGroups.cpp (the group commands) and GroupMgrMembers.cpp (the member
// commands, the Move To lists and what a drop does).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "console/admin/GMEditSubProc.h"
#include "console/admin/GroupManagerContext.h"
#include "console/admin/GroupMgrChanges.h"
#include "console/admin/GroupMgrDrag.h"
#include "console/admin/GroupMgrGroupsTree.h"
#include "console/admin/GroupMgrKinds.h"
#include "console/admin/GroupMgrMenuBar.h"
#include "console/admin/GroupMgrSourcesTree.h"
#include "console/admin/GroupMgrStatusPane.h"
#include "console/admin/GroupMgrToolbar.h"
#include "console/admin/GroupMgrTreeItems.h"
#include "console/admin/GroupSettingsFiles.h"
#include "handles/GdiHandles.h"
#include "ui/CommandBarXP.h"
#include "ui/Dialog.h"
#include "ui/ListViewCtrl.h"
#include "ui/Splitter.h"
#include "ui/TreeViewCtrl.h"

class CProgressDlg;
class IGroupManager;

class CGroupMgrDlg : public ui::Dialog {
public:
    explicit CGroupMgrDlg(const GroupManagerContext& context);
    ~CGroupMgrDlg() override;

    // False when the file-objects object handed out no group manager: the window
    // then must not open.
    bool HasGroupManager() const { return m_groups != nullptr; }

    // Modal over owner; -1 when the window cannot be made. Without a group manager
    // a message says so and the answer is IDCANCEL.
    INT_PTR DoModal(HWND owner);
    // Modeless, for tests: the window or null.
    HWND CreateModeless(HWND owner);

    // Group and member operations on the group manager: E_ACCESSDENIED without the
    // write right, else the group manager's answer. The group operations carry the
    // group's settings files along.
    HRESULT AddGroup(const std::string& name) { return m_changes->AddGroup(name); }
    HRESULT DeleteGroup(const std::string& name) { return m_changes->DeleteGroup(name); }
    HRESULT RenameGroup(const std::string& oldName, const std::string& newName)
    {
        return m_changes->RenameGroup(oldName, newName);
    }
    HRESULT AddUserToGroup(const std::string& user, const std::string& group)
    {
        return m_changes->AddUserToGroup(user, group);
    }
    HRESULT RemoveUserFromGroup(const std::string& user, const std::string& group)
    {
        return m_changes->RemoveUserFromGroup(user, group);
    }
    HRESULT AddComputerToGroup(const std::string& computer, const std::string& group)
    {
        return m_changes->AddComputerToGroup(computer, group);
    }
    HRESULT RemoveComputerFromGroup(const std::string& computer, const std::string& group)
    {
        return m_changes->RemoveComputerFromGroup(computer, group);
    }
    bool FindUserGroup(const std::string& user, std::string& group) { return m_changes->FindUserGroup(user, group); }
    bool FindComputerGroup(const std::string& computer, std::string& group)
    {
        return m_changes->FindComputerGroup(computer, group);
    }

    // The commands (also reached by WM_COMMAND).
    void OnNewGroup();
    void OnDeleteGroup();
    void OnSetDefaultGroup();
    void OnDuplicateGroup();
    // After the Duplicate Group dialog: creates the destination when the tree lacks
    // it, then copies the source's settings files over the destination's.
    void DuplicateGroup(const std::string& source, const std::string& destination);
    void OnDeleteMember();
    // The member item becomes the drag item and moves to the named group.
    void MoveMemberTo(HTREEITEM member, const std::string& group);
    void OnViewStatusMessages();
    void OnClearStatusMessages();
    void OnLdapServerProperties();

    // Fills menu with one item per group, numbered from 1 in the listing's order,
    // the member's own group greyed; "(Empty)" when the groups cannot be listed.
    void BuildMoveToMenu(HMENU menu, HTREEITEM member, std::vector<std::string>& groups);

    // Drops as the mouse would make them, for the drag code and for tests.
    void AddDroppedMember(HTREEITEM sourceItem, DWORD kind);
    void AddDroppedNetworkGroup(HTREEITEM sourceItem);

    // The window's parts, for tests.
    const ui::TreeViewCtrl& GroupsTree() const { return m_groupsView.Control(); }
    const ui::TreeViewCtrl& SourcesTree() const { return m_sources.Control(); }
    const ui::ListViewCtrl& StatusList() const { return m_status.List(); }
    const ui::ToolBarCtrl& Toolbar() const { return m_toolbar.Control(); }
    ui::CCommandBarXPCtrl& CommandBar() { return m_menuBar.CommandBar(); }
    const ui::Splitter& HorizontalSplitter() const { return m_horizontalSplitter; }
    bool HasWriteRight() const { return m_changes->HasWriteRight(); }
    bool IsStatusPaneShown() const;
    // The network-group add's progress window while it runs, else null.
    CProgressDlg* ActiveProgress() const { return m_progress; }

    DWORD ItemKind(HTREEITEM item) const { return GroupItemKind(GroupsTree(), item); }
    HTREEITEM FindGroupItem(const std::string& name) const { return FindGroupItemIn(GroupsTree(), name); }
    // Loads the trees at once (the posted load does the same).
    void OnLoadTrees();

protected:
    bool onInit() override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    void onCancel() override;
    bool onNotify(NMHDR* header, LRESULT& result) override;
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void onDestroyed() override;

private:
    // Opening, layout and routing (GroupMgrDlg.cpp).
    void CreateLayout();
    void LayoutBelowRebar(bool repaint);
    void OnSize(UINT type);
    bool RefuseWithoutWriteRight();
    void ShowMessage(const char* text, UINT type);
    int MessageBoxOwned(const char* text, const char* caption, UINT type);

    void OnGroupsSelChanged(NMTREEVIEWA* view);
    HTREEITEM GroupOfItem(HTREEITEM item) const { return GroupOfItemIn(GroupsTree(), item); }

    // Groups (GroupMgrGroups.cpp).
    bool OnGroupsBeginLabelEdit(NMTVDISPINFOA* info);
    bool OnGroupsEndLabelEdit(NMTVDISPINFOA* info);
    const char* RenameRefusal(HTREEITEM item, const std::string& text, std::string& message);
    void RestartLabelEdit(HTREEITEM item);
    // tellRefusal: the group manager's refusal is shown (the delete command says
    // it in its own words).
    bool SetDefaultGroupItem(HTREEITEM item, bool tellRefusal = false);

    // Members and menus (GroupMgrMembers.cpp).
    void OnGroupsRightClick();
    void OnToolbarDropDown(NMTOOLBARA* toolbar);
    void MoveToChosen(HTREEITEM member, UINT chosen, const std::vector<std::string>& groups);
    // Moves the member to the group selected in the groups tree.
    void MoveMember(HTREEITEM member, DWORD kind);
    void OnToolbarCommand(WORD id);

    // Drag and drop: where it starts and what a drop does (GroupMgrMembers.cpp).
    void OnGroupsBeginDrag(NMTREEVIEWA* view);
    void OnSourcesBeginDrag(NMTREEVIEWA* view);
    void OnDrop(POINT point);

    GroupManagerContext m_context;
    IGroupManager* m_groups = nullptr;
    std::unique_ptr<GroupSettingsFiles> m_files;
    std::unique_ptr<CGroupMgrChanges> m_changes;
    bool m_readRight = false;
    ui::Splitter m_verticalSplitter{true};
    ui::Splitter m_horizontalSplitter{false};
    CGroupMgrGroupsTree m_groupsView;
    CGroupMgrSourcesTree m_sources;
    CGroupMgrStatusPane m_status{m_horizontalSplitter};
    handles::ImageList m_images;
    CGMEditSubProc m_editHook;
    std::string m_oldName;
    bool m_labelEditing = false;
    CGroupMgrDrag m_drag{m_groupsView.Control(), m_sources.Control()};
    CGroupMgrMenuBar m_menuBar;
    CGroupMgrToolbar m_toolbar;
    CProgressDlg* m_progress = nullptr;
    // A drop of a network group walks its listing: nothing may start another.
    bool m_busy = false;
};
