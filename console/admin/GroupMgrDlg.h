// The Group Manager: the groups of the storage location with their users and
// computers on the right, the user directory and the computer list on the left, a
// status list below; users, computers and whole network groups are dragged from the
// left into groups. All group data lives in the file-objects server's group manager:
// the window holds nothing but what its trees show.
//
// The window's parts live in several files: GroupMgrDlg.cpp (opening, layout,
// message dispatch), GroupMgrTrees.cpp (filling and painting the trees),
// GroupMgrGroups.cpp (group operations), GroupMgrMembers.cpp (member operations
// and the Move To lists), GroupMgrDrag.cpp (drag and drop), GroupMgrLdap.cpp
// (the LDAP settings command).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "console/admin/GMEditSubProc.h"
#include "console/admin/GroupManagerContext.h"
#include "console/admin/GroupSettingsFiles.h"
#include "ui/CommandBarXP.h"
#include "ui/Dialog.h"
#include "ui/ListViewCtrl.h"
#include "ui/ReBarCtrl.h"
#include "ui/Splitter.h"
#include "ui/ToolBarCtrl.h"
#include "ui/TreeViewCtrl.h"

class CProgressDlg;
class IGroupManager;

// The item data of every item of the groups tree. Single bits: the rules test masks.
enum GroupTreeItemKind : DWORD {
    kGroupTreeNone = 0,
    kGroupTreeRoot = 1,
    kGroupTreeGroup = 2,
    kGroupTreeDefaultGroup = 4,
    kGroupTreeUsersFolder = 8,
    kGroupTreeComputersFolder = 16,
    kGroupTreeUser = 32,
    kGroupTreeComputer = 64,
    kGroupTreeNetworkGroup = 128, // only as a drag kind
};
inline constexpr DWORD kAnyGroupKinds = kGroupTreeGroup | kGroupTreeDefaultGroup;
inline constexpr DWORD kAnyMemberKinds = kGroupTreeUser | kGroupTreeComputer;

// Images of bitmap 110, shared by both trees; the sources tree tells its items'
// kinds by them.
enum GroupTreeImage : int {
    kImageUser = 0,
    kImageUsersFolder = 1, // also a network group of the directory
    kImageGroupsRoot = 2,
    kImageGroup = 3,
    kImageComputer = 4,
    kImageComputersFolder = 5,
    kImageDirectoryRoot = 6,
    kImageContainer = 7,
    kImageComputerListRoot = 8,
};

// Posted by the opening so that the trees fill once the window shows.
inline constexpr UINT kLoadTreesMessage = WM_APP + 1;
// Restarts a refused label edit once the tree has ended the old one.
inline constexpr UINT kRestartEditMessage = WM_APP + 2;
// The Move To list's entry when the groups cannot be listed.
inline constexpr UINT kMoveToEmptyId = 1000;

// Texts of the window.
inline constexpr char kGroupsRootText[] = "Kestrane Groups";
inline constexpr char kUsersFolderText[] = "Users";
inline constexpr char kComputersFolderText[] = "Computers";
inline constexpr char kComputerListRootText[] = "KRC Computers";
inline constexpr char kLocalComputerText[] = "Local Computer";
inline constexpr char kDefaultSuffixText[] = " (Default)";
inline constexpr char kStatusColumnText[] = "Status Messages";
inline constexpr char kMoveToEmptyText[] = "(Empty)";
inline constexpr char kMustHaveOneGroupText[] = "Must have 1 group";
inline constexpr char kLdapLocalModeText[] = "LDAP Properties cannot be configured in Local Mode";
inline constexpr char kAddingUsersText[] = "Adding users to group...";
inline constexpr char kGroupManagerUnavailableText[] =
    "The Group Manager cannot be opened: the storage location does not hand out its groups.";
inline constexpr char kReservedGroupNameText[] =
    "A group cannot be named \"%s\": its settings files would take the name of a device or of a global settings file.";
inline constexpr char kLongGroupNameText[] =
    "A group name can have at most %d characters here: its settings files are named after it.";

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
    HRESULT AddGroup(const std::string& name);
    HRESULT DeleteGroup(const std::string& name);
    HRESULT RenameGroup(const std::string& oldName, const std::string& newName);
    HRESULT AddUserToGroup(const std::string& user, const std::string& group);
    HRESULT RemoveUserFromGroup(const std::string& user, const std::string& group);
    HRESULT AddComputerToGroup(const std::string& computer, const std::string& group);
    HRESULT RemoveComputerFromGroup(const std::string& computer, const std::string& group);
    bool FindUserGroup(const std::string& user, std::string& group);
    bool FindComputerGroup(const std::string& computer, std::string& group);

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
    const ui::TreeViewCtrl& GroupsTree() const { return m_groupsTree; }
    const ui::TreeViewCtrl& SourcesTree() const { return m_sourcesTree; }
    const ui::ListViewCtrl& StatusList() const { return m_statusList; }
    const ui::ToolBarCtrl& Toolbar() const { return m_toolbar; }
    CCommandBarXPCtrl& CommandBar() { return m_commandBar; }
    const ui::Splitter& HorizontalSplitter() const { return m_horizontalSplitter; }
    bool HasWriteRight() const { return m_writeRight; }
    bool IsStatusPaneShown() const;
    // The network-group add's progress window while it runs, else null.
    CProgressDlg* ActiveProgress() const { return m_progress; }

    DWORD ItemKind(HTREEITEM item) const;
    HTREEITEM FindGroupItem(const std::string& name) const;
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
    // Opening and layout (GroupMgrDlg.cpp).
    void CreateCommandBar();
    void CreateToolbar();
    void CreateLayout();
    void LayoutBelowRebar(bool repaint);
    void OnSize(UINT type);
    void ShowStatusPane(bool show);
    void SetStatusMenuCheck(bool on);
    // Appends the lines at the end of the status list and shows the pane. The list
    // draws itself once for the batch: drawn after each line, it took tens of
    // milliseconds a line.
    void AppendStatusLines(const std::vector<std::string>& lines);
    bool RefuseWithoutWriteRight();
    void ShowMessage(const char* text, UINT type);
    int MessageBoxOwned(const char* text, const char* caption, UINT type);

    // Trees (GroupMgrTrees.cpp).
    void LoadGroupsTree();
    void LoadSourcesTree();
    HTREEITEM InsertGroupItem(const std::string& name, HTREEITEM after);
    HTREEITEM AddGroupItem(const std::string& name, HTREEITEM after, const std::string& defaultGroup);
    std::string DefaultGroupName();
    void OnGroupsItemExpanding(NMTREEVIEWA* view);
    void FillMemberFolder(HTREEITEM folder);
    void OnSourcesItemExpanding(NMTREEVIEWA* view);
    void OnSourcesRightClick();
    void OnSourcesInfoTip(NMTVGETINFOTIPA* tip) const;
    void FillDirectoryItem(HTREEITEM item, const char* path);
    void FillComputerList(HTREEITEM item);
    LRESULT OnGroupsCustomDraw(NMTVCUSTOMDRAW* draw);
    void OnGroupsSelChanged(NMTREEVIEWA* view);
    void UpdateToolbar(DWORD kind);
    void RefreshFolder(HTREEITEM folder);
    void RefreshGroupFolders(HTREEITEM group, DWORD folderKind);
    HTREEITEM GroupOfItem(HTREEITEM item) const;
    int ItemImage(const ui::TreeViewCtrl& tree, HTREEITEM item) const;
    // An entry of a kind the window has no picture for: no image, and no drag.
    void SetNoImage(HTREEITEM item);
    void SetItemKind(HTREEITEM item, DWORD kind);
    void SetHasChildren(const ui::TreeViewCtrl& tree, HTREEITEM item, int children);

    // Groups (GroupMgrGroups.cpp).
    bool OnGroupsBeginLabelEdit(NMTVDISPINFOA* info);
    bool OnGroupsEndLabelEdit(NMTVDISPINFOA* info);
    const char* RenameRefusal(HTREEITEM item, const std::string& text, std::string& message);
    void RestartLabelEdit(HTREEITEM item);
    bool FitsSettingsFiles(const std::string& name) const;
    // The message for a name that cannot name the group's settings files (a device
    // name, a global file's, or too long); false when it can.
    bool SettingsFilesRefusal(const std::string& name, std::string& message) const;
    // tellRefusal: the group manager's refusal is shown (the delete command says
    // it in its own words).
    bool SetDefaultGroupItem(HTREEITEM item, bool tellRefusal = false);

    // Members and menus (GroupMgrMembers.cpp).
    void OnGroupsRightClick();
    void OnToolbarDropDown(NMTOOLBARA* toolbar);
    void MoveToChosen(HTREEITEM member, UINT chosen, const std::vector<std::string>& groups);
    void MoveMember(DWORD kind);
    void OnToolbarCommand(WORD id);

    // Drag and drop (GroupMgrDrag.cpp).
    void OnGroupsBeginDrag(NMTREEVIEWA* view);
    void OnSourcesBeginDrag(NMTREEVIEWA* view);
    void BeginDrag(const ui::TreeViewCtrl& tree, HTREEITEM item, POINT point);
    void OnMouseMove(POINT point);
    void OnLButtonUp(POINT point);
    bool IsPointInGroupsTree(POINT clientPoint) const;
    HTREEITEM DropTarget(HTREEITEM hit) const;
    HIMAGELIST CreateDragImage(const ui::TreeViewCtrl& tree, HTREEITEM item);
    void EndDrag();

    GroupManagerContext m_context;
    IGroupManager* m_groups = nullptr;
    std::unique_ptr<GroupSettingsFiles> m_files;
    bool m_writeRight = false;
    bool m_readRight = false;
    ui::Splitter m_verticalSplitter{true};
    ui::Splitter m_horizontalSplitter{false};
    ui::TreeViewCtrl m_groupsTree;
    ui::TreeViewCtrl m_sourcesTree;
    ui::ListViewCtrl m_statusList;
    HIMAGELIST m_images = nullptr;
    CGMEditSubProc m_editHook;
    std::string m_oldName;
    bool m_labelEditing = false;
    HFONT m_boldFont = nullptr;
    // Drag state.
    bool m_dragging = false;
    int m_dragSource = 0; // 1 sources tree, 2 groups tree
    DWORD m_dragKind = 0;
    HTREEITEM m_dragItem = nullptr;
    HIMAGELIST m_dragImage = nullptr;
    int m_clientTop = 0;
    ui::ReBarCtrl m_rebar;
    CCommandBarXPCtrl m_commandBar;
    HMENU m_menu = nullptr;
    ui::ToolBarCtrl m_toolbar;
    HIMAGELIST m_toolbarImages = nullptr;
    CProgressDlg* m_progress = nullptr;
    // A drop of a network group walks its listing: nothing may start another.
    bool m_busy = false;
};
