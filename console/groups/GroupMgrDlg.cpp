#include "console/groups/GroupMgrDlg.h"

#include <utility>

#include "console/groups/GroupMgrLdap.h"
#include "console/groups/GroupMgrServers.h"
#include "console/storage/StoragePaths.h"
#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/ConsoleServices.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/ResourceModule.h"
#include "console/app/CommandHold.h"

namespace {

constexpr int kMinTrackWidth = 470;
constexpr int kMinTrackHeight = 290;
constexpr int kWindowPercent = 75;

int Percent(int value, int percent)
{
    return value * percent / 100;
}

} // namespace

CGroupMgrDlg::CGroupMgrDlg(ConsoleServices& console, GroupSettingsFiles::SpecSource fileSpecs)
    : m_console(console), m_groups(GroupManagerOf(console.FileObjects())),
      m_files(StorageOf(console.FileObjects()), m_groups, std::move(fileSpecs),
              [&console](const char* line) { console.Log(line); }),
      m_messages(console.Title())
{
    // A settings folder here is opened by its path; a server's folder is its own,
    // and what it cannot open again is caught when a file is copied.
    m_files.SetStorageFolder(LocalStorageFolder(console.FileObjects()));
    m_sources.Bind(console.FileObjects(), m_groups);
    m_groupsView.Bind(m_groups);
}

CGroupMgrDlg::~CGroupMgrDlg()
{
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

INT_PTR CGroupMgrDlg::DoModal(HWND owner)
{
    if (!HasGroupManager()) {
        Prompt().Tell(owner, kGroupManagerUnavailableText, m_messages.Title().c_str(), MB_OK | MB_ICONERROR);
        return IDCANCEL;
    }
    return doModal(ui::resourceModule(), IDD_GROUP_MANAGER, owner);
}

HWND CGroupMgrDlg::CreateModeless(HWND owner)
{
    if (!HasGroupManager())
        return nullptr;
    return create(ui::resourceModule(), IDD_GROUP_MANAGER, owner);
}

bool CGroupMgrDlg::onInit()
{
    m_messages.SetWindow(m_hWnd);
    m_menuBar.Create(m_hWnd);
    m_toolbar.Create(m_hWnd, m_menuBar.Rebar());
    CreateLayout();

    // Three quarters of the owner's client area, centred on it.
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    RECT area{};
    if (owner == nullptr || !GetClientRect(owner, &area))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int width = Percent(area.right - area.left, kWindowPercent);
    const int height = Percent(area.bottom - area.top, kWindowPercent);
    SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    centerWindow();

    m_status.Show(false);
    if (HICON icon = LoadIconA(ui::resourceModule(), MAKEINTRESOURCEA(IDI_APP)))
        send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

    const bool readRight = HasPrivilege(m_console.Privileges(), kPrivGroups, PrivilegeView);
    m_changes.SetWriteRight(HasPrivilege(m_console.Privileges(), kPrivGroups, PrivilegeModify));
    if (!readRight) {
        m_messages.Box(kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        end(IDCANCEL);
        return true;
    }
    m_files.DoFileOp(kFileOpSetDefault, m_groupsView.DefaultGroupName());
    post(kLoadTreesMessage);
    if (!m_changes.HasWriteRight())
        m_messages.Box(kReadOnlyNoteText, kPrivilegeCaption, MB_ICONEXCLAMATION);

    RECT client{};
    GetClientRect(m_hWnd, &client);
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    m_drops.SetWindow(client.top - windowRect().top, m_panes.Images());
    LayoutBelowRebar(true);
    // One pixel wider than before, so that the window lays itself out once more
    // with every part in place.
    SetWindowPos(m_hWnd, nullptr, 0, 0, width + 1, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void CGroupMgrDlg::CreateLayout()
{
    m_groupsView.Attach(item(IDC_GM_GROUPS_TREE));
    m_sources.Attach(item(IDC_GM_SOURCES_TREE));
    m_status.Attach(item(IDC_GM_STATUS_LIST));
    m_panes.Create(m_hWnd, clientRect(), m_sources.Control(), GroupsTree(), m_status.List());
    m_status.InsertColumn();
}

void CGroupMgrDlg::LayoutBelowRebar(bool repaint)
{
    const RECT bar = m_menuBar.Rebar().windowRect();
    POINT bottomLeft{bar.left, bar.bottom};
    ScreenToClient(m_hWnd, &bottomLeft);
    m_panes.Place(m_hWnd, m_menuBar.Rebar().isWindow() ? bottomLeft.y : 0, repaint);
}

void CGroupMgrDlg::OnSize(UINT type)
{
    if (type == SIZE_MINIMIZED)
        return;
    const RECT client = clientRect();
    const RECT bar = m_menuBar.Rebar().windowRect();
    MoveWindow(m_menuBar.Rebar().handle(), 0, 0, client.right, bar.bottom - bar.top, TRUE);
    LayoutBelowRebar(false);
    m_status.FitColumn();
}

void CGroupMgrDlg::OnViewStatusMessages()
{
    m_menuBar.SetStatusCheck(m_status.Toggle());
}

void CGroupMgrDlg::OnClearStatusMessages()
{
    m_status.Clear();
}

void CGroupMgrDlg::OnLdapServerProperties()
{
    if (EditLdapServerProperties(m_console, m_groups, m_hWnd))
        m_sources.Load();
}

void CGroupMgrDlg::onCancel()
{
    // Closing in the middle of a network-group add would pull the window from
    // under its loop: the add's progress window has its own Cancel.
    if (m_drops.IsBusy())
        return;
    // A name still in its edit goes with the window: ending the dialog takes the
    // focus from the edit.
    m_rename.Abandon();
    end(IDCANCEL);
}

bool CGroupMgrDlg::commandsHeld() const
{
    return IsCommandHeld(level());
}

bool CGroupMgrDlg::onCommand(WORD id, WORD, HWND control)
{
    if (m_drops.IsBusy())
        return true;
    switch (id) {
    case IDOK:
        // Enter in a tree is no reason to close the window: only Close, the close
        // box and Esc end it.
        return true;
    case IDCANCEL:
        onCancel();
        return true;
    case ID_GM_TB_NEW:
    case ID_GM_TB_DELETE:
    case ID_GM_TB_DUPLICATE:
    case ID_GM_TB_SET_DEFAULT:
        if (control != m_toolbar.Control().handle() && control != nullptr)
            return false;
        // A button stands for a menu command, chosen by the item selected.
        if (!m_changes.RefuseWithoutWriteRight())
            RunCommand(CGroupMgrToolbar::MenuCommand(id, ItemKind(GroupsTree().selection())));
        return true;
    default:
        return RunCommand(id);
    }
}

bool CGroupMgrDlg::RunCommand(WORD id)
{
    switch (id) {
    case ID_GM_NEW_GROUP:
        m_groupCommands.NewGroup();
        return true;
    case ID_GM_DUPLICATE_GROUP:
        m_groupCommands.ChooseDuplicate();
        return true;
    case ID_GM_SET_DEFAULT_GROUP:
        m_groupCommands.SetDefaultGroup();
        return true;
    case ID_GM_DELETE_GROUP:
        m_groupCommands.DeleteGroup();
        return true;
    case ID_GM_DELETE_MEMBER:
        m_memberCommands.DeleteMember();
        return true;
    case ID_GM_STATUS_MESSAGES:
        OnViewStatusMessages();
        return true;
    case ID_GM_CLEAR_STATUS_MESSAGES:
        OnClearStatusMessages();
        return true;
    case ID_GM_LDAP_PROPERTIES:
        OnLdapServerProperties();
        return true;
    default:
        return false;
    }
}

namespace {

bool IsCommandNotification(UINT code)
{
    return code == NM_RCLICK || code == TVN_BEGINLABELEDITA || code == TVN_BEGINLABELEDITW || code == TVN_BEGINDRAGA ||
        code == TVN_BEGINDRAGW || code == TVN_BEGINRDRAGA || code == TVN_BEGINRDRAGW;
}

} // namespace

bool CGroupMgrDlg::onNotify(NMHDR* header, LRESULT& result)
{
    // A right click's menu, a rename and a drag begun are commands as the toolbar's
    // are: none starts under a question or dialog of the window's.
    if (IsCommandNotification(header->code) && commandsHeld()) {
        result = TRUE; // no menu, no edit, no drag
        return true;
    }
    const bool busy = m_drops.IsBusy();
    if (busy && header->hwndFrom != GroupsTree().handle() && header->hwndFrom != m_sources.Control().handle())
        return false;
    if (header->hwndFrom == GroupsTree().handle())
        return OnGroupsNotify(header, result);
    if (header->hwndFrom == m_sources.Control().handle()) {
        if (header->code == TVN_BEGINDRAGA) {
            m_drops.BeginFromSources(reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem);
            return true;
        }
        return m_sources.OnNotify(header, result);
    }
    if (header->code == RBN_HEIGHTCHANGE) {
        LayoutBelowRebar(true);
        return true;
    }
    if (header->code == RBN_BEGINDRAG && header->hwndFrom == m_menuBar.Rebar().handle()) {
        result = 1;
        return true;
    }
    if (header->code == TBN_DROPDOWN) {
        m_menus.OnToolbarDropDown(reinterpret_cast<NMTOOLBARA*>(header));
        result = TBDDRET_DEFAULT;
        return true;
    }
    return false;
}

bool CGroupMgrDlg::OnGroupsNotify(NMHDR* header, LRESULT& result)
{
    const bool busy = m_drops.IsBusy();
    switch (header->code) {
    case NM_RCLICK:
        if (!busy)
            m_menus.OnGroupsRightClick();
        result = 1;
        return true;
    case TVN_ITEMEXPANDINGA:
        m_groupsView.OnItemExpanding(reinterpret_cast<NMTREEVIEWA*>(header));
        result = 0;
        return true;
    case TVN_BEGINLABELEDITA:
        result = busy ? TRUE : (m_rename.Begin(reinterpret_cast<NMTVDISPINFOA*>(header)) ? FALSE : TRUE);
        return true;
    case TVN_ENDLABELEDITA:
        result = m_rename.End(reinterpret_cast<NMTVDISPINFOA*>(header)) ? TRUE : FALSE;
        return true;
    case TVN_BEGINDRAGA:
        m_drops.BeginFromGroups(reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem);
        return true;
    case NM_CUSTOMDRAW:
        result = m_groupsView.OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
        return true;
    case TVN_SELCHANGEDA:
        m_toolbar.EnableFor(ItemKind(reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem));
        return true;
    default:
        return false;
    }
}

bool CGroupMgrDlg::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    switch (msg) {
    case kLoadTreesMessage:
        OnLoadTrees();
        break;
    case kRestartEditMessage:
        m_rename.Restart(reinterpret_cast<HTREEITEM>(lParam));
        break;
    case kReloadGroupsMessage:
        OnReloadGroups();
        break;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam));
        break;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (!m_drops.OnMouseMessage(msg, lParam))
            return false;
        break;
    case WM_DESTROY:
        // Destroyed without Close (its owner went): an edit still open ends with it.
        m_rename.Abandon();
        return false;
    default:
        return false;
    }
    result = TRUE;
    return true;
}

void CGroupMgrDlg::OnLoadTrees()
{
    m_sources.Load();
    m_groupsView.Load();
    // A reload need not report the selection it drops.
    m_toolbar.EnableFor(ItemKind(GroupsTree().selection()));
}

void CGroupMgrDlg::OnReloadGroups()
{
    // A drop's loop holds items of the tree; it asks for the list itself once it
    // is over, and nothing else changes groups while it runs.
    if (m_drops.IsBusy())
        return;
    m_rename.Abandon();
    m_groupsView.Load();
    m_toolbar.EnableFor(ItemKind(GroupsTree().selection()));
}

void CGroupMgrDlg::onDestroyed()
{
    m_drops.EndDrag();
    m_rename.Detach();
    m_menuBar.Destroy();
    m_panes.Destroy();
    m_toolbar.Destroy();
    m_groupsView.Detach();
    m_sources.Detach();
    m_status.Detach();
}
