#include "console/frame/VOSFrameWnd.h"

#include <shlobj.h>

#include <climits>
#include <vector>

#include "console/admin/FileCopyDlg.h"
#include "console/app/AppSeams.h"
#include "console/app/NetworkWatcher.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "outside/GroupList.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "console/snapins/SnapinMgr.h"
#include "ui/ReBarCtrl.h"
#include "ui/MenuText.h"
#include "ui/ResourceModule.h"
#include "ui/StatusBarCtrl.h"

static_assert(sizeof(WINDOWPLACEMENT) == 44, "\"MainPos2\" holds a whole WINDOWPLACEMENT");
static_assert(sizeof(RECT) == 16, "\"MainPos\" holds a RECT");

namespace {

constexpr char kServerLabel[] = "Quorvane:";
constexpr int kImageListGrow = 1000;
constexpr int kHelpFixedItems = 2;
constexpr std::size_t kGroupNameMax = 259;

int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Unlike a placement, a rectangle is applied as it stands: one that lies on no
// screen (a monitor since taken away) would start the console out of sight, and a
// size beyond an int is no size at all.
bool IsUsableRectangle(const RECT& rect)
{
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return false;
    return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr;
}

} // namespace

CVOSFrameWnd::CVOSFrameWnd(CVOSApp& app, CSnapinMgr& snapins, CVOSHelper& helper)
    : m_app(app), m_snapins(snapins), m_helper(helper), m_computerMgrHost(*this, snapins),
      m_computerMgr(m_computerMgrHost)
{
}

CVOSFrameWnd::~CVOSFrameWnd()
{
    // The window goes before the images and bitmap it shows (members go after this body).
    if (isWindow())
        DestroyWindow(m_hWnd);
}

std::string CVOSFrameWnd::String(int id) const
{
    return AppText(id);
}

HWND CVOSFrameWnd::CreateFrame()
{
    const ui::WindowClass* cls = ui::registerWindowClass(kClassName, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                                         LoadCursor(nullptr, IDC_ARROW));
    if (cls == nullptr)
        return nullptr;
    HINSTANCE module = ui::resourceModule();
    handles::Menu menu(LoadMenuA(module, MAKEINTRESOURCEA(kMenuId)));
    m_accelerators = LoadAcceleratorsA(module, MAKEINTRESOURCEA(kMenuId));
    const std::string caption = ui::loadString(module, kMenuId);
    HWND wnd = create(*cls, nullptr, nullptr, caption.c_str(), kStyle, kExStyle, menu.get());
    // The window holds its menu from here on and destroys it with itself.
    if (wnd != nullptr)
        menu.release();
    return wnd;
}

bool CVOSFrameWnd::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        OnCreate();
        result = 0;
        return true;
    case WM_DESTROY:
        OnDestroy();
        result = 0;
        return true;
    case WM_SIZE:
        OnSize(wParam);
        result = 0;
        return true;
    case WM_CLOSE:
        OnClose();
        result = 0;
        return true;
    case WM_QUERYENDSESSION:
        result = OnQueryEndSession();
        return true;
    case WM_ENDSESSION:
        SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
        result = 0;
        return true;
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam) == 0)
            OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return false;
    case kNetworkStatusMessage:
        // Reached the window through a loop other than the top-level one (a modal
        // dialog, a message box, a snap-in's own loop): waits until that is over.
        m_networkWorkDeferred = true;
        result = 0;
        return true;
    default:
        return false;
    }
}

void CVOSFrameWnd::OnCreate()
{
    HINSTANCE module = ui::resourceModule();
    m_app.SetMainFrame(m_hWnd);

    // The side bar over the left quarter; the splitter takes it over below.
    const RECT client = clientRect();
    RECT barRect = client;
    barRect.right = (client.right - client.left) / 4;
    m_sideBar.Create(m_hWnd, barRect, nullptr, kSideBarStyle, WS_EX_CLIENTEDGE, 0);

    m_images.reset(ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, kImageListGrow));
    for (int icon : {IDI_FRAME_LIST_FIRST, IDI_FRAME_LIST_SECOND}) {
        const handles::Icon loaded(
            static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(icon), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
        if (loaded)
            ImageList_AddIcon(m_images.get(), loaded.get());
    }
    m_shield.reset(static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(IDB_SHIELD), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS)));

    const std::string idle = String(IDS_IDLE_MESSAGE);
    m_statusBar = CreateStatusWindowA(static_cast<LONG>(kStatusBarStyle), idle.c_str(), m_hWnd, kStatusBarId);
    if (m_statusBar)
        setStatusBar(m_statusBar);

    HMENU menuBar = GetMenu(m_hWnd);
    HWND client2 = createClient(menuBar ? GetSubMenu(menuBar, kWindowPopup) : nullptr);
    m_app.SetFrameParts(client2, m_statusBar);

    m_splitter.create(m_hWnd, client);
    m_splitter.setPanes(m_sideBar.handle(), client2, false);
    m_splitter.updateLayout();
    m_sideBar.setParent(m_splitter.handle());

    SetWindowTextA(m_hWnd, m_app.Title().c_str());
    if (HICON big = LoadIconA(module, MAKEINTRESOURCEA(IDI_APP)))
        SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));

    for (int popup = 0; popup < kPopupCount; ++popup)
        m_popups[popup] = menuBar ? GetSubMenu(menuBar, popup) : nullptr;
    if (const int fixed = m_popups[kGroupPopup] ? GetMenuItemCount(m_popups[kGroupPopup]) : -1; fixed >= 0)
        m_groupFixedItems = fixed;
    DWORD restore = 0;
    if (!m_app.ReadUserValue(kRestoreWindowsValue, &restore, sizeof restore))
        restore = 0;
    if (m_popups[kWindowPopup])
        CheckMenuItem(m_popups[kWindowPopup], ID_WINDOW_RESTORE_OPEN,
                      MF_BYCOMMAND | (restore ? MF_CHECKED : MF_UNCHECKED));

    m_created = true;

    m_app.Log("Initializing Dll Data");
    SetSplashText(IDS_SPLASH_INITIALIZING_DATA);
    m_hostData.mainFrame = m_hWnd;
    m_hostData.treeWindow = nullptr;
    m_hostData.mdiClient = client2;
    m_hostData.statusBar = m_statusBar;
    m_hostData.smallIcons = m_images.get();

    m_app.Log("Loading Snapins");
    SetSplashText(IDS_SPLASH_LOADING_SNAPINS);
    m_snapins.LoadSnapins();

    m_app.Log("Initializing Snapins");
    SetSplashText(IDS_SPLASH_INITIALIZING_SNAPINS);
    m_snapins.InitializeSnapins();

    ui::ReBarCtrl bar(m_sideBar.handle());
    const int bands = static_cast<int>(bar.send(RB_GETBANDCOUNT));
    if (bands > 0)
        bar.maximizeBand(static_cast<UINT>(bands - 1), false);

    SetSplashText(IDS_SPLASH_DONE);
    m_app.CloseSplash();

    const std::string ready = String(IDS_READY);
    m_helper.SetStatusText(ready.c_str());

    RestorePlacement();
    RestoreSplitter(client.right - client.left);

    if (ui::MessageLoop* loop = ui::MessageLoop::current()) {
        loop->addMessageFilter(this);
        loop->addIdleHandler(this);
        m_inLoop = true;
    }

    // From here on the watcher's work comes to this window; work that came in
    // before is run from the loop as soon as it turns.
    SetNetworkStatusTarget(m_hWnd);
    if (IsNetworkStatusWorkPending())
        PostMessageA(m_hWnd, kNetworkStatusMessage, 0, 0);
}

void CVOSFrameWnd::SetSplashText(int id)
{
    const std::string text = String(id);
    m_app.SetSplashText(text.c_str());
}

void CVOSFrameWnd::RestorePlacement()
{
    WINDOWPLACEMENT placement{};
    RECT rect{};
    if (m_app.ReadUserRecord("MainPos2", &placement, sizeof placement)) {
        placement.length = sizeof placement;
        if (placement.showCmd == SW_SHOWMINIMIZED)
            placement.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(m_hWnd, &placement);
    } else if (m_app.ReadUserRecord("MainPos", &rect, sizeof rect) && IsUsableRectangle(rect)) {
        MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
}

void CVOSFrameWnd::RestoreSplitter(int clientWidth)
{
    int position = clientWidth / 3;
    DWORD saved = 0;
    if (m_app.ReadUserValue("SplitPos", &saved, sizeof saved))
        position = static_cast<int>(saved);
    m_splitter.setPosition(position, true);
}

void CVOSFrameWnd::OnDestroy()
{
    if (m_inLoop) {
        if (ui::MessageLoop* loop = ui::MessageLoop::current()) {
            loop->removeMessageFilter(this);
            loop->removeIdleHandler(this);
        }
        m_inLoop = false;
    }
    SetNetworkStatusTarget(nullptr);
    m_app.SetMainFrame(nullptr);
    PostQuitMessage(0);
}

void CVOSFrameWnd::OnSize(WPARAM type)
{
    if (type == SIZE_MINIMIZED || !m_created)
        return;
    if (m_statusBar)
        SendMessageA(m_statusBar, WM_SIZE, 0, 0);
    RECT rect = clientRect();
    UpdateStatusPanes();
    if (m_statusBar) {
        RECT bar{};
        GetWindowRect(m_statusBar, &bar);
        rect.bottom -= bar.bottom - bar.top;
    }
    if (m_splitter.isWindow()) {
        m_splitter.move(rect, true);
        RECT right = m_splitter.paneRect(1);
        MapWindowPoints(m_splitter.handle(), m_hWnd, reinterpret_cast<POINT*>(&right), 2);
        if (HWND client = mdiClient())
            MoveWindow(client, right.left, right.top, right.right - right.left, right.bottom - right.top, FALSE);
    }
}

void CVOSFrameWnd::UpdateStatusPanes()
{
    if (m_statusBar == nullptr)
        return;
    const std::string server = std::string(kServerLabel) + " " + m_app.StorageText();
    const std::string group = String(IDS_STATUS_GROUP) + " " + m_app.CurrentGroup() + "  ";
    int serverWidth = 0;
    int groupWidth = 0;
    {
        const handles::WindowDC dc(m_hWnd);
        serverWidth = TextWidth(dc.get(), server);
        groupWidth = TextWidth(dc.get(), group);
    }
    const int right = clientRect().right;
    ui::StatusBarCtrl bar(m_statusBar);
    bar.setParts({right - groupWidth - serverWidth, right - groupWidth, right});
    bar.setText(1, server.c_str());
    bar.setText(2, group.c_str());
}

void CVOSFrameWnd::BuildGroupMenu(HMENU menu)
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    while (GetMenuItemCount(menu) > m_groupFixedItems)
        DeleteMenu(menu, m_groupFixedItems, MF_BYPOSITION);
    IGroupManager* manager = nullptr;
    if (m_app.FileObjects() && SUCCEEDED(m_app.FileObjects()->GetGroupManager(&manager)) && manager) {
        GroupList list;
        if (list.valid() && SUCCEEDED(manager->EnumGroups(&list))) {
            UINT id = kFirstGroupCommand;
            for (const GroupListEntry& entry : list) {
                // Only ids up to the last group command choose a group; an item past
                // them would do nothing, and far enough past, another command.
                if (id > kLastGroupCommand)
                    break;
                const char* name = entry.name ? entry.name : "";
                UINT flags = MF_STRING;
                if (m_app.CurrentGroup() == name)
                    flags |= MF_CHECKED;
                AppendMenuA(menu, flags, id++, ui::menuItemText(name).c_str());
            }
            manager->FreeList(&list);
        }
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CVOSFrameWnd::OnInitMenuPopup(HMENU menu)
{
    if (menu == nullptr)
        return;
    if (menu == m_popups[kGroupPopup])
        BuildGroupMenu(menu);
    else if (menu == m_popups[kFilePopup])
        RefreshFileMenu(menu);
    else if (menu == m_popups[kHelpPopup])
        RefreshHelpMenu(menu);
}

void CVOSFrameWnd::RefreshFileMenu(HMENU menu)
{
    bool enabled = true;
    if (m_app.FileObjects() && SUCCEEDED(m_app.FileObjects()->GetSecurityEnabled(&enabled)))
        CheckMenuItem(menu, ID_FILE_DISABLE_SECURITY, MF_BYCOMMAND | (enabled ? MF_UNCHECKED : MF_CHECKED));
    if (HWND child = activeChild()) {
        const bool canPrint = SendMessageA(child, kChildCanPrintMessage, 0, 0) != 0;
        EnableMenuItem(menu, ID_FILE_PRINT_WINDOW, MF_BYCOMMAND | (canPrint ? MF_ENABLED : MF_GRAYED));
    }
}

void CVOSFrameWnd::RefreshHelpMenu(HMENU menu)
{
    const DWORD version = GetVersion();
    const bool nt = (version & 0x80000000u) == 0;
    if (!IsUserAnAdmin() && nt && LOBYTE(LOWORD(version)) >= 6 && m_shield)
        SetMenuItemBitmaps(menu, 1, MF_BYPOSITION, m_shield.get(), m_shield.get());
    while (GetMenuItemCount(menu) > kHelpFixedItems)
        DeleteMenu(menu, kHelpFixedItems, MF_BYPOSITION);

    ui::ReBarCtrl bar(m_sideBar.handle());
    for (UINT band = 0; band < static_cast<UINT>(bar.send(RB_GETBANDCOUNT)); ++band) {
        REBARBANDINFOA info{};
        info.fMask = RBBIM_LPARAM;
        if (!bar.bandInfo(band, info))
            continue;
        auto* record = reinterpret_cast<SnapinRecord*>(info.lParam);
        std::string first, second;
        m_snapins.GetHelpItem1Text(record, first);
        m_snapins.GetHelpItem2Text(record, second);
        if (first.empty() && second.empty())
            continue;
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        const UINT base = (band & 0xFF) << 8;
        if (!first.empty())
            AppendMenuA(menu, MF_STRING, base | kHelpItem1Low, first.c_str());
        if (!second.empty())
            AppendMenuA(menu, MF_STRING, base | kHelpItem2Low, second.c_str());
    }
}

bool CVOSFrameWnd::onNotify(NMHDR* header, LRESULT& result)
{
    if (header->idFrom == kStatusBarId && header->code == static_cast<UINT>(NM_CLICK)) {
        OnStatusBarClick();
        result = 0;
        return true;
    }
    return false;
}

void CVOSFrameWnd::OnStatusBarClick()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    ui::StatusBarCtrl bar(m_statusBar);
    auto hit = [&](int pane) {
        RECT rect = bar.partRect(pane);
        MapWindowPoints(m_statusBar, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return cursor.x > rect.left && cursor.x < rect.right;
    };
    if (hit(2)) {
        HMENU groups = m_popups[kGroupPopup];
        if (groups == nullptr)
            return;
        BuildGroupMenu(groups);
        RECT client{};
        GetWindowRect(mdiClient(), &client);
        TrackPopupMenu(groups, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, client.right, client.bottom, 0, m_hWnd, nullptr);
    } else if (hit(1)) {
        SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(ID_NETWORK_SETTINGS, 0), 0);
    }
}

bool CVOSFrameWnd::onCommand(WORD id, WORD code, HWND control)
{
    if (IsSnapinBandCommand(m_sideBar.handle(), control))
        return false;
    switch (id) {
    case ID_FILE_EXIT:
        SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
        return true;
    case ID_WINDOW_CLOSE_ALL:
        CloseAllChildren();
        return true;
    case ID_WINDOW_CLOSE:
        if (HWND child = activeChild())
            SendMessageA(child, WM_CLOSE, 0, 0);
        return true;
    case ID_WINDOW_CASCADE:
        SendMessageA(mdiClient(), WM_MDICASCADE, 0, 0);
        return true;
    default:
        break;
    }
    if (id >= kFirstGroupCommand && id <= kLastGroupCommand) {
        ChooseGroup(id);
        return true;
    }
    return OnMenuCommand(id, code);
}

bool CVOSFrameWnd::OnMenuCommand(WORD id, WORD)
{
    FrameCommandTargets targets;
    targets.frame = m_hWnd;
    targets.mdiClient = mdiClient();
    targets.sideBar = m_sideBar.handle();
    targets.windowPopup = m_popups[kWindowPopup];
    targets.snapins = &m_snapins;
    targets.privileges = m_app.Privileges();
    targets.fileObjects = m_app.FileObjects();
    targets.userName = m_app.UserName();
    targets.title = m_app.Title();
    targets.savePrivilegeData = [this] { return m_app.SavePrivilegeData(); };
    targets.writeUserValue = [this](const char* name, const void* data, DWORD size) {
        return m_app.WriteUserValue(name, data, size);
    };
    return RunFrameCommand(targets, id);
}

void CVOSFrameWnd::ChooseGroup(UINT id)
{
    // Room for the longest name with every one of its characters doubled.
    char text[2 * (kGroupNameMax + 1)] = {};
    if (m_popups[kGroupPopup] == nullptr ||
        GetMenuStringA(m_popups[kGroupPopup], id, text, sizeof text - 1, MF_BYCOMMAND) <= 0 || text[0] == '\0')
        return;
    // The item shows the group's name with its ampersands doubled.
    std::string name = ui::nameOfMenuItem(text);
    if (name.size() > kGroupNameMax)
        name.resize(kGroupNameMax);
    if (!m_snapins.CanChangeGroup()) {
        const std::string text = String(IDS_CANNOT_CHANGE_GROUP);
        AppMessageBox(m_hWnd, text.c_str(), m_app.Title().c_str(), MB_ICONEXCLAMATION);
        return;
    }
    if (!AskToSave())
        return;
    m_app.SetCurrentGroup(name);
    m_snapins.SetGroup(name.c_str());
    UpdateStatusPanes();
}

void CVOSFrameWnd::ShowComputerManager()
{
    m_computerMgr.Show(mdiClient());
}

void CVOSFrameWnd::CloseAllChildren()
{
    // A child that refuses to close stays active: stop there rather than ask it
    // again and again.
    HWND child = activeChild();
    while (child != nullptr) {
        SendMessageA(child, WM_CLOSE, 0, 0);
        HWND next = activeChild();
        if (next == child)
            break;
        child = next;
    }
}

bool CVOSFrameWnd::AskToSave()
{
    if (!m_snapins.IsModified())
        return true;
    const std::string text = String(IDS_SAVE_CHANGES);
    const int answer = AppMessageBox(m_hWnd, text.c_str(), m_app.Title().c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        m_snapins.SaveAll();
    return true;
}

void CVOSFrameWnd::OnClose()
{
    // A snap-in that closes the console from inside one of its requests still has
    // its code on the stack: the close waits for the top-level loop. So does a file
    // copy, which goes on with the storage and, after an import, reloads the
    // console's users and the snap-ins' group.
    if (m_snapins.IsInRequest() || CFileCopyDlg::IsAnyRunning()) {
        m_closeDeferred = true;
        return;
    }
    if (!AskToSave())
        return;
    if (!m_snapins.CanClose())
        return;
    SavePlacement();
    CloseAllChildren();
    m_snapins.UnloadAll();
    DestroyWindow(m_hWnd);
}

void CVOSFrameWnd::SavePlacement()
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(m_hWnd, &placement))
        m_app.WriteUserValue("MainPos2", &placement, sizeof placement);
    const DWORD position = static_cast<DWORD>(m_splitter.position());
    m_app.WriteUserValue("SplitPos", &position, sizeof position);
}

BOOL CVOSFrameWnd::OnQueryEndSession()
{
    // Windows asks even while a snap-in is inside a request (its own dialog up): it
    // cannot be asked anything else then, so the log-off waits until it is done. A
    // file copy would be cut off half way: the log-off waits for it too.
    if (m_snapins.IsInRequest() || CFileCopyDlg::IsAnyRunning())
        return FALSE;
    return AskToSave() ? TRUE : FALSE;
}

bool CVOSFrameWnd::preTranslateMessage(MSG* msg)
{
    if (msg->hwnd == m_hWnd && msg->message == kNetworkStatusMessage) {
        // Only the top-level loop calls the filters, so no modal loop is running.
        if (m_snapins.IsInRequest())
            m_networkWorkDeferred = true;
        else
            RunPendingNetworkStatusWork(m_app);
        return true;
    }
    if (m_accelerators && TranslateAcceleratorA(m_hWnd, m_accelerators, msg))
        return true;
    HWND client = mdiClient();
    if (client && TranslateMDISysAccel(client, msg))
        return true;
    HWND child = activeChild();
    if (child == nullptr)
        return false;
    return SendMessageA(child, ui::kForwardMsg, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

bool CVOSFrameWnd::onIdle()
{
    if (m_networkWorkDeferred) {
        m_networkWorkDeferred = false;
        PostMessageA(m_hWnd, kNetworkStatusMessage, 0, 0);
    }
    if (m_closeDeferred) {
        m_closeDeferred = false;
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    return false;
}

IFileObjects* CVOSFrameWnd::FileObjects()
{
    return m_app.FileObjects();
}

IPrivilegeObject* CVOSFrameWnd::PrivilegeObject()
{
    return m_app.Privileges();
}

IVOSHelper* CVOSFrameWnd::Helper()
{
    return &m_helper;
}

bool CVOSFrameWnd::AddSideBarBand(const char* name, HWND child, SnapinRecord* record)
{
    return m_sideBar.AddBand(name, child, reinterpret_cast<LPARAM>(record), false) != FALSE;
}

std::string CVOSFrameWnd::CurrentGroup()
{
    return m_app.CurrentGroup();
}

int CVOSFrameWnd::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return AppMessageBox(owner, text, caption, type);
}
