// The Computer Manager: an MDI child in which the administrator sees the client
// computers of the computer list with their system information, the remote
// operations pending for each, and the schedules during which their security is off.
// It stores nothing itself: it reads from and writes to the IComputerList that the
// file-objects server hands out.
//
// The window keeps the layout, the tabs and the routing of notifications and
// commands. Each view (CComputerView, COperationView, CScheduleView) owns its list,
// rows, read failure and refresh, and CComputerMgrViews takes them by number; the
// rebar of toolbar bands is CComputerMgrBands, the status line
// CComputerMgrStatusLine, the hold on the computer list CComputerListBinding.
// Deleting computers (CComputerDeletion) and assigning operations
// (COperationAssignment) span views and are jobs of their own, run from the context
// menus and the drop-down (CComputerMgrMenus); they work within a ComputerMgrJobScope
// and never call into this class.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "console/app/ConsoleServices.h"
#include "console/computers/ComputerDeletion.h"
#include "console/computers/ComputerListBinding.h"
#include "console/computers/ComputerMgrBands.h"
#include "console/computers/ComputerMgrHost.h"
#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrJobScope.h"
#include "console/computers/ComputerMgrMenus.h"
#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrSite.h"
#include "console/computers/ComputerMgrStatusLine.h"
#include "console/computers/ComputerMgrViews.h"
#include "console/computers/OperationAssignment.h"
#include "handles/GdiHandles.h"
#include "ui/ListViewCtrl.h"
#include "ui/MdiChild.h"
#include "ui/ReBarCtrl.h"
#include "ui/TabCtrl.h"

class CComputerMgrWnd : public ui::MdiChild, public ComputerMgrIds, private ComputerMgrHost {
public:
    static constexpr const char* kClassName = "KRC_ComputerManager";
    static constexpr const char* kTitle = "Computer Manager";
    static constexpr DWORD kStyle = WS_VISIBLE | WS_MAXIMIZE | WS_OVERLAPPEDWINDOW;

    CComputerMgrWnd(ConsoleServices& console, ComputerMgrSite& site);
    ~CComputerMgrWnd() override;

    // Creates the window in mdiClient, or brings the existing one forward (maximised
    // when the active child is not). The window, or nullptr.
    HWND Show(HWND mdiClient);
    // Sends WM_MDIACTIVATE for this window to the MDI client.
    void Activate();

    HRESULT BindComputerList();
    bool IsBound() const { return m_binding.List() != nullptr; }
    void ShowView(int view, bool selectTab);
    void RefreshComputers() { m_views.Computers().Refresh(); }
    void RefreshOperations() { m_views.Operations().Refresh(); }
    void RefreshSchedules() { m_views.Schedules().Refresh(); }

    // Runs one toolbar command as if its button was pressed.
    void RunToolbarCommand(WORD command, HWND toolbar = nullptr);

    // The commands behind the menus, on the selection of the given view.
    void DeleteSelectedComputers(const ui::ListViewCtrl& view) { m_deletion.Run(view); }
    void AssignOperation(const ui::ListViewCtrl& view, UINT command) { m_assignment.Run(view, command); }
    void DeleteSelectedOperations() { m_views.Operations().DeleteSelectedOperations(); }
    void CreateSchedule() { m_views.Schedules().CreateSchedule(); }
    void ModifySchedule() { m_views.Schedules().ModifySchedule(); }
    void DeleteSelectedSchedules() { m_views.Schedules().DeleteSelectedSchedules(); }
    // The "Assign Operation" sub-menus: one per application, in name order.
    HMENU BuildAssignOperationMenu() const { return m_assignment.BuildMenu(); }
    // The context menus' contents (for the right-click handlers and for tests).
    HMENU BuildComputersMenu() const { return m_menus.BuildComputersMenu(); }
    HMENU BuildOperationsMenu(const ui::ListViewCtrl& clicked) const { return m_menus.BuildOperationsMenu(clicked); }
    HMENU BuildScheduleMenu() const { return m_views.Schedules().BuildMenu(); }
    // What a context-menu command does on the view that was right-clicked.
    void RunOperationsMenuCommand(const ui::ListViewCtrl& clicked, UINT command)
    {
        m_menus.RunOperationsMenuCommand(clicked, command);
    }
    void RunScheduleMenuCommand(UINT command) { m_views.Schedules().RunMenuCommand(command); }
    // The "Assign Operation" drop-down's command.
    void RunDropDownCommand(UINT command) { m_menus.RunDropDownCommand(command); }

    // For the frame and for tests.
    const ui::ListViewCtrl& ComputersList() const { return m_views.Computers().List(); }
    const ui::ListViewCtrl& OperationsList() const { return m_views.Operations().List(); }
    const ui::ListViewCtrl& SchedulesList() const { return m_views.Schedules().List(); }
    const ui::TabCtrl& Tabs() const { return m_tab; }
    const ui::ReBarCtrl& ReBar() const { return m_bar.ReBar(); }
    HWND Toolbar(int view) const { return m_bar.Toolbar(view); }
    HWND StatusLine() const { return m_status.handle(); }
    // Why the last refresh of a view stopped short (S_OK when it read everything).
    HRESULT ReadFailure(int view) const { return m_views.ReadFailure(view); }
    int VisibleView() const { return m_views.Visible(); }
    const std::vector<SchemaItem>& SchemaItems() const { return m_binding.SchemaItems(); }
    bool CanDeleteComputers() const { return m_rights.deleteComputers; }
    bool CanManageOperations() const { return m_rights.manageOperations; }
    bool CanManageSchedules() const { return m_rights.manageSchedules; }
    int SortColumn() const { return m_views.Computers().SortColumn(); }
    bool SortDescending() const { return m_views.Computers().SortDescending(); }
    void SortComputers(int column) { m_views.Computers().Sort(column); }

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    bool onNotify(NMHDR* header, LRESULT& result) override;

private:
    void OnCreate();
    void OnSize();
    void OnDestroy();
    void OnSettingChange(const char* text);
    void CreateTabControl();
    void UpdateBandButtons(int view) override;
    void UpdateBandButtonsLater(int view);
    void UpdateDueBandButtons();
    void UpdateStatusLine() override;
    void BindAgainIfUnbound() override;
    bool OnListNotify(NMHDR* header, LRESULT& result);

    // What the views ask of the window.
    HWND Window() const override { return m_hWnd; }
    ConsoleServices& Console() const override { return m_console; }
    ComputerMgrSite& Site() const override { return m_site; }
    IComputerList* BoundList() const override { return m_binding.List(); }
    unsigned Binding() const override { return m_binding.Count(); }
    bool StillBound(unsigned binding) const override { return m_scope.StillBound(binding); }

    ConsoleServices& m_console;
    ComputerMgrSite& m_site;
    ui::TabCtrl m_tab;
    CComputerMgrStatusLine m_status;
    CComputerListBinding m_binding;
    ComputerMgrRights m_rights;
    CComputerMgrBands m_bar;
    unsigned m_bandUpdatesDue = 0; // one bit per view
    handles::Font m_headingFont;
    CComputerMgrViews m_views{*this};
    // The jobs answer to the window as a window, never to this class.
    ComputerMgrJobScope m_scope{*this, m_console, m_site, m_binding};
    CComputerDeletion m_deletion{m_scope, m_rights, m_views.Computers(), m_views.Operations(), m_views.Schedules()};
    COperationAssignment m_assignment{m_scope};
    CComputerMgrMenus m_menus{m_scope, m_rights, m_views.Computers(), m_views.Operations(), m_deletion, m_assignment};
};
