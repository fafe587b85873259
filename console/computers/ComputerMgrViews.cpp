/*
 * Maps the view numbers onto the three views through m_byNumber, so that the tabs, bands and
 * status line reach each view by index. Create must run before Show, Place or IsList, which touch
 * each view's list. OnDestroy resets the shown number, so Visible answers kNoListView afterwards.
 * Only Refresh binds the computer list first; Show and RefreshAll read whatever is bound.
 */
#include "console/computers/ComputerMgrViews.h"

void CComputerMgrViews::Create(HWND parent, HFONT headingFont, const ComputerMgrRights& rights)
{
    m_operations.Create(parent, headingFont, rights.manageOperations);
    m_computers.Create(parent);
    m_schedules.Create(parent, headingFont, rights.manageSchedules);
}

void CComputerMgrViews::OnDestroy()
{
    m_shown = kNoListView;
    m_computers.OnDestroy();
    m_operations.OnDestroy();
    m_schedules.OnDestroy();
}

CComputerMgrView* CComputerMgrViews::View(int view)
{
    // Numbers from kComputersView up to, but not including, kNoListView index m_byNumber;
    // kNoListView, negatives and larger numbers give nullptr.
    return view >= kComputersView && view < kNoListView ? m_byNumber[view] : nullptr;
}

const CComputerMgrView* CComputerMgrViews::View(int view) const
{
    return view >= kComputersView && view < kNoListView ? m_byNumber[view] : nullptr;
}

const ui::ListViewCtrl* CComputerMgrViews::List(int view) const
{
    const CComputerMgrView* of = View(view);
    return of != nullptr ? &of->List() : nullptr;
}

bool CComputerMgrViews::IsList(HWND list) const
{
    for (const CComputerMgrView* view : m_byNumber) {
        if (view->List().handle() == list)
            return true;
    }
    return false;
}

int CComputerMgrViews::Visible() const
{
    const ui::ListViewCtrl* list = List(m_shown);
    // A shown number whose list is not a window (before Create, after a detach) counts as no view,
    // so the status line gets S_OK and empty for it.
    return list != nullptr && list->isWindow() ? m_shown : static_cast<int>(kNoListView);
}

bool CComputerMgrViews::IsEmpty(int view) const
{
    const ui::ListViewCtrl* list = List(view);
    return list == nullptr || !list->isWindow() || list->itemCount() == 0;
}

HRESULT CComputerMgrViews::ReadFailure(int view) const
{
    const CComputerMgrView* of = View(view);
    return of != nullptr ? of->ReadFailure() : S_OK;
}

void CComputerMgrViews::Refresh(int view)
{
    m_scope.BindIfUnbound();
    if (CComputerMgrView* refreshed = View(view))
        refreshed->Refresh();
}

void CComputerMgrViews::RefreshAll()
{
    for (CComputerMgrView* view : m_byNumber)
        view->Refresh();
}

void CComputerMgrViews::Show(int view)
{
    // kNoListView passes this check: the loop then hides every list and nothing is refreshed.
    if (view < kComputersView || view > kNoListView)
        return;
    // Known before the refresh below, which has the status line say why it failed.
    m_shown = view;
    for (int other = kComputersView; other < kNoListView; ++other)
        m_byNumber[other]->List().show(other == view ? SW_SHOW : SW_HIDE);
    CComputerMgrView* shown = View(view);
    // Only an empty list is read, so turning back to a tab keeps its rows without reading the
    // store again.
    if (shown != nullptr && shown->List().itemCount() == 0)
        shown->Refresh();
}

void CComputerMgrViews::Place(const RECT& lists) const
{
    for (const CComputerMgrView* view : m_byNumber)
        view->List().move(lists);
}

void CComputerMgrViews::UpdateButtons(int view, const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const
{
    if (const CComputerMgrView* of = View(view))
        of->UpdateButtons(toolbar, rights);
}
