// The console's one top-level window, class "Dunmarrow": an MDI frame with the side
// bar and the MDI client side by side in a splitter and a three-pane status bar
// underneath (FrameChildren). Its creation loads and initialises the snap-ins while
// the splash shows progress (FrameSnapinLoader); it keeps the menus current
// (FrameMenuBar), remembers its placement and splitter position per user
// (FramePlacement), opens the Computer Manager, and runs the close sequence in which
// the snap-ins may save or veto. It is also the snap-in host's site (the console's
// objects and windows). The window itself lays out and routes.
#pragma once

#include <windows.h>

#include <string>

#include "console/computers/ComputerMgrWnd.h"
#include "console/frame/FrameChildren.h"
#include "console/frame/FrameComputerMgrSite.h"
#include "console/frame/FrameMenuBar.h"
#include "console/frame/MainFrameIds.h"
#include "console/snapins/SnapinHostSite.h"
#include "console/snapins/VOSHelper.h"
#include "outside/language/ResourceIds.h"
#include "ui/MdiFrame.h"
#include "ui/MessageLoop.h"

class CVOSApp;
class CSnapinMgr;

class CVOSFrameWnd : public ui::MdiFrame,
                     public ui::MessageFilter,
                     public ui::IdleHandler,
                     public SnapinHostSite,
                     public MainFrameIds {
public:
    static constexpr const char* kClassName = "Dunmarrow";
    static constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    static constexpr UINT kMenuId = IDR_MAINFRAME;

    CVOSFrameWnd(CVOSApp& app, CSnapinMgr& snapins, CVOSHelper& helper);
    ~CVOSFrameWnd() override;

    // Registers the class and creates the window (menu 104 and the first caption from
    // the resource module). The window handle, or nullptr.
    HWND CreateFrame();

    // Recomputes the server and group panes of the status bar.
    void UpdateStatusPanes();
    // Refills a Group popup after its fixed items with the storage's groups.
    void BuildGroupMenu(HMENU menu);
    // Closes the MDI children one after the other (Window > Close All).
    void CloseAllChildren();
    // Opens the Computer Manager, or brings the open one forward.
    void ShowComputerManager();
    CComputerMgrWnd& ComputerManager() { return m_computerMgr; }

    SnapinHostData& HostData() { return m_hostData; }
    CKRCBarImpl& SideBar() { return m_children.SideBar(); }
    ui::Splitter& SplitterWindow() { return m_children.SplitterWindow(); }
    HWND StatusBar() const { return m_children.StatusBar().handle(); }
    HMENU PopupMenu(Popup popup) const { return m_menus.PopupMenu(popup); }
    HIMAGELIST SmallIcons() const { return m_children.SmallIcons(); }
    bool IsCreated() const { return m_created; }

    // ui::MessageFilter, ui::IdleHandler.
    bool preTranslateMessage(MSG* msg) override;
    bool onIdle() override;

    // SnapinHostSite.
    IFileObjects* FileObjects() override;
    IPrivilegeObject* PrivilegeObject() override;
    IVOSHelper* Helper() override;
    HWND MainFrame() override { return m_hWnd; }
    HWND SideBarWindow() override { return SideBar().handle(); }
    bool AddSideBarBand(const char* name, HWND child, SnapinRecord* record) override;
    std::string CurrentGroup() override;

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    bool onNotify(NMHDR* header, LRESULT& result) override;

    // Commands of the menu bar not served by the frame itself (RunFrameCommand);
    // false leaves them to default handling.
    virtual bool OnMenuCommand(WORD id, WORD code);

private:
    void OnCreate();
    void OnSize(WPARAM type);
    // A long job runs, a snap-in is inside a request, or a modal window holds the
    // frame: the frame neither closes nor runs a command now.
    bool IsHeld() const;
    void OnClose();
    BOOL OnQueryEndSession();
    void OnDestroy();
    void OnInitMenuPopup(HMENU menu);
    void OnStatusBarClick();
    void ChooseGroup(UINT id);

    CVOSApp& m_app;
    CSnapinMgr& m_snapins;
    CVOSHelper& m_helper;
    FrameChildren m_children;
    FrameMenuBar m_menus;
    HACCEL m_accelerators = nullptr;
    bool m_created = false;
    bool m_inLoop = false;
    // Work that had to wait for the top-level loop.
    bool m_networkWorkDeferred = false;
    bool m_closeDeferred = false;
    SnapinHostData m_hostData;
    FrameComputerMgrSite m_computerMgrSite;
    CComputerMgrWnd m_computerMgr;
};
