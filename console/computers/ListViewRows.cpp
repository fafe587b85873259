#include "console/computers/ListViewRows.h"

#include <commctrl.h>

#include "ui/RedrawHeld.h"

namespace {

constexpr int kColumnPadding = 15;
// A column fitted to its contents is never wider than this part of the screen; its
// heading may still widen it.
constexpr int kScreenShareOfFittedColumn = 2;

int HeadingTextWidth(const ui::ListViewCtrl& list, int column)
{
    std::string heading;
    return list.columnHeading(column, heading) ? list.stringWidth(heading.c_str()) : 0;
}

int MostFittedColumnWidth()
{
    return GetSystemMetrics(SM_CXSCREEN) / kScreenShareOfFittedColumn;
}

// The widest a column may be fitted: a share of the screen, or what the other
// columns leave of the list's width (the last column fills the list), or its
// heading, whichever is widest. One long value from one computer would otherwise
// make the whole list scroll sideways.
int FittedWidthLimit(const ui::ListViewCtrl& list, int column, int headingText)
{
    int limit = MostFittedColumnWidth();
    const RECT client = list.clientRect();
    int rest = client.right - client.left;
    const int columns = list.columnCount();
    for (int other = 0; other < columns; ++other) {
        if (other != column)
            rest -= list.columnWidth(other);
    }
    if (rest > limit)
        limit = rest;
    return headingText > limit ? headingText : limit;
}

constexpr DWORD kListStyle = WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS;
constexpr DWORD kListExStyle = LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;

} // namespace

HWND CreateReportList(HWND parent, UINT id, bool visible)
{
    ui::ListViewCtrl list;
    list.create(parent, RECT{}, kListStyle | (visible ? WS_VISIBLE : 0u), WS_EX_CLIENTEDGE, id);
    list.setExtendedStyle(kListExStyle);
    // The header measures its headings in this font when columns are fitted.
    list.setFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false);
    return list;
}

void InsertListColumn(const ui::ListViewCtrl& list, int index, const char* heading)
{
    const int width = list.stringWidth(heading);
    list.insertColumn(index, heading, width + kColumnPadding, LVCFMT_LEFT);
}

void InsertListColumns(const ui::ListViewCtrl& list, std::initializer_list<const char*> headings)
{
    int index = 0;
    for (const char* heading : headings)
        InsertListColumn(list, index++, heading);
}

void DeleteAllListColumns(const ui::ListViewCtrl& list)
{
    while (list.deleteColumn(0)) {}
}

int FitColumnToContents(const ui::ListViewCtrl& list, int column)
{
    list.setColumnWidth(column, LVSCW_AUTOSIZE);
    return list.columnWidth(column);
}

void FitColumnToHeading(const ui::ListViewCtrl& list, int column, int byContents)
{
    list.setColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    int byHeading = list.columnWidth(column);
    // The header's own fit leaves its text a pixel short of its margins (ellipsis
    // in every heading): at least the width a column gets when it is inserted.
    const int headingText = HeadingTextWidth(list, column) + kColumnPadding;
    if (headingText > byHeading)
        byHeading = headingText;
    int width = byContents > byHeading ? byContents : byHeading;
    const int limit = FittedWidthLimit(list, column, headingText);
    if (width > limit)
        width = limit;
    list.setColumnWidth(column, width);
}

void AutoSizeListColumns(const ui::ListViewCtrl& list)
{
    const ui::RedrawHeld held(list);
    const int columns = list.columnCount();
    for (int column = 0; column < columns; ++column)
        FitColumnToHeading(list, column, FitColumnToContents(list, column));
}

void WalkRowsWithComputer(const ui::ListViewCtrl& list, const RowVisitor& visit)
{
    std::string computer;
    const int count = list.itemCount();
    for (int row = 0; row < count; ++row) {
        const LPARAM data = list.itemData(row);
        if (data == kHeadingRowData)
            computer = list.itemText(row, 0);
        visit(row, computer, data, list.itemState(row, LVIS_SELECTED) != 0);
    }
}

std::set<std::string> SelectedComputers(const ui::ListViewCtrl& list)
{
    std::set<std::string> names;
    WalkRowsWithComputer(list, [&](int, const std::string& computer, LPARAM, bool selected) {
        if (selected && !computer.empty())
            names.insert(computer);
    });
    return names;
}

bool AnySelectedRow(const ui::ListViewCtrl& list, const std::function<bool(LPARAM data)>& test)
{
    for (int row = list.nextItem(-1, LVNI_SELECTED); row >= 0; row = list.nextItem(row, LVNI_SELECTED)) {
        if (test(list.itemData(row)))
            return true;
    }
    return false;
}

bool EverySelectedRow(const ui::ListViewCtrl& list, const std::function<bool(LPARAM data)>& test)
{
    int row = list.nextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return false;
    for (; row >= 0; row = list.nextItem(row, LVNI_SELECTED)) {
        if (!test(list.itemData(row)))
            return false;
    }
    return true;
}
