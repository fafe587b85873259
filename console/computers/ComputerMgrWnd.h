// The Computer Manager: an MDI child in which the administrator sees the client
// computers of the computer list with their system information, the remote
// operations pending for each, and the schedules during which their security is off.
// It stores nothing itself: it reads from and writes to the IComputerList that the
// file-objects server hands out.
//
// The window keeps the layout, the tabs and the routing of notifications and
// commands. Each view (CComputerView, COperationView, CScheduleView) owns its list,
// rows, read failure and refresh behind one face (CComputerMgrView), and
// CComputerMgrViews takes them by number and is the one door of every Refresh
// command; the rebar of toolbar bands is CComputerMgrBands, the status line
// CComputerMgrStatusLine, the hold on the computer list CComputerListBinding.
// Deleting computers (CComputerDeletion) and assigning operations
// (COperationAssignment) span views and are jobs of their own, run from the context
// menus and the drop-down (CComputerMgrMenus). The views and the jobs work within a
// ComputerMgrScope and never call into this class; a view asks the window only to
// work out its band's buttons again (ComputerMgrViewSite).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "console/app/ConsoleServices.h"
#include "console/computers/ComputerDeletion.h"
#include "console/computers/ComputerListBinding.h"
#include "console/computers/ComputerMgrBands.h"
#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrMenus.h"
#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrScope.h"
#include "console/computers/ComputerMgrSite.h"
#include "console/computers/ComputerMgrStatusLine.h"
#include "console/computers/ComputerMgrViewSite.h"
#include "console/computers/ComputerMgrViews.h"
#include "console/computers/OperationAssignment.h"
#include "handles/GdiHandles.h"
#include "ui/MdiChild.h"
#include "ui/TabCtrl.h"

class CComputerMgrWnd : public ui::MdiChild, public ComputerMgrIds, private ComputerMgrViewSite {
public:
    static constexpr const char* kClassName = "KRC_ComputerManager";
    static constexpr const char* kTitle = "Computer Manager";
    static constexpr DWORD kStyle = WS_VISIBLE | WS_MAXIMIZE | WS_OVERLAPPEDWINDOW;

    CComputerMgrWnd(ConsoleServices& console, ComputerMgrSite& site);
    ~CComputerMgrWnd() override;

    // What the frame needs: the window created in mdiClient, or the existing one
    // brought forward (maximised when the active child is not). The window, or nullptr.
    HWND Show(HWND mdiClient);

    // Asks the file-objects server for the computer list again; the status line says
    // when that failed.
    HRESULT BindComputerList();
    void ShowView(int view, bool selectTab);
    // Runs one toolbar command as if its button was pressed.
    void RunToolbarCommand(WORD command, HWND toolbar = nullptr);

    // The parts that do the work, reached directly by whoever drives them (the tests
    // do, as the user's clicks would).
    CComputerMgrViews& Views() { return m_views; }
    const CComputerMgrViews& Views() const { return m_views; }
    const CComputerMgrBands& Bands() const { return m_bar; }
    const ui::TabCtrl& Tabs() const { return m_tab; }
    const CComputerMgrStatusLine& StatusLine() const { return m_status; }
    const CComputerListBinding& Binding() const { return m_binding; }
    CComputerMgrMenus& Menus() { return m_menus; }
    CComputerDeletion& Deletion() { return m_deletion; }
    COperationAssignment& Assignment() { return m_assignment; }

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    bool onNotify(NMHDR* header, LRESULT& result) override;

private:
    void Activate();
    void onCreate();
    void onSize();
    void onDestroy();
    void onSettingChange(const char* text);
    void CreateTabControl();
    void UpdateBandButtons(int view) override;
    void UpdateBandButtonsLater(int view);
    void UpdateDueBandButtons();
    void UpdateStatusLine();
    bool onListNotify(NMHDR* header, LRESULT& result);
    bool HoldsCommandNotification(const NMHDR& header, LRESULT& result) const;

    ConsoleServices& m_console;
    ComputerMgrSite& m_site;
    ui::TabCtrl m_tab;
    CComputerMgrStatusLine m_status;
    CComputerListBinding m_binding;
    ComputerMgrRights m_rights;
    CComputerMgrBands m_bar;
    unsigned m_bandUpdatesDue = 0; // one bit per view
    int m_level = 0;               // modal windows up when the window was made (CommandHold.h)
    handles::Font m_headingFont;
    // The views and the jobs answer to the window as a window, never to this class
    // (a view's band buttons aside, asked for through ComputerMgrViewSite).
    ComputerMgrScope m_scope{*this, m_console, m_site, m_binding};
    CComputerMgrViews m_views{m_scope, *this};
    CComputerDeletion m_deletion{m_scope, m_rights, m_views.Computers(), m_views.Operations(), m_views.Schedules()};
    COperationAssignment m_assignment{m_scope};
    CComputerMgrMenus m_menus{m_scope, m_rights, m_views, m_deletion, m_assignment};
};
