// Holds a window's drawing while many changes are made to it, and has it drawn once,
// whole, when the holder goes: a list that draws itself after every one of thousands
// of rows takes seconds where the rows alone take milliseconds.
#pragma once

#include <windows.h>

namespace ui {

class RedrawHeld {
public:
    explicit RedrawHeld(HWND wnd) : m_hWnd(wnd) { SendMessageA(m_hWnd, WM_SETREDRAW, FALSE, 0); }
    ~RedrawHeld()
    {
        SendMessageA(m_hWnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    RedrawHeld(const RedrawHeld&) = delete;
    RedrawHeld& operator=(const RedrawHeld&) = delete;

private:
    HWND m_hWnd;
};

} // namespace ui
