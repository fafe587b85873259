/*
 * Sorts a report list's kept rows and writes the new order back into the list. SortedRowOrder
 * stably sorts row indexes by key with CompareComputerRows. ReorderReportList rewrites each row
 * that moves and reapplies the selection and focus read beforehand. It then reorders the kept
 * vector, so list and vector stay aligned.
 */
#include "console/computers/ListRowOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "console/computers/ListViewRows.h"
#include "ui/RedrawHeld.h"

namespace {

constexpr UINT kStatesThatMove = LVIS_SELECTED | LVIS_FOCUSED;

void WriteRow(const ui::ListViewCtrl& list, int place, const ListRow& row, int columns)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = place;
    item.pszText = const_cast<char*>(row.texts.empty() ? "" : row.texts[0].c_str());
    item.lParam = row.data;
    list.setItem(item);
    for (int column = 1; column < columns; ++column) {
        const size_t at = static_cast<size_t>(column);
        list.setItemText(place, column, at < row.texts.size() ? row.texts[at].c_str() : LPSTR_TEXTCALLBACKA);
    }
}

} // namespace

int CompareComputerRows(const std::string& first, const std::string& second, bool descending)
{
    // Descending swaps the two arguments instead of negating the result.
    return descending ? _stricmp(second.c_str(), first.c_str()) : _stricmp(first.c_str(), second.c_str());
}

std::vector<size_t> SortedRowOrder(const std::vector<std::string>& keys, bool descending)
{
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return CompareComputerRows(keys[a], keys[b], descending) < 0; });
    return order;
}

bool ReorderReportList(const ui::ListViewCtrl& list, std::vector<ListRow>& rows, const std::vector<size_t>& order)
{
    if (order.size() != rows.size() || static_cast<size_t>(list.itemCount()) != rows.size())
        return false;
    // States are read before any row is rewritten, because the writes leave the state bits where
    // they were; states[i] belongs to the row that was at i.
    std::vector<UINT> states(rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
        states[row] = list.itemState(static_cast<int>(row), kStatesThatMove);

    const ui::RedrawHeld held(list.handle());
    const int columns = list.columnCount();
    std::vector<ListRow> sorted;
    sorted.reserve(rows.size());
    for (size_t place = 0; place < order.size(); ++place) {
        const size_t from = order[place];
        if (from != place)
            WriteRow(list, static_cast<int>(place), rows[from], columns);
        sorted.push_back(std::move(rows[from]));
    }
    for (size_t place = 0; place < order.size(); ++place) {
        // For order {2,0,1}, place 0 takes row 2's old state, and it is written only where it
        // differs from what is shown there.
        const UINT state = states[order[place]];
        if (state != states[place])
            list.setItemState(static_cast<int>(place), state, kStatesThatMove);
    }
    rows = std::move(sorted);
    return true;
}
