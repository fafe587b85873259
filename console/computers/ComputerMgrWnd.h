// The Computer Manager: an MDI child in which the administrator sees the client
// computers of the computer list with their system information, the remote
// operations pending for each, and the schedules during which their security is off.
// It stores nothing itself: it reads from and writes to the IComputerList that the
// file-objects server hands out.
//
// The window keeps the layout, the tabs, the binding, the status line and the routing
// of notifications and commands; each view (CComputerView, COperationView,
// CScheduleView) owns its list, rows, read failure and refresh, and the rebar of
// toolbar bands is CComputerMgrBands. Assigning operations (ComputerMgrOperations.cpp)
// and deleting computers (ComputerMgrComputers.cpp) span views and stay here.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "complist/ComputerList.h"
#include "console/computers/ComputerMgrBands.h"
#include "console/computers/ComputerMgrHost.h"
#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrSite.h"
#include "console/computers/ComputerView.h"
#include "handles/GdiHandles.h"
#include "console/computers/ManagerRows.h"
#include "console/computers/OperationView.h"
#include "console/computers/ReportListFill.h"
#include "console/computers/ScheduleView.h"
#include "ui/ListViewCtrl.h"
#include "ui/MdiChild.h"
#include "ui/ReBarCtrl.h"
#include "ui/TabCtrl.h"
#include "ui/ToolBarCtrl.h"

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
    bool IsBound() const { return m_list != nullptr; }
    void ShowView(int view, bool selectTab);
    void RefreshComputers() { m_computers.Refresh(); }
    void RefreshOperations() { m_operations.Refresh(); }
    void RefreshSchedules() { m_schedules.Refresh(); }

    // Runs one toolbar command as if its button was pressed.
    void RunToolbarCommand(WORD command, HWND toolbar = nullptr);

    // The commands behind the menus, on the selection of the given view.
    void DeleteSelectedComputers(const ui::ListViewCtrl& view);
    void AssignOperation(const ui::ListViewCtrl& view, UINT command);
    void DeleteSelectedOperations() { m_operations.DeleteSelectedOperations(); }
    void CreateSchedule() { m_schedules.CreateSchedule(); }
    void ModifySchedule() { m_schedules.ModifySchedule(); }
    void DeleteSelectedSchedules() { m_schedules.DeleteSelectedSchedules(); }
    // The "Assign Operation" sub-menus: one per application, in name order.
    HMENU BuildAssignOperationMenu() const;
    // The context menus' contents (for the right-click handlers and for tests).
    HMENU BuildComputersMenu() const;
    HMENU BuildOperationsMenu(const ui::ListViewCtrl& clicked) const;
    HMENU BuildScheduleMenu() const { return m_schedules.BuildMenu(); }
    // What a context-menu command does on the view that was right-clicked.
    void RunOperationsMenuCommand(const ui::ListViewCtrl& clicked, UINT command);
    void RunScheduleMenuCommand(UINT command) { m_schedules.RunMenuCommand(command); }
    // The "Assign Operation" drop-down's command.
    void RunDropDownCommand(UINT command);

    // For the frame and for tests.
    const ui::ListViewCtrl& ComputersList() const { return m_computers.List(); }
    const ui::ListViewCtrl& OperationsList() const { return m_operations.List(); }
    const ui::ListViewCtrl& SchedulesList() const { return m_schedules.List(); }
    const ui::TabCtrl& Tabs() const { return m_tab; }
    const ui::ReBarCtrl& ReBar() const { return m_bar.ReBar(); }
    HWND Toolbar(int view) const { return m_bar.Toolbar(view); }
    HWND StatusLine() const { return m_status; }
    // Why the last refresh of a view stopped short (S_OK when it read everything).
    HRESULT ReadFailure(int view) const;
    int VisibleView() const;
    const std::vector<SchemaItem>& SchemaItems() const { return m_schemaItems; }
    bool CanDeleteComputers() const { return m_canDeleteComputers; }
    bool CanManageOperations() const { return m_canManageOperations; }
    bool CanManageSchedules() const { return m_canManageSchedules; }
    int SortColumn() const { return m_computers.SortColumn(); }
    bool SortDescending() const { return m_computers.SortDescending(); }
    void SortComputers(int column) { m_computers.Sort(column); }

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    bool onNotify(NMHDR* header, LRESULT& result) override;

private:
    void OnCreate();
    void OnSize();
    void OnDestroy();
    void OnSettingChange(const char* text);
    void CheckPrivileges();
    void CreateTabControl();
    void CreateToolbarBands();
    void UpdateBandButtons(int view) override;
    void UpdateBandButtonsLater(int view);
    void UpdateDueBandButtons();
    // Shows why the computer list could not be bound, or else why the shown view's
    // last refresh stopped short; hidden when neither happened.
    void UpdateStatusLine() override;
    void BindAgainIfUnbound() override;
    const ui::ListViewCtrl* ListOfView(int view) const;
    void RefreshView(int view);

    // Computer view.
    void OnComputersRClick();
    // Operations view.
    void OnOperationsRClick(const ui::ListViewCtrl& clicked);
    void OnToolbarDropDown(NMTOOLBARA* info);
    bool AskOperationInput(const SchemaItem& item, unsigned binding, std::string& description, std::vector<BYTE>& data);
    void ReportUnstoredOperation(const std::string& description, size_t stored, size_t computers, HRESULT failure);
    const SchemaItem* FindSchemaItem(long schemaId) const;
    // What the views ask of the window.
    HWND Window() const override { return m_hWnd; }
    ConsoleServices& Console() const override { return m_console; }
    ComputerMgrSite& Site() const override { return m_site; }
    IComputerList* BoundList() const override { return m_list; }
    unsigned Binding() const override { return m_bindCount; }
    bool StillBound(unsigned binding) const override;

    ConsoleServices& m_console;
    ComputerMgrSite& m_site;
    ui::TabCtrl m_tab;
    HWND m_status = nullptr;
    IComputerList* m_list = nullptr;
    unsigned m_bindCount = 0;
    HRESULT m_bindResult = S_OK;
    std::vector<SchemaItem> m_schemaItems;
    bool m_canDeleteComputers = false;
    bool m_canManageOperations = false;
    bool m_canManageSchedules = false;
    CComputerMgrBands m_bar;
    unsigned m_bandUpdatesDue = 0; // one bit per view
    handles::Font m_headingFont;
    CComputerView m_computers{*this};
    COperationView m_operations{*this};
    CScheduleView m_schedules{*this};
};
