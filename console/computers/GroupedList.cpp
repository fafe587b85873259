#include "console/computers/GroupedList.h"

#include "console/computers/ListViewRows.h"

namespace {

constexpr int kHeadingLeftInset = 2;
constexpr int kHeadingTextInset = 4;
constexpr int kHeadingRuleHeight = 2;

void InsertRow(const ui::ListViewCtrl& list, const char* first, const std::vector<std::string>& texts, LPARAM data)
{
    const int row = list.insertItem(list.itemCount(), first, data);
    if (row < 0)
        return;
    for (size_t i = 0; i < texts.size(); ++i)
        list.setItemText(row, static_cast<int>(i) + 1, texts[i].c_str());
}

} // namespace

void FillGroupedList(const ui::ListViewCtrl& list, const std::vector<GroupedRow>& rows)
{
    list.send(WM_SETREDRAW, FALSE);
    list.deleteAllItems();
    list.send(LVM_SETITEMCOUNT, static_cast<WPARAM>(rows.size() * 2), LVSICF_NOINVALIDATEALL);
    const std::string* heading = nullptr;
    for (const GroupedRow& row : rows) {
        if (heading == nullptr || lstrcmpiA(heading->c_str(), row.computer.c_str()) != 0) {
            heading = &row.computer;
            InsertRow(list, row.computer.c_str(), {}, kHeadingRowData);
        }
        InsertRow(list, "", row.texts, row.data);
    }
    AutoSizeListColumns(list);
    list.send(WM_SETREDRAW, TRUE);
    list.invalidate();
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
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    list.send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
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
    HGDIOBJ oldFont = SelectObject(dc, boldFont != nullptr ? boldFont : GetStockObject(ANSI_VAR_FONT));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = rect;
    textRect.left += kHeadingTextInset;
    DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    SelectObject(dc, oldFont);
    return CDRF_SKIPDEFAULT;
}
