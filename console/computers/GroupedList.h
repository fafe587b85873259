// The operations and schedule views list their rows under one heading row per
// computer: the heading carries the name (item data 0), a computer without
// operations or schedules gets one placeholder row (item data -1), and every other
// row carries the id of what it shows. Heading rows are painted by the window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/ListViewCtrl.h"

struct GroupedRow {
    std::string computer;
    // Texts of columns 1 on; a placeholder row has one.
    std::vector<std::string> texts;
    // The record's id, or kPlaceholderRowData.
    LPARAM data = 0;
};

// Rebuilds the view from rows ordered by computer: a heading row whenever the
// computer changes (compared without regard to case), then each row with an empty
// first column. Redraw is off while it fills.
void FillGroupedList(const ui::ListViewCtrl& list, const std::vector<GroupedRow>& rows);

// NM_CUSTOMDRAW of a grouped view: heading rows painted with the computer name in
// boldFont, every other row left to the list view.
LRESULT DrawGroupedListItem(NMLVCUSTOMDRAW* draw, HFONT boldFont);
