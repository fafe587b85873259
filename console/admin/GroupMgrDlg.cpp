/*
 * A resizable Group Manager window over the group manager from the file-objects server: a sources
 * tree and a groups tree side by side in a vertical splitter, above a status list in a horizontal
 * splitter, all below a rebar made by the menu bar that also takes the toolbar. The constructor
 * fetches the group manager and file storage and binds the views, the settings-file helper and the
 * changes object to them. onInit lays out the window, checks the view and modify rights and posts
 * the message that loads both trees. Commands, tree notifications and drag messages go to
 * handlers, and m_busy shuts most of them out during a network-group add. onDestroyed ends any
 * drag and releases every part.
 */
#include "console/admin/GroupMgrDlg.h"

#include <windowsx.h>

#include <cstring>

#include "console/admin/GroupMgrLdap.h"
#include "console/admin/ProgressDlg.h"
#include "console/app/AppSeams.h"
#include "console/app/ConsolePrivileges.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/ResourceModule.h"

namespace {

// The smallest size the frame can be dragged to, answered through WM_GETMINMAXINFO.
constexpr int kMinTrackWidth = 470;
constexpr int kMinTrackHeight = 290;
// The share of the owner's client area, or of the work area, that the window opens at.
constexpr int kWindowPercent = 75;
constexpr int kTreeImageSize = 16;
constexpr int kTreeImageCount = 9;

// Integer share rounded toward zero: Percent(1001, 75) is 75075 / 100 = 750.
int Percent(int value, int percent)
{
    return value * percent / 100;
}

} // namespace

CGroupMgrDlg::CGroupMgrDlg(const GroupManagerContext& context) : m_context(context)
{
    IFileStorage* storage = nullptr;
    if (m_context.fileObjects != nullptr) {
        // A failed call leaves the pointer null, not whatever the call may have written, so later
        // checks see no server.
        if (FAILED(m_context.fileObjects->GetGroupManager(&m_groups)))
            m_groups = nullptr;
        if (FAILED(m_context.fileObjects->GetFileStorage(&storage)))
            storage = nullptr;
    }
    // The helper is made even with a null storage or group manager, so m_files is never null once
    // the constructor ends.
    m_files = std::make_unique<GroupSettingsFiles>(storage, m_groups, m_context.fileSpecs, m_context.log);
    // A settings folder here is opened by its path; a server's folder is its own,
    // and what it cannot open again is caught when a file is copied.
    DWORD type = kStorageLocalFolder;
    char location[MAX_PATH] = "";
    // A folder is set only for local storage whose location was read; the text stops at its first
    // NUL and never reads past the buffer, even when no NUL is there.
    if (m_context.fileObjects != nullptr && SUCCEEDED(m_context.fileObjects->GetStorageType(&type)) &&
        type == kStorageLocalFolder && SUCCEEDED(m_context.fileObjects->GetLocation(location, sizeof location)))
        m_files->SetStorageFolder(std::string(location, strnlen(location, sizeof location)));
    // The sources, the groups view and the changes object share the same group manager pointer,
    // which may be null.
    m_sources.Bind(m_context.fileObjects, m_groups);
    m_groupsView.Bind(m_groups);
    m_changes = std::make_unique<CGroupMgrChanges>(m_groups, *m_files,
                                                   [this](const char* text, UINT type) { ShowMessage(text, type); });
}

// A window still open when its object goes, such as a modeless one, is destroyed here, so it never
// outlives the handlers it calls.
CGroupMgrDlg::~CGroupMgrDlg()
{
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

INT_PTR CGroupMgrDlg::DoModal(HWND owner)
{
    // Without a group manager, a message box answers for the window, and IDCANCEL comes back
    // without making the window.
    if (!HasGroupManager()) {
        AppMessageBox(owner, kGroupManagerUnavailableText, m_context.title.c_str(), MB_OK | MB_ICONERROR);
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

// Order matters: the controls and splitters exist before the window is sized, the rights are read
// before anything loads, and the trees load from a posted message rather than in here.
bool CGroupMgrDlg::onInit()
{
    m_menuBar.Create(m_hWnd);
    m_toolbar.Create(m_hWnd, m_menuBar.Rebar());
    CreateLayout();

    // Three quarters of the owner's client area, centred on it.
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    RECT area{};
    // With no owner, or when its client rect cannot be read, the work area is the base: a 1200 by
    // 800 owner gives a 900 by 600 window.
    if (owner == nullptr || !GetClientRect(owner, &area))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int width = Percent(area.right - area.left, kWindowPercent);
    const int height = Percent(area.bottom - area.top, kWindowPercent);
    SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    centerWindow();

    m_status.Show(false);
    if (HICON icon = LoadIconA(ui::resourceModule(), MAKEINTRESOURCEA(IDI_APP)))
        send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

    // Without the view right the window ends with IDCANCEL; with view but not modify it opens
    // read-only and says so in a note.
    m_readRight = HasPrivilege(m_context.privileges, kPrivGroups, PrivilegeView);
    m_changes->SetWriteRight(HasPrivilege(m_context.privileges, kPrivGroups, PrivilegeModify));
    if (!m_readRight) {
        MessageBoxOwned(kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        end(IDCANCEL);
        return true;
    }
    // The default group's name goes to the settings files' set-default operation before the trees
    // load.
    m_files->DoFileOp(kFileOpSetDefault, m_groupsView.DefaultGroupName());
    // Posted, so loading runs from the message loop and not inside onInit.
    post(kLoadTreesMessage);
    if (!m_changes->HasWriteRight())
        MessageBoxOwned(kReadOnlyNoteText, kPrivilegeCaption, MB_ICONEXCLAMATION);

    RECT client{};
    GetClientRect(m_hWnd, &client);
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // client.top minus the window's top is the height of the caption and border above the client
    // area, in screen coordinates; the drag helper gets it along with the shared images.
    m_drag.SetWindow(m_hWnd, client.top - windowRect().top, m_images.get());
    LayoutBelowRebar(true);
    // One pixel wider than before, so that the window lays itself out once more
    // with every part in place.
    SetWindowPos(m_hWnd, nullptr, 0, 0, width + 1, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Builds the image list the two trees share, attaches the three dialog controls to their views and
// reparents them into the two splitters.
void CGroupMgrDlg::CreateLayout()
{
    const HINSTANCE module = ui::resourceModule();
    m_images.reset(ImageList_Create(kTreeImageSize, kTreeImageSize, ILC_COLOR32 | ILC_MASK, kTreeImageCount, 0));
    // handles::Bitmap frees the bitmap when this method returns; ImageList_Add copies it, and a
    // bitmap that fails to load leaves the list empty.
    const handles::Bitmap bitmap(static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(IDB_GROUP_TREE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (bitmap)
        ImageList_Add(m_images.get(), bitmap.get(), nullptr);

    m_groupsView.Attach(item(IDC_GM_GROUPS_TREE));
    m_sources.Attach(item(IDC_GM_SOURCES_TREE));
    m_status.Attach(item(IDC_GM_STATUS_LIST));

    const RECT client = clientRect();
    m_horizontalSplitter.create(m_hWnd, client, WS_CHILD | WS_VISIBLE, 0, IDC_GM_HORIZONTAL_SPLITTER);
    m_verticalSplitter.create(m_horizontalSplitter.handle(), client, WS_CHILD | WS_VISIBLE, 0,
                              IDC_GM_VERTICAL_SPLITTER);
    m_sources.Control().setParent(m_verticalSplitter.handle());
    GroupsTree().setParent(m_verticalSplitter.handle());
    m_status.List().setParent(m_horizontalSplitter.handle());
    m_verticalSplitter.setPanes(m_sources.Control().handle(), GroupsTree().handle());
    m_horizontalSplitter.setPanes(m_verticalSplitter.handle(), m_status.List().handle());
    // The first split gives sources half the width, and the trees three quarters of the height,
    // such as 450 of 600; proportional splitters keep those shares when the window is resized.
    m_verticalSplitter.setPosition(client.right / 2);
    m_horizontalSplitter.setPosition(client.bottom * 3 / 4);
    m_verticalSplitter.setProportional(true);
    m_horizontalSplitter.setProportional(true);

    m_status.InsertColumn();

    // Both trees get common-controls version 5 and the one image list, which the window owns
    // through m_images.
    for (const ui::TreeViewCtrl* tree : {&GroupsTree(), &m_sources.Control()}) {
        tree->send(CCM_SETVERSION, 5);
        tree->setImageList(m_images.get());
    }
}

// Fills the client area below the rebar with the outer splitter. The rebar's bottom-left corner,
// mapped to client coordinates, is the top, or 0 while the rebar has no window; a client no taller
// than that top gives height 0 instead of a negative one.
void CGroupMgrDlg::LayoutBelowRebar(bool repaint)
{
    const RECT client = clientRect();
    const RECT bar = m_menuBar.Rebar().windowRect();
    POINT bottomLeft{bar.left, bar.bottom};
    ScreenToClient(m_hWnd, &bottomLeft);
    const int top = m_menuBar.Rebar().isWindow() ? bottomLeft.y : 0;
    MoveWindow(m_horizontalSplitter.handle(), 0, top, client.right, client.bottom > top ? client.bottom - top : 0,
               repaint ? TRUE : FALSE);
}

void CGroupMgrDlg::OnSize(UINT type)
{
    // A minimized window keeps its last layout.
    if (type == SIZE_MINIMIZED)
        return;
    const RECT client = clientRect();
    const RECT bar = m_menuBar.Rebar().windowRect();
    // The rebar keeps its own height, takes the full width and is placed before the splitter that
    // sits under it.
    MoveWindow(m_menuBar.Rebar().handle(), 0, 0, client.right, bar.bottom - bar.top, TRUE);
    LayoutBelowRebar(false);
    m_status.FitColumn();
}

bool CGroupMgrDlg::IsStatusPaneShown() const
{
    return m_status.IsShown();
}

void CGroupMgrDlg::OnViewStatusMessages()
{
    // The menu's check follows the shown state that Toggle answers.
    m_menuBar.SetStatusCheck(m_status.Toggle());
}

void CGroupMgrDlg::OnClearStatusMessages()
{
    m_status.Clear();
}

int CGroupMgrDlg::MessageBoxOwned(const char* text, const char* caption, UINT type)
{
    // The box is owned by this window, not by the window's owner.
    return AppMessageBox(m_hWnd, text, caption, type);
}

void CGroupMgrDlg::ShowMessage(const char* text, UINT type)
{
    MessageBoxOwned(text, m_context.title.c_str(), type);
}

bool CGroupMgrDlg::RefuseWithoutWriteRight()
{
    // With the write right this returns false and shows nothing.
    if (m_changes->HasWriteRight())
        return false;
    MessageBoxOwned(kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
    return true;
}

void CGroupMgrDlg::OnLdapServerProperties()
{
    // The sources tree reloads only when the editor answers true.
    if (EditLdapServerProperties(m_context, m_groups, m_hWnd))
        m_sources.Load();
}

void CGroupMgrDlg::onCancel()
{
    // Closing in the middle of a network-group add would pull the window from
    // under its loop: the add's progress window has its own Cancel.
    if (m_busy)
        return;
    // A name still in its edit goes with the window: ending the dialog takes the
    // focus from the edit, and its end must then neither rename nor show a refusal
    // while the window is half gone and its owner enabled again.
    m_labelEditing = false;
    end(IDCANCEL);
}

bool CGroupMgrDlg::onCommand(WORD id, WORD, HWND control)
{
    // While busy every command is swallowed, so nothing starts inside the add's loop.
    if (m_busy)
        return true;
    switch (id) {
    case IDOK:
        // Enter in a tree is no reason to close the window: only Close, the close
        // box and Esc end it.
        return true;
    case IDCANCEL:
        onCancel();
        return true;
    case ID_GM_NEW_GROUP:
        OnNewGroup();
        return true;
    case ID_GM_DUPLICATE_GROUP:
        OnDuplicateGroup();
        return true;
    case ID_GM_SET_DEFAULT_GROUP:
        OnSetDefaultGroup();
        return true;
    case ID_GM_DELETE_GROUP:
        OnDeleteGroup();
        return true;
    case ID_GM_DELETE_MEMBER:
        OnDeleteMember();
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
    case ID_GM_TB_NEW:
    case ID_GM_TB_DELETE:
    case ID_GM_TB_DUPLICATE:
    case ID_GM_TB_SET_DEFAULT:
        // Toolbar ids run only when sent by the toolbar itself or with no control, as from a menu
        // or an accelerator.
        if (control == m_toolbar.Control().handle() || control == nullptr) {
            OnToolbarCommand(id);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool CGroupMgrDlg::onNotify(NMHDR* header, LRESULT& result)
{
    // While busy, notifications from anything but the two trees go unhandled; from the trees,
    // right-click, starting a label edit and starting a drag are refused, while expanding, drawing
    // and selection still run.
    if (m_busy && header->hwndFrom != GroupsTree().handle() && header->hwndFrom != m_sources.Control().handle())
        return false;
    if (header->hwndFrom == GroupsTree().handle()) {
        switch (header->code) {
        case NM_RCLICK:
            if (!m_busy)
                OnGroupsRightClick();
            // A result of 1 marks the right-click handled, so the tree does no default processing.
            result = 1;
            return true;
        case TVN_ITEMEXPANDINGA:
            m_groupsView.OnItemExpanding(reinterpret_cast<NMTREEVIEWA*>(header));
            result = 0;
            return true;
        case TVN_BEGINLABELEDITA:
            // TRUE cancels the edit: it is refused while busy, or when the handler answers false.
            result = m_busy ? TRUE : (OnGroupsBeginLabelEdit(reinterpret_cast<NMTVDISPINFOA*>(header)) ? FALSE : TRUE);
            return true;
        case TVN_ENDLABELEDITA:
            // TRUE accepts the new label and FALSE keeps the old one, as the handler decides.
            result = OnGroupsEndLabelEdit(reinterpret_cast<NMTVDISPINFOA*>(header)) ? TRUE : FALSE;
            return true;
        case TVN_BEGINDRAGA:
            if (!m_busy)
                OnGroupsBeginDrag(reinterpret_cast<NMTREEVIEWA*>(header));
            return true;
        case NM_CUSTOMDRAW:
            result = m_groupsView.OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
            return true;
        case TVN_SELCHANGEDA:
            OnGroupsSelChanged(reinterpret_cast<NMTREEVIEWA*>(header));
            return true;
        default:
            return false;
        }
    }
    if (header->hwndFrom == m_sources.Control().handle()) {
        if (header->code == TVN_BEGINDRAGA) {
            if (!m_busy)
                OnSourcesBeginDrag(reinterpret_cast<NMTREEVIEWA*>(header));
            return true;
        }
        // Every other notification from the sources tree goes to its own view.
        return m_sources.OnNotify(header, result);
    }
    if (header->code == RBN_HEIGHTCHANGE) {
        // The rebar's height changed, so the splitter below it moves with a repaint.
        LayoutBelowRebar(true);
        return true;
    }
    if (header->code == RBN_BEGINDRAG && header->hwndFrom == m_menuBar.Rebar().handle()) {
        // A result of 1 stops the rebar's bands from being dragged.
        result = 1;
        return true;
    }
    if (header->code == TBN_DROPDOWN) {
        OnToolbarDropDown(reinterpret_cast<NMTOOLBARA*>(header));
        result = TBDDRET_DEFAULT;
        return true;
    }
    return false;
}

bool CGroupMgrDlg::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    switch (msg) {
    case kLoadTreesMessage:
        OnLoadTrees();
        result = TRUE;
        return true;
    case kRestartEditMessage:
        // lParam carries the tree item whose label edit starts again.
        RestartLabelEdit(reinterpret_cast<HTREEITEM>(lParam));
        result = TRUE;
        return true;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam));
        result = TRUE;
        return true;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = kMinTrackWidth;
        info->ptMinTrackSize.y = kMinTrackHeight;
        result = TRUE;
        return true;
    }
    case WM_MOUSEMOVE:
        // Mouse moves and button-ups are handled only during a drag; otherwise they get default
        // handling.
        if (!m_drag.IsDragging())
            return false;
        m_drag.Move(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        result = TRUE;
        return true;
    case WM_LBUTTONUP:
        if (!m_drag.IsDragging())
            return false;
        OnDrop(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        result = TRUE;
        return true;
    case WM_DESTROY:
        // Destroyed without Close (its owner went): an edit still open ends with it.
        m_labelEditing = false;
        // Returning false lets default destruction go on.
        return false;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a message box, Alt+Tab): the drag is over
        // without a drop, so the drag image never stays on the screen.
        if (m_drag.IsDragging() && reinterpret_cast<HWND>(lParam) != m_hWnd)
            m_drag.End();
        return false;
    default:
        return false;
    }
}

void CGroupMgrDlg::OnLoadTrees()
{
    // Sources load first, then groups; the toolbar follows whatever the groups tree has selected
    // after the reload.
    m_sources.Load();
    m_groupsView.Load();
    // A reload need not report the selection it drops.
    m_toolbar.EnableFor(ItemKind(GroupsTree().selection()));
}

void CGroupMgrDlg::OnGroupsSelChanged(NMTREEVIEWA* view)
{
    m_toolbar.EnableFor(ItemKind(view->itemNew.hItem));
}

void CGroupMgrDlg::onDestroyed()
{
    // An unfinished drag ends first, then each part is released so none is left holding the
    // destroyed window.
    if (m_drag.IsDragging())
        m_drag.End();
    m_editHook.Detach();
    m_menuBar.Destroy();
    m_images.reset();
    m_toolbar.Destroy();
    m_groupsView.Detach();
    m_sources.Detach();
    m_status.Detach();
}
