// The flat one-pixel frame of a popup menu window ("#32768"): the command bar's
// creation hook subclasses each popup window of its tracking with one of these. The
// first popup of a drop-down gets a gap in its top border as wide as the button it
// drops from, so popup and button look joined. The object deletes itself with its
// window.
#pragma once

#include "ui/WindowImpl.h"

namespace ui {

class CFlatMenuWindow : public WindowImpl {
public:
    CFlatMenuWindow(int gapWidth, COLORREF frame, COLORREF background, COLORREF margin);

    int GapWidth() const { return m_gapWidth; }

    // The whole frame into dc, the window's rectangle taken at (0, 0).
    void DrawFrame(HDC dc) const;

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void onFinalMessage(HWND wnd) override;

private:
    void OnNcPaint(HRGN region);
    void OnPrint(HDC dc, LPARAM options);

    int m_gapWidth;
    COLORREF m_frameColor;
    COLORREF m_backColor;
    COLORREF m_marginColor;
    int m_dlgFrameX;
    int m_dlgFrameY;
};

} // namespace ui
