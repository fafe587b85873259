/*
 * Shows status lines in a one-column list view and shows or hides the splitter's lower pane around
 * it.
 */
#include "console/groups/GroupMgrStatusPane.h"

#include "console/groups/GroupMgrKinds.h"
#include "ui/RedrawHeld.h"

int CGroupMgrStatusPane::ColumnWidth() const
{
    const RECT list = m_list.clientRect();
    // The column leaves room for a vertical scroll bar, so the list does not scroll sideways.
    return list.right - GetSystemMetrics(SM_CXVSCROLL);
}

void CGroupMgrStatusPane::InsertColumn() const
{
    m_list.insertColumn(0, kStatusColumnText, ColumnWidth());
}

void CGroupMgrStatusPane::FitColumn() const
{
    m_list.send(LVM_SETCOLUMNWIDTH, 0, ColumnWidth());
}

bool CGroupMgrStatusPane::IsShown() const
{
    // The pane counts as shown only while the splitter shows both panes; 0 lets the splitter show
    // one pane alone.
    return m_splitter.singlePane() == ui::Splitter::kBothPanes;
}

void CGroupMgrStatusPane::Show(bool show)
{
    m_splitter.setSinglePane(show ? ui::Splitter::kBothPanes : 0);
}

bool CGroupMgrStatusPane::Toggle()
{
    const bool show = !IsShown();
    Show(show);
    return show;
}

void CGroupMgrStatusPane::Clear()
{
    m_list.deleteAllItems();
    Show(false);
}

void CGroupMgrStatusPane::Append(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    {
        // Redraw stays held until this block ends, so the list draws once after every line is in.
        const ui::RedrawHeld held(m_list.handle());
        for (const auto& line : lines)
            m_list.insertItem(m_list.itemCount(), line.c_str());
    }
    if (!IsShown())
        Show(true);
}
