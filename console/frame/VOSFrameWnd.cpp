#include "console/frame/VOSFrameWnd.h"

#include "console/app/CommandHold.h"
#include "console/app/UserPrompt.h"
#include "console/app/NetworkWatcher.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameClosing.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/FramePlacement.h"
#include "console/frame/FrameSnapinLoader.h"
#include "console/snapins/SnapinMgr.h"
#include "ui/ResourceModule.h"

CVOSFrameWnd::CVOSFrameWnd(CVOSApp& app, CSnapinMgr& snapins, CVOSHelper& helper)
    : m_app(app), m_snapins(snapins), m_helper(helper), m_menus(app, snapins), m_computerMgrSite(snapins),
      m_computerMgr(app, m_computerMgrSite)
{
}

CVOSFrameWnd::~CVOSFrameWnd()
{
    // The window goes before the images and bitmap it shows (members go after this body).
    if (isWindow())
        DestroyWindow(m_hWnd);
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
    // The splitter's first position is taken from the size the window was created at.
    const RECT client = clientRect();

    m_menus.Attach(GetMenu(m_hWnd), module);
    m_children.Create(*this, m_menus.PopupMenu(kWindowPopup));

    SetWindowTextA(m_hWnd, m_app.Title().c_str());
    if (HICON big = LoadIconA(module, MAKEINTRESOURCEA(IDI_APP)))
        SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    m_menus.CheckRestoreWindows(m_app.ReadUserNumber(kRestoreWindowsValue) != 0);

    m_created = true;

    m_hostData.mainFrame = m_hWnd;
    m_hostData.treeWindow = nullptr;
    m_hostData.mdiClient = mdiClient();
    m_hostData.statusBar = StatusBar();
    m_hostData.smallIcons = SmallIcons();
    FrameSnapinLoader(m_app, m_snapins, m_helper).Run(SideBar().handle());

    RestoreFramePlacement(m_app, m_hWnd);
    SplitterWindow().setPosition(KeptSplitterPosition(m_app, client.right - client.left), true);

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
    HWND statusBar = StatusBar();
    if (statusBar)
        SendMessageA(statusBar, WM_SIZE, 0, 0);
    RECT rect = clientRect();
    UpdateStatusPanes();
    if (statusBar) {
        RECT bar{};
        GetWindowRect(statusBar, &bar);
        rect.bottom -= bar.bottom - bar.top;
    }
    ui::Splitter& splitter = SplitterWindow();
    if (splitter.isWindow()) {
        splitter.move(rect, true);
        RECT right = splitter.paneRect(1);
        MapWindowPoints(splitter.handle(), m_hWnd, reinterpret_cast<POINT*>(&right), 2);
        if (HWND client = mdiClient())
            MoveWindow(client, right.left, right.top, right.right - right.left, right.bottom - right.top, FALSE);
    }
}

void CVOSFrameWnd::UpdateStatusPanes()
{
    m_children.StatusBar().ShowPanes(m_app.StorageText(), m_app.CurrentGroup());
}

void CVOSFrameWnd::BuildGroupMenu(HMENU menu)
{
    m_menus.FillGroups(menu, m_app.CurrentGroup());
}

void CVOSFrameWnd::OnInitMenuPopup(HMENU menu)
{
    if (menu == nullptr)
        return;
    if (menu == PopupMenu(kGroupPopup))
        BuildGroupMenu(menu);
    else if (menu == PopupMenu(kFilePopup))
        m_menus.RefreshFile(menu, activeChild());
    else if (menu == PopupMenu(kHelpPopup))
        m_menus.RefreshHelp(menu, SideBar().handle());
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
    switch (m_children.StatusBar().PaneAt(cursor)) {
    case FrameStatusBar::kGroupPane:
        if (HMENU groups = PopupMenu(kGroupPopup)) {
            BuildGroupMenu(groups);
            RECT client{};
            GetWindowRect(mdiClient(), &client);
            TrackPopupMenu(groups, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, client.right, client.bottom, 0, m_hWnd, nullptr);
        }
        break;
    case FrameStatusBar::kStoragePane:
        SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(ID_NETWORK_SETTINGS, 0), 0);
        break;
    default:
        break;
    }
}

bool CVOSFrameWnd::onCommand(WORD id, WORD code, HWND control)
{
    if (IsSnapinBandCommand(SideBar().handle(), control))
        return false;
    // A click queued before a job or a window of the frame's own took over, an
    // accelerator, another program's message: none of them may start a second
    // window, a second job or the close under the one that runs.
    if (IsHeld())
        return true;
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
    case ID_NETWORK_COMPUTER_MANAGER:
        ShowComputerManager();
        return true;
    default:
        break;
    }
    if (id >= ID_GROUP_FIRST && id <= kLastGroupCommand) {
        ChooseGroup(id);
        return true;
    }
    return OnMenuCommand(id, code);
}

bool CVOSFrameWnd::OnMenuCommand(WORD id, WORD)
{
    FrameCommandTargets targets(m_app);
    targets.frame = m_hWnd;
    targets.mdiClient = mdiClient();
    targets.sideBar = SideBar().handle();
    targets.windowPopup = PopupMenu(kWindowPopup);
    targets.snapins = &m_snapins;
    UseApplication(targets, m_app);
    return RunFrameCommand(targets, id);
}

void CVOSFrameWnd::ChooseGroup(UINT id)
{
    const std::optional<std::string> name = m_menus.GroupOfCommand(id);
    if (!name)
        return;
    if (!m_snapins.CanChangeGroup()) {
        const std::string text = AppText(IDS_CANNOT_CHANGE_GROUP);
        Prompt().Tell(m_hWnd, text.c_str(), m_app.Title().c_str(), MB_ICONEXCLAMATION);
        return;
    }
    if (!AskToSaveSnapins(m_snapins, m_hWnd, m_app.Title()))
        return;
    m_app.SetCurrentGroup(*name);
    m_snapins.SetGroup(name->c_str());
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

bool CVOSFrameWnd::IsHeld() const
{
    // Every modal window of the console stands above the frame, owned by it or not
    // (the network-status box has no owner), and its code is on the stack below
    // this message.
    return m_snapins.IsInRequest() || IsCommandHeld(0);
}

void CVOSFrameWnd::OnClose()
{
    // A snap-in that closes the console from inside one of its requests still has
    // its code on the stack: the close waits for the top-level loop. So does a long
    // job, which goes on with the storage (an import then reloads the console's users
    // and the snap-ins' group), and so does a window the frame opened modally.
    if (IsHeld()) {
        m_closeDeferred = true;
        return;
    }
    if (!AskToSaveSnapins(m_snapins, m_hWnd, m_app.Title()))
        return;
    if (!m_snapins.CanClose())
        return;
    KeepFramePlacement(m_app, m_hWnd, SplitterWindow().position());
    CloseAllChildren();
    m_snapins.UnloadAll();
    DestroyWindow(m_hWnd);
}

BOOL CVOSFrameWnd::OnQueryEndSession()
{
    // Windows asks even while a snap-in is inside a request (its own dialog up): it
    // cannot be asked anything else then, so the log-off waits until it is done. A
    // long job would be cut off half way, and a modal window would vanish with what
    // the user typed into it: the log-off waits for them too.
    if (IsHeld())
        return FALSE;
    return AskToSaveSnapins(m_snapins, m_hWnd, m_app.Title()) ? TRUE : FALSE;
}

bool CVOSFrameWnd::preTranslateMessage(MSG* msg)
{
    if (msg->hwnd == m_hWnd && msg->message == kNetworkStatusMessage) {
        // Only the top-level loop calls the filters, so no modal loop is running.
        if (m_snapins.IsInRequest())
            m_networkWorkDeferred = true;
        else
            m_app.RunPendingNetworkStatusWork();
        return true;
    }
    return translateFrameMessage(msg, m_accelerators);
}

bool CVOSFrameWnd::onIdle()
{
    if (m_networkWorkDeferred) {
        m_networkWorkDeferred = false;
        PostMessageA(m_hWnd, kNetworkStatusMessage, 0, 0);
    }
    // Still held (a window that disabled the frame outlives the loop's turn): asked
    // again on the next idle turn rather than spun through the queue.
    if (m_closeDeferred && !IsHeld()) {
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
    return SideBar().AddBand(name, child, reinterpret_cast<LPARAM>(record), false) != FALSE;
}

std::string CVOSFrameWnd::CurrentGroup()
{
    return m_app.CurrentGroup();
}
