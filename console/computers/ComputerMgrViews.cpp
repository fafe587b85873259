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

const ui::ListViewCtrl* CComputerMgrViews::List(int view) const
{
    switch (view) {
    case kComputersView:
        return &m_computers.List();
    case kOperationsView:
        return &m_operations.List();
    case kSchedulesView:
        return &m_schedules.List();
    default:
        return nullptr;
    }
}

bool CComputerMgrViews::IsList(HWND list) const
{
    return list == m_computers.List().handle() || list == m_operations.List().handle() ||
        list == m_schedules.List().handle();
}

int CComputerMgrViews::Visible() const
{
    const ui::ListViewCtrl* list = List(m_shown);
    return list != nullptr && list->isWindow() ? m_shown : static_cast<int>(kNoListView);
}

bool CComputerMgrViews::IsEmpty(int view) const
{
    const ui::ListViewCtrl* list = List(view);
    return list == nullptr || !list->isWindow() || list->itemCount() == 0;
}

HRESULT CComputerMgrViews::ReadFailure(int view) const
{
    switch (view) {
    case kComputersView:
        return m_computers.ReadFailure();
    case kOperationsView:
        return m_operations.ReadFailure();
    case kSchedulesView:
        return m_schedules.ReadFailure();
    default:
        return S_OK;
    }
}

void CComputerMgrViews::Refresh(int view)
{
    switch (view) {
    case kComputersView:
        m_computers.Refresh();
        break;
    case kOperationsView:
        m_operations.Refresh();
        break;
    case kSchedulesView:
        m_schedules.Refresh();
        break;
    default:
        break;
    }
}

void CComputerMgrViews::RefreshAll()
{
    m_computers.Refresh();
    m_operations.Refresh();
    m_schedules.Refresh();
}

void CComputerMgrViews::Show(int view)
{
    if (view < kComputersView || view > kNoListView)
        return;
    // Known before the refresh below, which has the status line say why it failed.
    m_shown = view;
    for (int other = kComputersView; other <= kSchedulesView; ++other)
        List(other)->show(other == view ? SW_SHOW : SW_HIDE);
    const ui::ListViewCtrl* shown = List(view);
    if (shown != nullptr && shown->itemCount() == 0)
        Refresh(view);
}

void CComputerMgrViews::Place(const RECT& lists) const
{
    m_computers.List().move(lists);
    m_operations.List().move(lists);
    m_schedules.List().move(lists);
}

void CComputerMgrViews::UpdateButtons(int view, const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const
{
    switch (view) {
    case kComputersView:
        m_computers.UpdateButtons(toolbar, rights);
        break;
    case kOperationsView:
        m_operations.UpdateButtons(toolbar);
        break;
    case kSchedulesView:
        m_schedules.UpdateButtons(toolbar);
        break;
    default:
        break;
    }
}
