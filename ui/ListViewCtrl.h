// Typed calls of a list view (report mode with check boxes and label editing is what
// the console uses).
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

#include <string>

namespace ui {

// Each method sends one list-view message to the wrapped window through send and converts the
// answer; the class holds no state beyond the handle.
class ListViewCtrl : public Window {
public:
    using Window::Window;
    HWND create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = WS_EX_CLIENTEDGE, UINT id = 0)
    {
        // The handle is stored even when creation fails, leaving it null for the calls that
        // follow.
        m_hWnd = createControl(WC_LISTVIEWA, parent, rect, style, exStyle, id);
        return m_hWnd;
    }
    void setExtendedStyle(DWORD style) const { send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)); }
    int insertColumn(int index, const char* heading, int width, int format = LVCFMT_LEFT) const
    {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = format;
        column.cx = width;
        // The cast only fits the non-const field; on insert the control copies the heading text.
        column.pszText = const_cast<char*>(heading);
        // Answers the new column's index, or -1 on failure.
        return static_cast<int>(send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
    }
    bool deleteColumn(int index) const { return send(LVM_DELETECOLUMN, static_cast<WPARAM>(index)) != 0; }
    // False when there is no such column.
    bool columnHeading(int index, std::string& heading) const
    {
        // A heading longer than 259 characters comes back truncated.
        char text[260] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = static_cast<int>(sizeof(text));
        if (send(LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)) == 0)
            return false;
        heading = text;
        return true;
    }
    int columnWidth(int index) const { return static_cast<int>(send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index))); }
    // A width in pixels, or LVSCW_AUTOSIZE / LVSCW_AUTOSIZE_USEHEADER.
    bool setColumnWidth(int index, int width) const
    {
        // The control reads the width as a signed low word, so the negative auto-size constants
        // pass through MAKELPARAM intact.
        return send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(width, 0)) != 0;
    }
    HWND header() const { return reinterpret_cast<HWND>(send(LVM_GETHEADER)); }
    int columnCount() const
    {
        HWND headings = header();
        // Counts the header's items; answers 0 when the list has no header window.
        return headings != nullptr ? static_cast<int>(SendMessageA(headings, HDM_GETITEMCOUNT, 0, 0)) : 0;
    }
    // The width of text in the list's font.
    int stringWidth(const char* text) const
    {
        return static_cast<int>(send(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text)));
    }
    int insertItem(int index, const char* text, LPARAM data = 0, int image = -1) const
    {
        LVITEMA item{};
        // The image flag is set only for a non-negative image, so the default -1 leaves the item's
        // image unset.
        item.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0u);
        item.iItem = index;
        item.pszText = const_cast<char*>(text);
        item.lParam = data;
        item.iImage = image;
        // Answers the index where the item landed, which in a sorted list may differ from index,
        // or -1 on failure.
        return static_cast<int>(send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }
    bool setItemText(int index, int subItem, const char* text) const
    {
        LVITEMA item{};
        // Sub-item 0 is the item's label; the other sub-items are the later columns.
        item.iSubItem = subItem;
        item.pszText = const_cast<char*>(text);
        return send(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
    }
    std::string itemText(int index, int subItem) const
    {
        // Text beyond 1023 characters is cut off; a failed call leaves the result empty.
        char buffer[1024] = "";
        LVITEMA item{};
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = static_cast<int>(sizeof(buffer));
        send(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    LPARAM itemData(int index) const
    {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // The structure starts zeroed, so a missing row answers 0, the same as a row whose data is
        // 0.
        return item.lParam;
    }
    int itemCount() const { return static_cast<int>(send(LVM_GETITEMCOUNT)); }
    // Room for count rows before they are inserted (LVSICF_ flags).
    void setItemCount(size_t count, DWORD flags = 0) const
    {
        send(LVM_SETITEMCOUNT, count, static_cast<LPARAM>(flags));
    }
    bool setItem(const LVITEMA& item) const { return send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
    // LVIR_BOUNDS, LVIR_LABEL, ...; empty when there is no such row.
    RECT itemRect(int index, int part) const
    {
        RECT rect{};
        // LVM_GETITEMRECT reads which part to measure from rect.left before it fills the
        // rectangle.
        rect.left = part;
        if (send(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) == 0)
            rect = RECT{};
        return rect;
    }
    bool deleteItem(int index) const { return send(LVM_DELETEITEM, static_cast<WPARAM>(index)) != 0; }
    bool deleteAllItems() const { return send(LVM_DELETEALLITEMS) != 0; }
    // -1 starts from the top; answers -1 when there is no further one.
    int nextItem(int after, UINT flags) const
    {
        return static_cast<int>(send(LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(flags, 0)));
    }
    int selectedCount() const { return static_cast<int>(send(LVM_GETSELECTEDCOUNT)); }
    void setItemState(int index, UINT state, UINT mask) const
    {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        send(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    UINT itemState(int index, UINT mask) const
    {
        return static_cast<UINT>(send(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
    }
    void setCheck(int index, bool on) const
    {
        // State image 1 is the unchecked box and 2 the checked one; INDEXTOSTATEIMAGEMASK shifts
        // the index into bits 12 and up.
        setItemState(index, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    // Example: image 2 gives (0x2000 >> 12) - 1 = 1, so checked; image 1 gives 0; no image gives 0
    // - 1, which wraps as unsigned and answers false.
    bool isChecked(int index) const { return ((itemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    HIMAGELIST setImageList(HIMAGELIST images, int which) const
    {
        // Answers the list that was there before; which selects normal, small or state images.
        return reinterpret_cast<HIMAGELIST>(
            send(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
    }
};

} // namespace ui
