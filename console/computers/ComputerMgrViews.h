// The Computer Manager's three views taken by number (ComputerMgrIds::View), as the
// tabs, the toolbar bands and the status line speak of them, each through the one
// face every view shows (CComputerMgrView): which one shows, its list, its read
// failure, its band's buttons, and the one door of every Refresh command.
#pragma once

#include <windows.h>

#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrScope.h"
#include "console/computers/ComputerMgrView.h"
#include "console/computers/ComputerMgrViewSite.h"
#include "console/computers/ComputerView.h"
#include "console/computers/OperationView.h"
#include "console/computers/ScheduleView.h"
#include "ui/ListViewCtrl.h"
#include "ui/ToolBarCtrl.h"

class CComputerMgrViews : public ComputerMgrIds {
public:
    CComputerMgrViews(const ComputerMgrScope& scope, ComputerMgrViewSite& site)
        : m_scope(scope), m_computers(scope, site), m_operations(scope, site), m_schedules(scope, site)
    {
    }
    // The views are taken by number through pointers into this object.
    CComputerMgrViews(const CComputerMgrViews&) = delete;
    CComputerMgrViews& operator=(const CComputerMgrViews&) = delete;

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

    // The view of that number, or nullptr for kNoListView (or any other number).
    CComputerMgrView* View(int view);
    const CComputerMgrView* View(int view) const;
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
    // Every Refresh command, however it came (a band's button, a context menu, the
    // drop-down), and the refresh that follows a menu's command: without its computer
    // list the window tells the user to refresh once the storage is back, so the list
    // is asked for again first.
    void Refresh(int view);
    // Every view again, right after the window bound its list anew: asking again for
    // a list that was just refused would only wait on the storage once more.
    void RefreshAll();
    // Shows the view's list alone (none for kNoListView), refreshed when it is empty.
    // A turn of the tabs is no Refresh command: it reads what is bound and leaves an
    // absent storage to the Refresh the status line asks for.
    void Show(int view);
    // Lays every list over lists.
    void Place(const RECT& lists) const;
    void UpdateButtons(int view, const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const;

private:
    const ComputerMgrScope& m_scope;
    CComputerView m_computers;
    COperationView m_operations;
    CScheduleView m_schedules;
    // By view number.
    CComputerMgrView* const m_byNumber[kNoListView]{&m_computers, &m_operations, &m_schedules};
    int m_shown = kNoListView;
};
