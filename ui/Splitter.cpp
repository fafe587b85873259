/*
 * Lays out two pane windows around a bar that the user can drag. The bar's position is kept in
 * pixels (-1 until first placed) and as a share of the free extent, which is the client extent
 * minus the bar. setPosition and the first layout compute both values, and WM_SIZE computes a new
 * position from the share when resizing is proportional. updateLayout moves each pane into its
 * rectangle, converted to that pane's own parent's coordinates, then repaints. Dragging starts
 * when the button goes down on the bar and the mouse is captured. Mouse moves set the position,
 * and button-up or loss of capture ends the drag.
 */
#include "ui/Splitter.h"

#include <windowsx.h>

#include <cmath>

namespace ui {
namespace {

const WindowClass* splitterClass()
{
    // CS_DBLCLKS lets the window receive double clicks. create treats a null class as failure and
    // returns null.
    return registerWindowClass("VOS_Splitter", CS_DBLCLKS, nullptr, LoadCursorA(nullptr, IDC_ARROW));
}

} // namespace

// The bar is as wide as the system sizing frame along the split axis.
Splitter::Splitter(bool vertical)
    : m_vertical(vertical), m_barWidth(GetSystemMetrics(vertical ? SM_CXSIZEFRAME : SM_CYSIZEFRAME))
{
}

HWND Splitter::create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle, UINT id)
{
    const WindowClass* cls = splitterClass();
    if (cls == nullptr)
        return nullptr;
    return WindowImpl::create(*cls, parent, &rect, nullptr, style, exStyle,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void Splitter::setPanes(HWND first, HWND second, bool update)
{
    m_panes[0] = first;
    m_panes[1] = second;
    if (update)
        updateLayout();
}

int Splitter::extent() const
{
    RECT rect = clientRect();
    return m_vertical ? rect.right - rect.left : rect.bottom - rect.top;
}

int Splitter::clampPosition(int position) const
{
    // Example: extent 400, bar 4, minimum 50 gives highest 346, so 380 becomes 346 and 20 becomes
    // 50. With extent 80, highest is 26, and the minimum is applied last, so the result is 50.
    int highest = extent() - m_barWidth - m_minPane;
    if (position > highest)
        position = highest;
    if (position < m_minPane)
        position = m_minPane;
    return position < 0 ? 0 : position;
}

void Splitter::setPosition(int position, bool update)
{
    m_position = clampPosition(position);
    int free = extent() - m_barWidth;
    // Example: position 100 with free 396 gives a share of about 0.2525. -1 marks a splitter with
    // no free space, which WM_SIZE will not rescale.
    m_share = free > 0 ? static_cast<double>(m_position) / free : -1.0;
    if (update)
        updateLayout();
}

bool Splitter::setSinglePane(int pane)
{
    if (pane != kBothPanes && pane != 0 && pane != 1)
        return false;
    m_singlePane = pane;
    updateLayout();
    return true;
}

void Splitter::setBarWidth(int width)
{
    m_barWidth = width < 0 ? 0 : width;
    updateLayout();
}

RECT Splitter::barRect() const
{
    RECT rect = clientRect();
    // With one pane shown the bar is empty, so painting, the cursor and clicks all ignore it.
    if (m_singlePane != kBothPanes)
        return RECT{};
    if (m_vertical) {
        rect.left = m_position;
        rect.right = m_position + m_barWidth;
    } else {
        rect.top = m_position;
        rect.bottom = m_position + m_barWidth;
    }
    return rect;
}

RECT Splitter::paneRect(int pane) const
{
    RECT rect = clientRect();
    if (pane != 0 && pane != 1)
        return RECT{};
    if (m_singlePane != kBothPanes)
        return m_singlePane == pane ? rect : RECT{};
    // The references pick the axis, so one piece of code serves both orientations.
    LONG& lead = m_vertical ? rect.left : rect.top;
    LONG& trail = m_vertical ? rect.right : rect.bottom;
    // Position 100 with bar 4: pane 0 covers 0 to 100, the bar 100 to 104, pane 1 from 104 to the
    // far edge.
    if (pane == 0)
        trail = lead + m_position;
    else
        lead += m_position + m_barWidth;
    return rect;
}

void Splitter::updateLayout()
{
    if (m_hWnd == nullptr)
        return;
    if (m_position < 0) {
        // Never placed: the middle, kept as a share like any other position.
        int free = extent() - m_barWidth;
        // Example: extent 400 with bar 4 gives free 396, so the bar starts at 198.
        m_position = clampPosition(free / 2);
        m_share = free > 0 ? static_cast<double>(m_position) / free : -1.0;
    }
    for (int pane = 0; pane < 2; ++pane) {
        HWND wnd = m_panes[pane];
        if (wnd == nullptr)
            continue;
        if (m_singlePane != kBothPanes && m_singlePane != pane) {
            ShowWindow(wnd, SW_HIDE);
            continue;
        }
        RECT rect = paneRect(pane);
        // Pane rectangles are in splitter client coordinates; the two corners are converted to the
        // pane's parent's coordinates.
        MapWindowPoints(m_hWnd, GetParent(wnd), reinterpret_cast<POINT*>(&rect), 2);
        SetWindowPos(wnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Only a hidden pane is shown, and SW_SHOWNA does not activate it.
        if ((GetWindowLongPtrA(wnd, GWL_STYLE) & WS_VISIBLE) == 0)
            ShowWindow(wnd, SW_SHOWNA);
    }
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

int Splitter::coordinateOf(LPARAM lParam) const
{
    return m_vertical ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam);
}

void Splitter::paint()
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (m_singlePane == kBothPanes) {
        RECT bar = barRect();
        FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    }
    // A pane slot without a window would show garbage otherwise.
    for (int pane = 0; pane < 2; ++pane) {
        if (m_panes[pane] == nullptr) {
            RECT rect = paneRect(pane);
            FillRect(dc, &rect, GetSysColorBrush(COLOR_APPWORKSPACE));
        }
    }
    EndPaint(m_hWnd, &ps);
}

bool Splitter::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_SIZE:
        // A minimized splitter keeps its position and share. A splitter that was never placed is
        // left for updateLayout to centre.
        if (wParam != SIZE_MINIMIZED && m_position >= 0) {
            int free = extent() - m_barWidth;
            // Example: share 0.25 of a new free extent of 596 gives 149, which is then clamped.
            if (m_proportional && m_share >= 0.0 && free > 0)
                m_position = clampPosition(static_cast<int>(std::lround(m_share * free)));
            else
                m_position = clampPosition(m_position);
        }
        updateLayout();
        result = 0;
        return true;
    case WM_ERASEBKGND:
        // The background is never erased; paint covers the bar and any empty slots, and the pane
        // windows cover the rest.
        result = 1;
        return true;
    case WM_PAINT:
        paint();
        result = 0;
        return true;
    case WM_SETCURSOR: {
        // Only the splitter's own client area, with both panes shown, can set the resize cursor;
        // other cases go to default handling.
        if (reinterpret_cast<HWND>(wParam) != m_hWnd || LOWORD(lParam) != HTCLIENT || m_singlePane != kBothPanes)
            return false;
        POINT point{};
        GetCursorPos(&point);
        ScreenToClient(m_hWnd, &point);
        RECT bar = barRect();
        if (!PtInRect(&bar, point))
            return false;
        SetCursor(LoadCursorA(nullptr, m_vertical ? IDC_SIZEWE : IDC_SIZENS));
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT bar = barRect();
        if (m_singlePane == kBothPanes && PtInRect(&bar, point)) {
            SetCapture(m_hWnd);
            m_dragging = true;
            // The offset keeps the grab point under the cursor: a press at 103 with the bar at 100
            // stores 3, so a move to 153 puts the bar at 150.
            m_dragOffset = coordinateOf(lParam) - m_position;
        }
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
        if (m_dragging && GetCapture() == m_hWnd) {
            int position = clampPosition(coordinateOf(lParam) - m_dragOffset);
            // setPosition recomputes the share and lays out again, so only real changes pay for a
            // layout.
            if (position != m_position)
                setPosition(position);
        }
        result = 0;
        return true;
    case WM_LBUTTONUP:
        if (m_dragging)
            ReleaseCapture();
        m_dragging = false;
        result = 0;
        return true;
    case WM_CAPTURECHANGED:
        // Losing capture to another window ends the drag even without a button-up.
        m_dragging = false;
        result = 0;
        return true;
    case WM_SETFOCUS: {
        // Focus goes to pane 0 when both panes are shown, otherwise to the one shown pane.
        int pane = m_singlePane == kBothPanes ? 0 : m_singlePane;
        if (m_panes[pane] != nullptr)
            SetFocus(m_panes[pane]);
        result = 0;
        return true;
    }
    case WM_NOTIFY:
    case WM_COMMAND:
        // Panes talk to whoever owns the splitter, as if the splitter were not there.
        result = SendMessageA(GetParent(m_hWnd), msg, wParam, lParam);
        return true;
    default:
        return false;
    }
}

} // namespace ui
