/*
 * Turns rows ordered by computer into a grouped report list and paints that list's heading rows.
 * FillGroupedList puts a heading row before each run of one computer; the heading carries the name
 * and item data kHeadingRowData. It then hands every row to FillReportList. DrawGroupedListItem
 * finds the headings by that item data while answering NM_CUSTOMDRAW.
 */
#include "console/computers/GroupedList.h"

#include "console/computers/ListViewRows.h"
#include "console/computers/ReportListFill.h"
#include "ui/RedrawHeld.h"

namespace {

constexpr int kHeadingLeftInset = 2;
constexpr int kHeadingTextInset = 4;
constexpr int kHeadingRuleHeight = 2;

} // namespace

void FillGroupedList(const ui::ListViewCtrl& list, const std::vector<GroupedRow>& rows)
{
    const ui::RedrawHeld held(list.handle());
    list.deleteAllItems();
    std::vector<ListRow> listed;
    listed.reserve(rows.size() * 2);
    const std::string* heading = nullptr;
    for (const GroupedRow& row : rows) {
        // A computer that reappears after a different one starts a second heading, because the
        // rows are kept in their given order.
        if (heading == nullptr || lstrcmpiA(heading->c_str(), row.computer.c_str()) != 0) {
            heading = &row.computer;
            listed.push_back(ListRow{{row.computer}, kHeadingRowData});
        }
        // The first column stays empty, so the name shows only on the heading.
        ListRow entry{{std::string()}, row.data};
        entry.texts.insert(entry.texts.end(), row.texts.begin(), row.texts.end());
        listed.push_back(std::move(entry));
    }
    FillReportList(list, listed);
}

LRESULT DrawGroupedListItem(NMLVCUSTOMDRAW* draw, HFONT boldFont)
{
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || draw->nmcd.lItemlParam != kHeadingRowData)
        return CDRF_DODEFAULT;

    const ui::ListViewCtrl list(draw->nmcd.hdr.hwndFrom);
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    HDC dc = draw->nmcd.hdc;
    RECT rect = list.itemRect(row, LVIR_BOUNDS);
    rect.left += kHeadingLeftInset;
    const bool selected = list.itemState(row, LVIS_SELECTED) != 0;

    FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
    if (selected) {
        FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawFocusRect(dc, &rect);
    } else {
        RECT rule = rect;
        rule.top = rect.bottom - kHeadingRuleHeight;
        FillRect(dc, &rule, GetSysColorBrush(COLOR_ACTIVECAPTION));
    }

    const std::string name = list.itemText(row, 0);
    // Without a bold font, the stock ANSI variable font is used; the old font is put back before
    // returning.
    HGDIOBJ oldFont = SelectObject(dc, boldFont != nullptr ? boldFont : GetStockObject(ANSI_VAR_FONT));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = rect;
    textRect.left += kHeadingTextInset;
    // A computer's name is shown as it is: an ampersand in it is no mnemonic.
    DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    // Skipping the default drawing keeps the list from painting its own text and selection over
    // this heading.
    return CDRF_SKIPDEFAULT;
}
