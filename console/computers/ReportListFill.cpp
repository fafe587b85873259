#include "console/computers/ReportListFill.h"

#include "console/computers/ListViewRows.h"
#include "handles/GdiHandles.h"

namespace {

// A list view may cut a text longer than its display buffer (MAX_PATH characters)
// before it measures it: rows with such a text are left to the list to measure.
constexpr size_t kLongestMeasuredText = MAX_PATH - 1;

// A device context of the list with the list's font selected, both given back on
// every path.
class ListTextMeter {
public:
    explicit ListTextMeter(HWND list) : dc_(list)
    {
        const auto font = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0));
        if (dc_ && font != nullptr)
            oldFont_ = SelectObject(dc_.get(), font);
    }
    ~ListTextMeter()
    {
        if (oldFont_ != nullptr)
            SelectObject(dc_.get(), oldFont_);
    }
    ListTextMeter(const ListTextMeter&) = delete;
    ListTextMeter& operator=(const ListTextMeter&) = delete;

    // False when the list draws in a font of its own that it does not hand out.
    bool Usable() const { return oldFont_ != nullptr; }
    int Width(const std::string& text) const
    {
        SIZE size{};
        GetTextExtentPoint32A(dc_.get(), text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    }

private:
    handles::WindowDC dc_;
    HGDIOBJ oldFont_ = nullptr;
};

// The rows the columns' widths depend on: for each column the first row with its
// widest text, and every row with a text too long to measure here; every row when
// the list's font cannot be had.
std::vector<bool> DecidingRows(HWND list, const std::vector<ListRow>& rows, int columns)
{
    const ListTextMeter meter(list);
    if (!meter.Usable())
        return std::vector<bool>(rows.size(), true);
    std::vector<bool> deciding(rows.size(), false);
    std::vector<int> widest(static_cast<size_t>(columns), -1);
    std::vector<size_t> widestRow(static_cast<size_t>(columns), 0);
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::vector<std::string>& texts = rows[row].texts;
        for (size_t column = 0; column < widest.size(); ++column) {
            if (column < texts.size() && texts[column].size() > kLongestMeasuredText) {
                deciding[row] = true;
                continue;
            }
            const int width = column < texts.size() ? meter.Width(texts[column]) : 0;
            if (width > widest[column]) {
                widest[column] = width;
                widestRow[column] = row;
            }
        }
    }
    if (!rows.empty()) {
        for (size_t row : widestRow)
            deciding[row] = true;
    }
    return deciding;
}

// The row at index with its texts. Even an empty text is set: a cell never set is
// asked of the owner (LVN_GETDISPINFO) whenever it is drawn.
bool InsertRow(const ui::ListViewCtrl& list, int index, const ListRow& row)
{
    const int at = list.insertItem(index, row.texts.empty() ? "" : row.texts[0].c_str(), row.data);
    if (at < 0)
        return false;
    for (size_t column = 1; column < row.texts.size(); ++column)
        list.setItemText(at, static_cast<int>(column), row.texts[column].c_str());
    return true;
}

} // namespace

void FillReportList(const ui::ListViewCtrl& list, const std::vector<ListRow>& rows)
{
    list.send(WM_SETREDRAW, FALSE);
    list.setItemCount(rows.size(), LVSICF_NOINVALIDATEALL);
    const int columns = list.columnCount();
    const std::vector<bool> deciding = DecidingRows(list, rows, columns);
    std::vector<bool> inserted(rows.size(), false);
    int placed = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (deciding[row] && InsertRow(list, placed, rows[row])) {
            inserted[row] = true;
            ++placed;
        }
    }
    // The last column's fit to its heading fills what is left of the list's width,
    // which the scroll bar of the full list narrows: that one waits for every row.
    int lastByContents = 0;
    for (int column = 0; column < columns; ++column) {
        const int byContents = FitColumnToContents(list, column);
        if (column + 1 < columns)
            FitColumnToHeading(list, column, byContents);
        else
            lastByContents = byContents;
    }
    // Each row goes in after every row above it that is in the list.
    int above = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (!deciding[row] && InsertRow(list, above, rows[row]))
            inserted[row] = true;
        if (inserted[row])
            ++above;
    }
    if (columns > 0)
        FitColumnToHeading(list, columns - 1, lastByContents);
}
