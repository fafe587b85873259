// The Group Manager: the groups of the storage location with their users and
// computers on the right, the user directory and the computer list on the left, a
// status list below; users, computers and whole network groups are dragged from the
// left into groups. All group data lives in the file-objects server's group manager:
// the window holds nothing but what its trees show.
//
// The window keeps the layout and routes its controls' messages; its views and
// jobs are classes of their own: CGroupMgrGroupsTree and CGroupMgrSourcesTree (the
// two trees), CGroupMgrStatusPane (the status list), CGroupMgrMenuBar and
// CGroupMgrToolbar, CGroupMgrChanges (the changes to groups and members),
// CGroupMgrGroupCommands and CGroupMgrRename (the group commands),
// CGroupMgrMemberCommands (the member commands), CGroupMgrContextMenus (the pop-up
// menus), CGroupMgrDrag and CGroupMgrDrops (drag and drop, and what a drop does),
// CGroupMgrPanes (the splitters), CGroupMgrMessages (the window's message boxes) and
// EditLdapServerProperties (the LDAP settings command). None of them calls back
// into the window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "console/groups/GroupMgrChanges.h"
#include "console/groups/GroupMgrContextMenus.h"
#include "console/groups/GroupMgrDrops.h"
#include "console/groups/GroupMgrGroupCommands.h"
#include "console/groups/GroupMgrGroupsTree.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrMemberCommands.h"
#include "console/groups/GroupMgrMenuBar.h"
#include "console/groups/GroupMgrMessages.h"
#include "console/groups/GroupMgrPanes.h"
#include "console/groups/GroupMgrRename.h"
#include "console/groups/GroupMgrSourcesTree.h"
#include "console/groups/GroupMgrStatusPane.h"
#include "console/groups/GroupMgrToolbar.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "console/groups/GroupSettingsFiles.h"
#include "ui/commandbar/CommandBarXP.h"
#include "ui/Dialog.h"
#include "ui/ListViewCtrl.h"
#include "ui/TreeViewCtrl.h"

class ConsoleServices;
class IGroupManager;

class CGroupMgrDlg : public ui::Dialog {
public:
    // The console hands in its servers, the title of the window's messages and the
    // log of its file steps; fileSpecs lists every settings-file name of every
    // loaded snap-in, in load order.
    CGroupMgrDlg(ConsoleServices& console, GroupSettingsFiles::SpecSource fileSpecs);
    ~CGroupMgrDlg() override;

    // False when the file-objects object handed out no group manager: the window
    // then must not open.
    bool HasGroupManager() const { return m_groups != nullptr; }

    // Modal over owner; -1 when the window cannot be made. Without a group manager
    // a message says so and the answer is IDCANCEL.
    INT_PTR DoModal(HWND owner);
    // Modeless, for tests: the window or null.
    HWND CreateModeless(HWND owner);

    // The window's jobs, which its commands, menus and drops reach (and tests).
    CGroupMgrChanges& Changes() { return m_changes; }
    CGroupMgrGroupCommands& GroupCommands() { return m_groupCommands; }
    CGroupMgrMemberCommands& MemberCommands() { return m_memberCommands; }
    CGroupMgrDrops& Drops() { return m_drops; }

    // The window's own commands (also reached by WM_COMMAND).
    void OnViewStatusMessages();
    void OnClearStatusMessages();
    void OnLdapServerProperties();
    // Loads the trees at once (the posted load does the same).
    void OnLoadTrees();
    // Lists the groups again (kReloadGroupsMessage), the sources tree left as it is.
    void OnReloadGroups();

    // The window's parts, for tests.
    const ui::TreeViewCtrl& GroupsTree() const { return m_groupsView.Control(); }
    const ui::TreeViewCtrl& SourcesTree() const { return m_sources.Control(); }
    const ui::ListViewCtrl& StatusList() const { return m_status.List(); }
    const ui::ToolBarCtrl& Toolbar() const { return m_toolbar.Control(); }
    ui::CCommandBarXPCtrl& CommandBar() { return m_menuBar.CommandBar(); }
    bool HasWriteRight() const { return m_changes.HasWriteRight(); }
    bool IsStatusPaneShown() const { return m_status.IsShown(); }
    DWORD ItemKind(HTREEITEM item) const { return GroupItemKind(GroupsTree(), item); }
    HTREEITEM FindGroupItem(const std::string& name) const { return FindGroupItemIn(GroupsTree(), name); }

protected:
    bool onInit() override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    // Holds its commands while a long job runs as well as under a modal window.
    bool commandsHeld() const override;
    void onCancel() override;
    bool onNotify(NMHDR* header, LRESULT& result) override;
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void onDestroyed() override;

private:
    void CreateLayout();
    void LayoutBelowRebar(bool repaint);
    void OnSize(UINT type);
    // A command of the menu bar or the context menu; false for another id.
    bool RunCommand(WORD id);
    bool OnGroupsNotify(NMHDR* header, LRESULT& result);

    ConsoleServices& m_console;
    IGroupManager* m_groups;
    GroupSettingsFiles m_files;
    CGroupMgrMessages m_messages;
    CGroupMgrChanges m_changes{m_groups, m_files, m_messages};
    CGroupMgrPanes m_panes;
    CGroupMgrGroupsTree m_groupsView;
    CGroupMgrSourcesTree m_sources;
    CGroupMgrStatusPane m_status{m_panes.Horizontal()};
    CGroupMgrMenuBar m_menuBar;
    CGroupMgrToolbar m_toolbar;
    CGroupMgrRename m_rename{m_groupsView, m_changes, m_messages};
    CGroupMgrGroupCommands m_groupCommands{m_groups, m_groupsView, m_changes, m_files, m_messages};
    CGroupMgrMemberCommands m_memberCommands{m_groups, m_groupsView, m_changes, m_messages};
    CGroupMgrDrops m_drops{{m_groups, m_groupsView, m_sources, m_status, m_changes, m_memberCommands, m_messages}};
    CGroupMgrContextMenus m_menus{
        {m_groupsView, m_menuBar.CommandBar(), m_toolbar.Control(), m_changes, m_memberCommands, m_messages}};
};
