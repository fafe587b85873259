// Typed calls of a tab control.
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

namespace ui {

// Holds nothing but the inherited handle, so two TabCtrl objects built on one HWND drive the same
// control.
class TabCtrl : public Window {
public:
    using Window::Window;
    HWND create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = 0, UINT id = 0)
    {
        // Whatever createControl returns is stored in m_hWnd, so every later call on this object
        // goes to that control.
        m_hWnd = createControl(WC_TABCONTROLA, parent, rect, style, exStyle, id);
        return m_hWnd;
    }
    int insertItem(int index, const char* text, LPARAM data = 0) const
    {
        TCITEMA item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        // The cast exists only because TCITEMA's text field is not const.
        item.pszText = const_cast<char*>(text);
        item.lParam = data;
        // The result is the new tab's index, or -1 when the control refuses the item.
        return static_cast<int>(send(TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    int itemCount() const { return static_cast<int>(send(TCM_GETITEMCOUNT)); }
    int currentSelection() const { return static_cast<int>(send(TCM_GETCURSEL)); }
    int setCurrentSelection(int index) const
    {
        return static_cast<int>(send(TCM_SETCURSEL, static_cast<WPARAM>(index)));
    }
    // The display area inside the tabs for a window rectangle (or the reverse).
    RECT adjustRect(RECT rect, bool larger = false) const
    {
        // The rectangle comes by value, so the caller's copy is untouched. With larger false, a
        // window rectangle shrinks to the display area; with true, a display area grows to the
        // window rectangle that holds it.
        send(TCM_ADJUSTRECT, larger ? TRUE : FALSE, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
};

} // namespace ui
