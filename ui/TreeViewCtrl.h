// Typed calls of a tree view.
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

#include <cstring>
#include <string>

namespace ui {

class TreeViewCtrl : public Window {
public:
    using Window::Window;
    HWND create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = WS_EX_CLIENTEDGE, UINT id = 0)
    {
        m_hWnd = createControl(WC_TREEVIEWA, parent, rect, style, exStyle, id);
        return m_hWnd;
    }
    HTREEITEM insertItem(HTREEITEM parent, HTREEITEM after, const char* text, LPARAM data = 0, int image = -1,
                         int selectedImage = -1) const
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<char*>(text);
        insert.item.lParam = data;
        if (image >= 0) {
            insert.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            insert.item.iImage = image;
            insert.item.iSelectedImage = selectedImage >= 0 ? selectedImage : image;
        }
        return reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    HTREEITEM nextItem(HTREEITEM item, UINT code) const
    {
        return reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    HTREEITEM root() const { return nextItem(nullptr, TVGN_ROOT); }
    HTREEITEM child(HTREEITEM item) const { return nextItem(item, TVGN_CHILD); }
    HTREEITEM nextSibling(HTREEITEM item) const { return nextItem(item, TVGN_NEXT); }
    HTREEITEM selection() const { return nextItem(nullptr, TVGN_CARET); }
    bool select(HTREEITEM item) const { return send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0; }
    bool expand(HTREEITEM item, UINT code = TVE_EXPAND) const
    {
        return send(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
    }
    std::string itemText(HTREEITEM handle) const
    {
        char buffer[1024] = "";
        TVITEMA item{};
        item.mask = TVIF_TEXT;
        item.hItem = handle;
        item.pszText = buffer;
        item.cchTextMax = static_cast<int>(sizeof(buffer));
        send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    LPARAM itemData(HTREEITEM handle) const
    {
        TVITEMA item{};
        item.mask = TVIF_PARAM;
        item.hItem = handle;
        send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item.lParam;
    }
    // The item's row (textOnly false) or the rectangle of its text; false when the
    // item is not visible.
    bool itemRect(HTREEITEM item, RECT& rect, bool textOnly) const
    {
        // The message takes the item in the rectangle's first bytes.
        static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
        std::memcpy(&rect, &item, sizeof item);
        return send(TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&rect)) != 0;
    }
    // The item whose row holds a point of the client area; flags, when asked for, says
    // which part of the row it is (TVHT_).
    HTREEITEM hitTest(POINT point, UINT* flags = nullptr) const
    {
        TVHITTESTINFO hit{};
        hit.pt = point;
        auto* item = reinterpret_cast<HTREEITEM>(send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (flags != nullptr)
            *flags = hit.flags;
        return item;
    }
    // The item under the mouse cursor (on its label or its picture), or null.
    HTREEITEM itemAtCursor() const
    {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(m_hWnd, &cursor);
        UINT flags = 0;
        HTREEITEM item = hitTest(cursor, &flags);
        return (flags & TVHT_ONITEM) != 0 ? item : nullptr;
    }
    // The fields of item.mask, for item.hItem.
    bool setItem(const TVITEMA& item) const { return send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
    bool getItem(TVITEMA& item) const { return send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
    bool ensureVisible(HTREEITEM item) const { return send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    // Starts editing the item's label: the edit control, or null when it was refused.
    HWND editLabel(HTREEITEM item) const
    {
        return reinterpret_cast<HWND>(send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
    }
    // The edit control of the label being edited, or null.
    HWND editControl() const { return reinterpret_cast<HWND>(send(TVM_GETEDITCONTROL)); }
    // Ends the label edit at once; cancel drops what was typed.
    void endEditLabelNow(bool cancel) const { send(TVM_ENDEDITLABELNOW, cancel ? TRUE : FALSE); }
    // The item's children in the order an insertion with TVI_SORT gives.
    bool sortChildren(HTREEITEM item) const { return send(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    UINT count() const { return static_cast<UINT>(send(TVM_GETCOUNT)); }
    bool deleteItem(HTREEITEM item) const { return send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    bool deleteAllItems() const { return deleteItem(TVI_ROOT); }
    HIMAGELIST setImageList(HIMAGELIST images, int which = TVSIL_NORMAL) const
    {
        return reinterpret_cast<HIMAGELIST>(
            send(TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
    }
};

} // namespace ui
