// Filling a report list with thousands of rows and fitting its columns to them.
//
// Fitting a column makes the list view measure the text of every one of its cells,
// each with a device context and a font selection of its own: about 20 microseconds
// a cell under Wine, so seconds for a view of 5,000 computers, and twice that since
// each column is fitted both to its contents and to its heading. A column's width
// depends only on its widest text, so the texts are measured here on one device
// context, the rows that hold some column's widest text go in first, the columns are
// fitted on them by the list itself, and the other rows then take their places in
// between. The widths come out as if the columns had been fitted on every row.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/ListViewCtrl.h"

struct ListRow {
    // From column 0 on. A cell without a text here is never set: the list asks its
    // owner for it (LVN_GETDISPINFO), and the fitting takes it as empty.
    std::vector<std::string> texts;
    LPARAM data = 0;
};

// Appends the rows in order to a report list that has its columns and no rows, and
// fits every column to the wider of its contents and its heading, as
// AutoSizeListColumns does. The rows differ in their texts only (no images, no
// indents). Redraw is turned off and left off: the caller turns it on when it has
// done.
void FillReportList(const ui::ListViewCtrl& list, const std::vector<ListRow>& rows);
