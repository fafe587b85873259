// Typed calls of a list view (report mode with check boxes and label editing is what
// the console uses).
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

#include <string>

namespace ui {

class ListViewCtrl : public Window {
public:
    using Window::Window;
    HWND create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = WS_EX_CLIENTEDGE, UINT id = 0)
    {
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
        column.pszText = const_cast<char*>(heading);
        return static_cast<int>(send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
    }
    int insertItem(int index, const char* text, LPARAM data = 0, int image = -1) const
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0u);
        item.iItem = index;
        item.pszText = const_cast<char*>(text);
        item.lParam = data;
        item.iImage = image;
        return static_cast<int>(send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }
    bool setItemText(int index, int subItem, const char* text) const
    {
        LVITEMA item{};
        item.iSubItem = subItem;
        item.pszText = const_cast<char*>(text);
        return send(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
    }
    std::string itemText(int index, int subItem) const
    {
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
        return item.lParam;
    }
    int itemCount() const { return static_cast<int>(send(LVM_GETITEMCOUNT)); }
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
        setItemState(index, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    bool isChecked(int index) const { return ((itemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    HIMAGELIST setImageList(HIMAGELIST images, int which) const
    {
        return reinterpret_cast<HIMAGELIST>(
            send(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
    }
};

} // namespace ui
