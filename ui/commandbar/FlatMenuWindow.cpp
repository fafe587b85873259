/*
 * Paints a popup menu window's non-client frame flat and, for WM_PRINT, puts the menu's own client
 * rendering inside that frame. WM_NCPAINT and WM_PRINT both reach DrawFrame; every other message
 * falls through to the window's default handling. The object frees itself in onFinalMessage, so it
 * must come from new.
 */
#include "ui/commandbar/FlatMenuWindow.h"

#include "handles/GdiHandles.h"

namespace ui {

namespace {

// Takes the window's class and window styles into account; not in the SDK headers.
constexpr DWORD kDcxUseStyle = 0x00010000;

} // namespace

// The dialog-frame metrics are read once here and size the left strip that DrawFrame paints.
CFlatMenuWindow::CFlatMenuWindow(int gapWidth, COLORREF frame, COLORREF background, COLORREF margin)
    : m_gapWidth(gapWidth), m_frameColor(frame), m_backColor(background), m_marginColor(margin),
      m_dlgFrameX(GetSystemMetrics(SM_CXDLGFRAME)), m_dlgFrameY(GetSystemMetrics(SM_CYDLGFRAME))
{
}

void CFlatMenuWindow::DrawFrame(HDC dc) const
{
    RECT rect{};
    GetWindowRect(m_hWnd, &rect);
    // Moving the rectangle to (0, 0) matches window-DC coordinates: a window at (200, 150, 320,
    // 260) becomes (0, 0, 120, 110).
    OffsetRect(&rect, -rect.left, -rect.top);

    const handles::Pen framePen(CreatePen(PS_SOLID, 1, m_frameColor));
    const handles::Brush backBrush(CreateSolidBrush(m_backColor));
    HGDIOBJ oldPen = SelectObject(dc, framePen.get());
    HGDIOBJ oldBrush = SelectObject(dc, backBrush.get());
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);

    // The left strip continues the items' icon margin into the frame.
    RECT strip{rect.left + 1, rect.top + m_dlgFrameY, rect.left + m_dlgFrameX, rect.bottom - m_dlgFrameY};
    FillRect(dc, &strip, handles::Brush(CreateSolidBrush(m_marginColor)).get());

    if (m_gapWidth > 0) {
        const handles::Pen marginPen(CreatePen(PS_SOLID, 1, m_marginColor));
        oldPen = SelectObject(dc, marginPen.get());
        // Redrawing the top border from x 1 to the gap width in the margin colour opens the frame
        // over the button the popup drops from.
        MoveToEx(dc, rect.left + 1, rect.top, nullptr);
        LineTo(dc, rect.left + m_gapWidth, rect.top);
        SelectObject(dc, oldPen);
    }
}

void CFlatMenuWindow::OnNcPaint(HRGN region)
{
    // wParam 1 stands for the whole window, which GetDCEx does not take as a region.
    HDC dc = nullptr;
    if (region != nullptr && region != reinterpret_cast<HRGN>(1))
        dc = GetDCEx(m_hWnd, region, DCX_WINDOW | DCX_INTERSECTRGN | kDcxUseStyle);
    // When no usable region was given or GetDCEx fails, the DC of the whole window is used
    // instead.
    if (dc == nullptr)
        dc = GetWindowDC(m_hWnd);
    if (dc == nullptr)
        return;
    const handles::WindowDC held(m_hWnd, dc);
    DrawFrame(dc);
}

void CFlatMenuWindow::OnPrint(HDC dc, LPARAM options)
{
    if ((options & PRF_NONCLIENT) != 0)
        DrawFrame(dc);
    // Without PRF_CLIENT only the frame is printed.
    if ((options & PRF_CLIENT) == 0)
        return;
    RECT window{};
    RECT client{};
    GetWindowRect(m_hWnd, &window);
    GetClientRect(m_hWnd, &client);
    int windowWidth = window.right - window.left;
    int windowHeight = window.bottom - window.top;
    const handles::MemoryDC memory(CreateCompatibleDC(dc));
    const handles::Bitmap bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
    if (memory && bitmap) {
        HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
        // The menu's own procedure renders the items; this object only frames them.
        defaultProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
        // Centring assumes equal borders: a 120 by 110 window with a 114 by 104 client gets the
        // client copied to (3, 3).
        BitBlt(dc, (windowWidth - client.right) / 2, (windowHeight - client.bottom) / 2, client.right, client.bottom,
               memory.get(), 0, 0, SRCCOPY);
        SelectObject(memory.get(), old);
    }
}

bool CFlatMenuWindow::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_NCPAINT:
        OnNcPaint(reinterpret_cast<HRGN>(wParam));
        result = 0;
        return true;
    case WM_PRINT:
        OnPrint(reinterpret_cast<HDC>(wParam), lParam);
        result = 0;
        return true;
    default:
        return false;
    }
}

// Runs after the window's last message; the object must not be touched after this.
void CFlatMenuWindow::onFinalMessage(HWND)
{
    delete this;
}

} // namespace ui
