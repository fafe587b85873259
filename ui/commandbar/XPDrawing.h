// The few drawing steps that the flat command bar's buttons and its menu items share.
#pragma once

#include <windows.h>

#include "handles/GdiHandles.h"

namespace ui {

// An object selected into a device context for a while; the old one goes back after.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object != nullptr ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject()
    {
        if (m_old != nullptr)
            SelectObject(m_dc, m_old);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// Rectangle with a one-pixel border over a fill.
inline void FramedRectangle(HDC dc, const RECT& rect, COLORREF border, COLORREF fill)
{
    const handles::Pen pen(CreatePen(PS_SOLID, 1, border));
    const handles::Brush brush(CreateSolidBrush(fill));
    SelectedObject penIn(dc, pen.get());
    SelectedObject brushIn(dc, brush.get());
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

inline void FillWithColour(HDC dc, const RECT& rect, COLORREF colour)
{
    const handles::Brush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.get());
}

// The bar's menu font, or the GUI font while the bar has none.
inline HFONT MenuFontOr(HFONT font)
{
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

} // namespace ui
