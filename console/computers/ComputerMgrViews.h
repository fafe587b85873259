// The Computer Manager's three views taken by number (ComputerMgrIds::View), as the
// tabs, the toolbar bands and the status line speak of them: which one shows, its
// list, its read failure, its refresh and its band's buttons.
#pragma once

#include <windows.h>

#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrScope.h"
#include "console/computers/ComputerMgrViewSite.h"
#include "console/computers/ComputerView.h"
#include "console/computers/OperationView.h"
#include "console/computers/ScheduleView.h"
#include "ui/ListViewCtrl.h"
#include "ui/ToolBarCtrl.h"

class CComputerMgrViews : public ComputerMgrIds {
public:
    CComputerMgrViews(const ComputerMgrScope& scope, ComputerMgrViewSite& site)
        : m_computers(scope, site), m_operations(scope, site), m_schedules(scope, site)
    {
    }

    // The lists in parent, the computer view's shown; the grouped rows' headings drawn
    // in headingFont.
    void Create(HWND parent, HFONT headingFont, const ComputerMgrRights& rights);
    void OnDestroy();

    CComputerView& Computers() { return m_computers; }
    COperationView& Operations() { return m_operations; }
    CScheduleView& Schedules() { return m_schedules; }
    const CComputerView& Computers() const { return m_computers; }
    const COperationView& Operations() const { return m_operations; }
    const CScheduleView& Schedules() const { return m_schedules; }

    // The view's list, or nullptr for kNoListView.
    const ui::ListViewCtrl* List(int view) const;
    // True when list is one of the views' lists.
    bool IsList(HWND list) const;
    // The view whose list shows, or kNoListView. Kept rather than asked of the
    // lists: while the window is being created it is not visible yet, nor are they.
    int Visible() const;
    // True when the view's list holds no row.
    bool IsEmpty(int view) const;
    // Why the view's last refresh stopped short (S_OK when it read everything).
    HRESULT ReadFailure(int view) const;
    void Refresh(int view);
    void RefreshAll();
    // Shows the view's list alone (none for kNoListView), refreshed when it is empty.
    void Show(int view);
    // Lays every list over lists.
    void Place(const RECT& lists) const;
    void UpdateButtons(int view, const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const;

private:
    CComputerView m_computers;
    COperationView m_operations;
    CScheduleView m_schedules;
    int m_shown = kNoListView;
};
