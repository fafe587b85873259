#include "console/computers/ComputerMgrWnd.h"

#include "console/app/CommandHold.h"
#include "outside/IFileObjects.h"
#include "outside/StorageSettingsChange.h"
#include "outside/language/ResourceIds.h"
#include "ui/ModalWindow.h"
#include "ui/ListViewCtrl.h"
#include "ui/ResourceModule.h"
#include "ui/ToolBarCtrl.h"

namespace {

constexpr char kTabTitles[3][32] = {"System Information", "Remote Operations", "Disabled Security Schedule"};

// Posted to the window itself: the selection of a view changed, its buttons are due.
// One past the window's status message (kStatusChangedMessage).
constexpr UINT kUpdateBandsMessage = WM_APP + 2;

constexpr int kTabHeight = 25;

} // namespace

CComputerMgrWnd::CComputerMgrWnd(ConsoleServices& console, ComputerMgrSite& site) : m_console(console), m_site(site)
{
}

CComputerMgrWnd::~CComputerMgrWnd()
{
    if (isWindow())
        destroy();
}

HWND CComputerMgrWnd::Show(HWND mdiClient)
{
    if (isWindow()) {
        BOOL maximized = FALSE;
        SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
        if (!maximized)
            SendMessageA(mdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
        Activate();
        return m_hWnd;
    }
    const ui::WindowClass* cls = ui::registerWindowClass(kClassName, CS_HREDRAW | CS_VREDRAW,
                                                         reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                                         LoadCursor(nullptr, IDC_ARROW));
    if (cls == nullptr)
        return nullptr;
    HWND wnd = create(mdiClient, *cls, kTitle, nullptr, kStyle);
    if (wnd != nullptr) {
        HICON icon = LoadIconA(ui::resourceModule(), MAKEINTRESOURCEA(IDI_APP));
        send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
    return wnd;
}

void CComputerMgrWnd::Activate()
{
    SendMessageA(parent(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

bool CComputerMgrWnd::onMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        onCreate();
        result = 0;
        return false; // the MDI child's own creation goes on
    case WM_SIZE:
        onSize();
        return false; // then the default MDI child processing
    case WM_DESTROY:
        onDestroy();
        return false;
    case WM_SETTINGCHANGE:
        onSettingChange(reinterpret_cast<const char*>(lParam));
        result = 0;
        return true;
    case kUpdateBandsMessage:
        UpdateDueBandButtons();
        result = 0;
        return true;
    case kStatusChangedMessage:
        UpdateStatusLine();
        result = 0;
        return true;
    default:
        return false;
    }
}

void CComputerMgrWnd::onCreate()
{
    m_level = ui::ModalWindow::depth();
    BindComputerList();
    m_rights = CheckComputerMgrRights(m_console.Privileges());

    LOGFONTA face{};
    GetObjectA(GetStockObject(ANSI_VAR_FONT), sizeof(face), &face);
    face.lfWeight = FW_BOLD;
    m_headingFont.reset(CreateFontIndirectA(&face));

    m_views.Create(m_hWnd, m_headingFont.get(), m_rights);
    CreateTabControl();
    m_bar.Create(m_hWnd);
    if (m_tab.isWindow())
        m_bar.CreateBands(m_hWnd, m_site.SnapinMode(), clientRect().right);
    UpdateStatusLine();
    ShowView(kComputersView, true);
}

HRESULT CComputerMgrWnd::BindComputerList()
{
    const HRESULT hr = m_binding.Bind(m_console.FileObjects());
    if (isWindow())
        UpdateStatusLine();
    return hr;
}

void CComputerMgrWnd::CreateTabControl()
{
    m_tab.create(m_hWnd, RECT{}, WS_CHILD | WS_VISIBLE | TCS_TOOLTIPS, 0, kTabId);
    for (int view = kComputersView; view <= kSchedulesView; ++view)
        m_tab.insertItem(view, kTabTitles[view]);
    m_tab.setFont(m_views.Computers().List().font());
}

// Shows why the computer list could not be bound, or else why the shown view's last
// refresh stopped short.
void CComputerMgrWnd::UpdateStatusLine()
{
    const int view = m_views.Visible();
    m_status.Update(m_hWnd, m_binding.ListResult(), m_views.ReadFailure(view), m_views.IsEmpty(view));
    onSize();
}

void CComputerMgrWnd::onSize()
{
    if (!m_bar.ReBar().isWindow())
        return;
    const RECT client = clientRect();
    const int barHeight = m_bar.Place(client);
    const int bottom = client.bottom - m_status.Place();
    const RECT tab{client.left, barHeight, client.right, barHeight + kTabHeight};
    m_tab.move(tab);
    RECT lists{client.left, tab.bottom, client.right, bottom};
    if (lists.bottom < lists.top)
        lists.bottom = lists.top;
    m_views.Place(lists);
}

void CComputerMgrWnd::onDestroy()
{
    m_bar.OnDestroy();
    m_headingFont.reset();
    m_bandUpdatesDue = 0;
    m_binding.Release();
    m_status.OnDestroy();
    m_tab.detach();
    m_views.OnDestroy();
}

void CComputerMgrWnd::onSettingChange(const char* text)
{
    if (text == nullptr || lstrcmpiA(text, kStorageSettingsChangeText) != 0)
        return;
    BindComputerList();
    m_views.RefreshAll();
}

void CComputerMgrWnd::ShowView(int view, bool selectTab)
{
    if (selectTab)
        m_tab.setCurrentSelection(view);
    m_bar.Show(view);

    m_views.Show(view);
    UpdateStatusLine();
}

void CComputerMgrWnd::UpdateBandButtons(int view)
{
    const ui::ToolBarCtrl toolbar(m_bar.Toolbar(view));
    if (toolbar.handle() == nullptr)
        return;
    m_views.UpdateButtons(view, toolbar, m_rights);
}

// Selecting all rows, clearing them or Shift+End changes thousands of rows with one
// notification each, and working out a view's buttons walks its selected rows: done
// per notification, that took minutes. The buttons are worked out once, when the
// user's action is over and its notifications are done.
void CComputerMgrWnd::UpdateBandButtonsLater(int view)
{
    const unsigned bit = 1u << view;
    if ((m_bandUpdatesDue & bit) != 0)
        return;
    m_bandUpdatesDue |= bit;
    if (!PostMessageA(m_hWnd, kUpdateBandsMessage, 0, 0)) {
        m_bandUpdatesDue &= ~bit;
        UpdateBandButtons(view);
    }
}

void CComputerMgrWnd::UpdateDueBandButtons()
{
    const unsigned due = m_bandUpdatesDue;
    m_bandUpdatesDue = 0;
    for (int view = kComputersView; view <= kSchedulesView; ++view) {
        if ((due & (1u << view)) != 0)
            UpdateBandButtons(view);
    }
}

bool CComputerMgrWnd::onCommand(WORD id, WORD, HWND control)
{
    // A command that reaches the window while a job runs or a question or dialog is
    // up (a second click queued before it came, another program's message) would
    // start a second job under the first, or act on what the question did not show.
    if (IsCommandHeld(m_level))
        return true;
    switch (id) {
    case kCmdDeleteComputer:
    case kCmdRefresh:
    case kCmdAssignOperation:
    case kCmdDeleteOperation:
    case kCmdCreateSchedule:
    case kCmdDeleteSchedule:
    case kCmdModifySchedule:
        if (control != nullptr && m_bar.ViewOfToolbar(control) < 0)
            return false;
        RunToolbarCommand(id, control);
        return true;
    default:
        return false;
    }
}

void CComputerMgrWnd::RunToolbarCommand(WORD command, HWND toolbar)
{
    switch (command) {
    case kCmdDeleteComputer:
        m_deletion.Run(m_views.Computers().List());
        break;
    case kCmdRefresh:
        m_views.Refresh(toolbar != nullptr ? m_bar.ViewOfToolbar(toolbar) : m_bar.ShownView());
        break;
    case kCmdDeleteOperation:
        m_views.Operations().DeleteSelectedOperations();
        break;
    case kCmdCreateSchedule:
        m_views.Schedules().CreateSchedule();
        break;
    case kCmdDeleteSchedule:
        m_views.Schedules().DeleteSelectedSchedules();
        break;
    case kCmdModifySchedule:
        m_views.Schedules().ModifySchedule();
        break;
    default:
        break; // Assign Operation works through its drop-down
    }
}

bool CComputerMgrWnd::HoldsCommandNotification(const NMHDR& header, LRESULT& result) const
{
    // A right click's menu, a double click's Modify and the Assign drop-down are
    // commands as the toolbar's are; a window shown with no owner leaves this one
    // open to the mouse.
    const bool command = header.code == NM_RCLICK || header.code == NM_DBLCLK || header.code == LVN_ITEMACTIVATE ||
        header.code == TBN_DROPDOWN;
    if (!command || !IsCommandHeld(m_level))
        return false;
    result = header.code == TBN_DROPDOWN ? TBDDRET_DEFAULT : 1;
    return true;
}

bool CComputerMgrWnd::onNotify(NMHDR* header, LRESULT& result)
{
    if (HoldsCommandNotification(*header, result))
        return true;
    if (header->hwndFrom == m_tab.handle()) {
        if (header->code == TCN_SELCHANGE) {
            ShowView(m_tab.currentSelection(), false);
            result = 0;
            return true;
        }
        return false;
    }
    if (onListNotify(header, result))
        return true;
    if (header->code == TBN_DROPDOWN && header->idFrom == kOperationsToolbarId &&
        m_bar.ViewOfToolbar(header->hwndFrom) >= 0) {
        m_menus.OnToolbarDropDown(*reinterpret_cast<NMTOOLBARA*>(header));
        result = TBDDRET_DEFAULT;
        return true;
    }
    return false;
}

bool CComputerMgrWnd::onListNotify(NMHDR* header, LRESULT& result)
{
    // No view keeps anything of its own per row: a refresh spares itself the
    // notification of each row it deletes (thousands of them).
    if (header->code == LVN_DELETEALLITEMS && m_views.IsList(header->hwndFrom)) {
        result = TRUE;
        return true;
    }
    const ui::ListViewCtrl& computers = m_views.Computers().List();
    const ui::ListViewCtrl& operations = m_views.Operations().List();
    if (header->hwndFrom == computers.handle() && header->idFrom == kComputersListId) {
        switch (header->code) {
        case NM_RCLICK:
            m_menus.OnComputersRClick();
            return true;
        case LVN_ITEMCHANGED:
            UpdateBandButtonsLater(kComputersView);
            return true;
        default:
            return m_views.Computers().OnNotify(header, result);
        }
    }
    if (header->hwndFrom == operations.handle()) {
        switch (header->code) {
        case NM_RCLICK:
            m_menus.OnOperationsRClick(operations);
            return true;
        case LVN_ITEMCHANGED:
            UpdateBandButtonsLater(kOperationsView);
            return true;
        default:
            return m_views.Operations().OnNotify(header, result);
        }
    }
    if (header->hwndFrom == m_views.Schedules().List().handle()) {
        switch (header->code) {
        case NM_RCLICK:
            m_menus.OnSchedulesRClick();
            return true;
        case LVN_ITEMCHANGED:
            UpdateBandButtonsLater(kSchedulesView);
            return true;
        default:
            return m_views.Schedules().OnNotify(header, result);
        }
    }
    return false;
}
