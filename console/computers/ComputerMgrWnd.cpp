#include "console/computers/ComputerMgrWnd.h"

#include "complist/FlatLists.h"
#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/GroupedList.h"
#include "console/computers/ListViewRows.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "outside/language/ResourceIds.h"
#include "outside/StorageSettingsChange.h"
#include "ui/ResourceModule.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kBindFailedFormat[] =
    "The computer list could not be opened (error 0x%08lX). Check the storage location, then refresh.";
constexpr char kReadFailedFormat[] =
    "The computer list could not be read (error 0x%08lX): another program may be holding it, or it is damaged. "
    "Only what was read before is shown; refresh to try again.";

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
        OnCreate();
        result = 0;
        return false; // the MDI child's own creation goes on
    case WM_SIZE:
        OnSize();
        return false; // then the default MDI child processing
    case WM_DESTROY:
        OnDestroy();
        return false;
    case WM_SETTINGCHANGE:
        OnSettingChange(reinterpret_cast<const char*>(lParam));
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

void CComputerMgrWnd::OnCreate()
{
    BindComputerList();
    CheckPrivileges();

    LOGFONTA face{};
    GetObjectA(GetStockObject(ANSI_VAR_FONT), sizeof(face), &face);
    face.lfWeight = FW_BOLD;
    m_headingFont.reset(CreateFontIndirectA(&face));

    m_operations.Create(m_hWnd, m_headingFont.get(), m_canManageOperations);
    m_computers.Create(m_hWnd);
    m_schedules.Create(m_hWnd, m_headingFont.get(), m_canManageSchedules);
    CreateTabControl();
    m_bar.Create(m_hWnd);
    CreateToolbarBands();
    UpdateStatusLine();
    ShowView(kComputersView, true);
}

HRESULT CComputerMgrWnd::BindComputerList()
{
    ++m_bindCount;
    m_list = nullptr;
    m_schemaItems.clear();
    IFileObjects* files = m_console.FileObjects();
    IComputerList* list = nullptr;
    HRESULT hr = files != nullptr ? files->GetComputerList(&list) : E_POINTER;
    if (SUCCEEDED(hr) && list == nullptr)
        hr = E_POINTER;
    m_bindResult = hr;
    if (isWindow())
        UpdateStatusLine();
    if (FAILED(hr))
        return hr;
    m_list = list;

    RegisterBuiltInSchemaItems(*m_list);
    BYTE* buffer = nullptr;
    long size = 0;
    hr = m_list->GetSchemaItemList(&buffer, &size);
    if (FAILED(hr))
        return hr;
    if (FAILED(UnpackSchemaItemList(m_schemaItems, buffer, size)))
        m_schemaItems.clear();
    return m_list->FreeSchemaItemList(buffer);
}

void CComputerMgrWnd::CheckPrivileges()
{
    IPrivilegeObject* privileges = m_console.Privileges();
    auto granted = [privileges](LONG id) {
        return privileges != nullptr && privileges->CheckPrivilege(kConsoleApplicationId, id, PrivilegeUse, 0) >= 0;
    };
    m_canDeleteComputers = granted(kPrivilegeDeleteComputers);
    m_canManageOperations = granted(kPrivilegeRemoteOperations);
    m_canManageSchedules = granted(kPrivilegeSchedules);
}

void CComputerMgrWnd::CreateTabControl()
{
    m_tab.create(m_hWnd, RECT{}, WS_CHILD | WS_VISIBLE | TCS_TOOLTIPS, 0, kTabId);
    for (int view = kComputersView; view <= kSchedulesView; ++view)
        m_tab.insertItem(view, kTabTitles[view]);
    m_tab.setFont(ComputersList().font());
}

void CComputerMgrWnd::CreateToolbarBands()
{
    if (m_tab.isWindow())
        m_bar.CreateBands(m_hWnd, m_site.SnapinMode(), clientRect().right);
}

HRESULT CComputerMgrWnd::ReadFailure(int view) const
{
    switch (view) {
    case kComputersView:
        return m_computers.ReadFailure();
    case kOperationsView:
        return m_operations.ReadFailure();
    case kSchedulesView:
        return m_schedules.ReadFailure();
    default:
        return S_OK;
    }
}

void CComputerMgrWnd::UpdateStatusLine()
{
    const HRESULT hr = FAILED(m_bindResult) ? m_bindResult : ReadFailure(VisibleView());
    if (SUCCEEDED(hr)) {
        if (m_status != nullptr)
            ShowWindow(m_status, SW_HIDE);
    } else {
        if (m_status == nullptr)
            m_status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | CCS_BOTTOM, 0, 0, 0, 0, m_hWnd, nullptr,
                                       ui::thisModule(), nullptr);
        char text[256];
        std::snprintf(text, sizeof(text), FAILED(m_bindResult) ? kBindFailedFormat : kReadFailedFormat,
                      static_cast<unsigned long>(hr));
        SetWindowTextA(m_status, text);
        ShowWindow(m_status, SW_SHOW);
    }
    OnSize();
}

// Without its computer list the window tells the user to refresh once the storage
// is back: every Refresh command asks for the list again first.
void CComputerMgrWnd::BindAgainIfUnbound()
{
    if (m_list == nullptr)
        BindComputerList();
}

void CComputerMgrWnd::OnSize()
{
    if (!m_bar.ReBar().isWindow())
        return;
    const RECT client = clientRect();
    const int barHeight = m_bar.Place(client);
    int bottom = client.bottom;
    if (m_status != nullptr && IsWindowVisible(m_status)) {
        SendMessageA(m_status, WM_SIZE, 0, 0);
        RECT status{};
        GetWindowRect(m_status, &status);
        bottom -= status.bottom - status.top;
    }
    const RECT tab{client.left, barHeight, client.right, barHeight + kTabHeight};
    m_tab.move(tab);
    RECT lists{client.left, tab.bottom, client.right, bottom};
    if (lists.bottom < lists.top)
        lists.bottom = lists.top;
    m_computers.List().move(lists);
    m_operations.List().move(lists);
    m_schedules.List().move(lists);
}

void CComputerMgrWnd::OnDestroy()
{
    m_bar.OnDestroy();
    m_headingFont.reset();
    m_schemaItems.clear();
    m_bandUpdatesDue = 0;
    m_list = nullptr;
    ++m_bindCount;
    m_status = nullptr;
    m_tab.detach();
    m_computers.OnDestroy();
    m_operations.OnDestroy();
    m_schedules.OnDestroy();
}

void CComputerMgrWnd::OnSettingChange(const char* text)
{
    if (text == nullptr || lstrcmpiA(text, kStorageSettingsChangeText) != 0)
        return;
    BindComputerList();
    RefreshComputers();
    RefreshOperations();
    RefreshSchedules();
}

const ui::ListViewCtrl* CComputerMgrWnd::ListOfView(int view) const
{
    switch (view) {
    case kComputersView:
        return &m_computers.List();
    case kOperationsView:
        return &m_operations.List();
    case kSchedulesView:
        return &m_schedules.List();
    default:
        return nullptr;
    }
}

int CComputerMgrWnd::VisibleView() const
{
    for (int view = kComputersView; view <= kSchedulesView; ++view) {
        const ui::ListViewCtrl* list = ListOfView(view);
        if (list->isWindow() && IsWindowVisible(*list))
            return view;
    }
    return kNoListView;
}

void CComputerMgrWnd::ShowView(int view, bool selectTab)
{
    if (selectTab)
        m_tab.setCurrentSelection(view);
    m_bar.Show(view);

    if (view >= kComputersView && view <= kNoListView) {
        for (int other = kComputersView; other <= kSchedulesView; ++other)
            ListOfView(other)->show(other == view ? SW_SHOW : SW_HIDE);
        const ui::ListViewCtrl* shown = ListOfView(view);
        if (shown != nullptr && shown->itemCount() == 0)
            RefreshView(view);
    }
    UpdateStatusLine();
}

void CComputerMgrWnd::RefreshView(int view)
{
    switch (view) {
    case kComputersView:
        RefreshComputers();
        break;
    case kOperationsView:
        RefreshOperations();
        break;
    case kSchedulesView:
        RefreshSchedules();
        break;
    default:
        break;
    }
}

void CComputerMgrWnd::UpdateBandButtons(int view)
{
    const ui::ToolBarCtrl toolbar(Toolbar(view));
    if (toolbar.handle() == nullptr)
        return;
    const ui::ListViewCtrl& list = *ListOfView(view);
    const bool selected = list.selectedCount() > 0;
    switch (view) {
    case kComputersView:
        toolbar.enableButton(kCmdDeleteComputer, m_canDeleteComputers && selected);
        if (m_site.SnapinMode() && m_canManageOperations)
            toolbar.enableButton(kCmdAssignOperation, selected);
        break;
    case kOperationsView:
        m_operations.UpdateButtons(toolbar);
        break;
    case kSchedulesView:
        m_schedules.UpdateButtons(toolbar);
        break;
    default:
        break;
    }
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
        DeleteSelectedComputers(ComputersList());
        break;
    case kCmdRefresh: {
        BindAgainIfUnbound();
        const int view = toolbar != nullptr ? m_bar.ViewOfToolbar(toolbar) : m_bar.ShownView();
        RefreshView(view);
        break;
    }
    case kCmdDeleteOperation:
        DeleteSelectedOperations();
        RefreshOperations();
        break;
    case kCmdCreateSchedule:
        CreateSchedule();
        break;
    case kCmdDeleteSchedule:
        DeleteSelectedSchedules();
        RefreshSchedules();
        break;
    case kCmdModifySchedule:
        ModifySchedule();
        break;
    default:
        break; // Assign Operation works through its drop-down
    }
}

bool CComputerMgrWnd::onNotify(NMHDR* header, LRESULT& result)
{
    const UINT_PTR from = header->idFrom;
    if (header->hwndFrom == m_tab.handle()) {
        if (header->code == TCN_SELCHANGE) {
            ShowView(m_tab.currentSelection(), false);
            result = 0;
            return true;
        }
        return false;
    }
    // No view keeps anything of its own per row: a refresh spares itself the
    // notification of each row it deletes (thousands of them).
    if (header->code == LVN_DELETEALLITEMS &&
        (header->hwndFrom == ComputersList().handle() || header->hwndFrom == OperationsList().handle() ||
         header->hwndFrom == SchedulesList().handle())) {
        result = TRUE;
        return true;
    }
    if (header->hwndFrom == ComputersList().handle() && from == kComputersListId) {
        switch (header->code) {
        case NM_RCLICK:
            OnComputersRClick();
            return true;
        case LVN_ITEMCHANGED:
            UpdateBandButtonsLater(kComputersView);
            return true;
        default:
            return m_computers.OnNotify(header, result);
        }
    }
    if (header->hwndFrom == OperationsList().handle()) {
        switch (header->code) {
        case NM_RCLICK:
            OnOperationsRClick(OperationsList());
            return true;
        case LVN_ITEMCHANGED:
            UpdateBandButtonsLater(kOperationsView);
            return true;
        default:
            return m_operations.OnNotify(header, result);
        }
    }
    if (header->hwndFrom == SchedulesList().handle()) {
        if (header->code == LVN_ITEMCHANGED) {
            UpdateBandButtonsLater(kSchedulesView);
            return true;
        }
        return m_schedules.OnNotify(header, result);
    }
    if (header->code == TBN_DROPDOWN && from == kOperationsToolbarId && m_bar.ViewOfToolbar(header->hwndFrom) >= 0) {
        OnToolbarDropDown(reinterpret_cast<NMTOOLBARA*>(header));
        result = TBDDRET_DEFAULT;
        return true;
    }
    return false;
}

const SchemaItem* CComputerMgrWnd::FindSchemaItem(long schemaId) const
{
    for (const SchemaItem& item : m_schemaItems) {
        if (item.schema_id == schemaId)
            return &item;
    }
    return nullptr;
}

bool CComputerMgrWnd::StillBound(unsigned binding) const
{
    return isWindow() && m_bindCount == binding;
}
