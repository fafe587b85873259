// Sorting a report list whose rows the window keeps itself. The order is decided on
// the kept rows and then written into the list: a list view's own sort hands the
// comparison positions in a working copy of its own, which its text reads do not
// answer for while the sort runs (Wine), so a comparison that reads the list back
// sorts by the wrong rows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "console/computers/ReportListFill.h"
#include "ui/ListViewCtrl.h"

// The computer view's comparison of two rows' texts in the sort column: without
// regard to case (a plain text comparison, also for addresses and numbers);
// descending swaps the two texts. Negative, zero or positive.
int CompareComputerRows(const std::string& first, const std::string& second, bool descending);

// The places of the rows sorted by their keys with CompareComputerRows. Rows with
// equal keys keep their order. order[place] is the index of the row that goes to
// that place.
std::vector<size_t> SortedRowOrder(const std::vector<std::string>& keys, bool descending);

// The list shows `rows` in order, one list row each. Moves every row to its place in
// `order`: its texts, item data, selection and focus go with it, and `rows` is put in
// the same order. A cell a row holds no text for is left to the list's owner
// (LPSTR_TEXTCALLBACK). False, changing nothing, when the list does not hold one row
// per kept row.
bool ReorderReportList(const ui::ListViewCtrl& list, std::vector<ListRow>& rows, const std::vector<size_t>& order);
