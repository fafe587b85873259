// List-view chores the Computer Manager's three views share: columns sized to their
// headings, fitting every column, making a report list, and walking the rows with the computer each one
// belongs to.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>

#include "ui/ListViewCtrl.h"

// A report list of the window parent, hidden unless visible: full-row selection,
// info tips, the default GUI font.
HWND CreateReportList(HWND parent, UINT id, bool visible);
// Inserts a left-aligned column as wide as its heading's text plus 15 pixels.
void InsertListColumn(const ui::ListViewCtrl& list, int index, const char* heading);
// Appends one such column per heading.
void InsertListColumns(const ui::ListViewCtrl& list, std::initializer_list<const char*> headings);
void DeleteAllListColumns(const ui::ListViewCtrl& list);
// Fits each column to the wider of its contents and its heading, with redraw off.
void AutoSizeListColumns(const ui::ListViewCtrl& list);
// Its two steps for one column: fitted to its contents (the width is answered), then
// to the wider of that and its heading. The contents widen a column to at most half
// the screen's width, or to what the other columns leave of the list's width when
// that is more.
int FitColumnToContents(const ui::ListViewCtrl& list, int column);
void FitColumnToHeading(const ui::ListViewCtrl& list, int column, int byContents);

// Visits the rows from the top. A row whose item data is 0 (a heading row, or any row
// of the computer view) names the computer in its first column; every row is visited
// with the computer of the nearest such row at or above it.
using RowVisitor = std::function<void(int row, const std::string& computer, LPARAM data, bool selected)>;
void WalkRowsWithComputer(const ui::ListViewCtrl& list, const RowVisitor& visit);

// The computers of the selected rows, each once, in ascending byte order.
std::set<std::string> SelectedComputers(const ui::ListViewCtrl& list);

// True when some row is selected and `test` holds for one of them (any) or for all
// of them (every).
bool AnySelectedRow(const ui::ListViewCtrl& list, const std::function<bool(LPARAM data)>& test);
bool EverySelectedRow(const ui::ListViewCtrl& list, const std::function<bool(LPARAM data)>& test);

// Item data of the grouped views' rows.
inline constexpr LPARAM kHeadingRowData = 0;
inline constexpr LPARAM kPlaceholderRowData = -1;
inline bool CarriesRecordId(LPARAM data)
{
    return data != kHeadingRowData && data != kPlaceholderRowData;
}
