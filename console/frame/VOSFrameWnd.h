// The console's one top-level window, class "Dunmarrow": an MDI frame with the side
// bar and the MDI client side by side in a splitter and a three-pane status bar
// underneath. Its creation loads and initialises the snap-ins while the splash shows
// progress; it keeps the menus current, remembers its placement and splitter
// position per user, and runs the close sequence in which the snap-ins may save or
// veto. It is also the snap-in host's site (the console's objects and windows).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "console/computers/ComputerMgrWnd.h"
#include "console/frame/ComputerMgrHost.h"
#include "console/frame/KRCBarImpl.h"
#include "console/snapins/SnapinHostSite.h"
#include "console/snapins/VOSHelper.h"
#include "handles/GdiHandles.h"
#include "outside/language/ResourceIds.h"
#include "ui/MdiFrame.h"
#include "ui/MessageLoop.h"
#include "ui/Splitter.h"

class CVOSApp;
class CSnapinMgr;
class StartupSteps;

class CVOSFrameWnd : public ui::MdiFrame, public ui::MessageFilter, public ui::IdleHandler, public SnapinHostSite {
public:
    static constexpr const char* kClassName = "Dunmarrow";
    static constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    static constexpr UINT kStatusBarId = 0xE801;
    static constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP;
    static constexpr DWORD kSideBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_BORDER;
    static constexpr UINT kMenuId = IDR_MAINFRAME;

    // Popups of the menu bar, by position.
    enum Popup { kFilePopup = 0, kGroupPopup, kNetworkPopup, kWindowPopup, kHelpPopup, kPopupCount };
    // The Group popup's fixed items come before the group list: three in the language
    // module's menu, a single placeholder in the program's own English copy. The
    // count is taken from the menu when the frame is created.
    static constexpr int kGroupFixedItems = 3;
    static constexpr UINT kFirstGroupCommand = ID_GROUP_FIRST;
    static constexpr UINT kLastGroupCommand = ID_GROUP_FIRST + 1000;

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
    CKRCBarImpl& SideBar() { return m_sideBar; }
    ui::Splitter& SplitterWindow() { return m_splitter; }
    HWND StatusBar() const { return m_statusBar; }
    HMENU PopupMenu(Popup popup) const { return m_popups[popup]; }
    HIMAGELIST SmallIcons() const { return m_images.get(); }
    bool IsCreated() const { return m_created; }

    // ui::MessageFilter, ui::IdleHandler.
    bool preTranslateMessage(MSG* msg) override;
    bool onIdle() override;

    // SnapinHostSite.
    IFileObjects* FileObjects() override;
    IPrivilegeObject* PrivilegeObject() override;
    IVOSHelper* Helper() override;
    HWND MainFrame() override { return m_hWnd; }
    HWND SideBarWindow() override { return m_sideBar.handle(); }
    bool AddSideBarBand(const char* name, HWND child, SnapinRecord* record) override;
    std::string CurrentGroup() override;
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;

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
    void OnClose();
    BOOL OnQueryEndSession();
    void OnDestroy();
    void OnInitMenuPopup(HMENU menu);
    void OnStatusBarClick();
    void RefreshFileMenu(HMENU menu);
    void RefreshHelpMenu(HMENU menu);
    void ChooseGroup(UINT id);
    // The save question of close and log-off; false when the user cancelled.
    bool AskToSave();
    void RestorePlacement();
    void RestoreSplitter(int clientWidth);
    void SavePlacement();
    void SetSplashText(int id);
    std::string String(int id) const;

    CVOSApp& m_app;
    CSnapinMgr& m_snapins;
    CVOSHelper& m_helper;
    CKRCBarImpl m_sideBar;
    ui::Splitter m_splitter{true};
    handles::ImageList m_images;
    handles::Bitmap m_shield;
    HWND m_statusBar = nullptr;
    HACCEL m_accelerators = nullptr;
    HMENU m_popups[kPopupCount] = {};
    int m_groupFixedItems = kGroupFixedItems;
    bool m_created = false;
    bool m_inLoop = false;
    // Work that had to wait for the top-level loop.
    bool m_networkWorkDeferred = false;
    bool m_closeDeferred = false;
    SnapinHostData m_hostData;
    CComputerMgrHost m_computerMgrHost;
    CComputerMgrWnd m_computerMgr;
};

// The program's own snap-in host, helper and main frame (over theApp).
CSnapinMgr& TheSnapinMgr();
CVOSHelper& TheVOSHelper();
CVOSFrameWnd& TheMainFrame();
// The program's start-up steps over them, handed to theApp before it runs.
StartupSteps& TheStartupSteps();
