// A thin wrapper of a window handle: typed calls, no ownership, no message handling.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Copying or destroying a Window object never touches the window itself. Several objects may name
// one HWND, and a stale handle stays stored until attach or detach replaces it.
class Window {
public:
    Window() = default;
    explicit Window(HWND wnd) : m_hWnd(wnd) {}

    HWND handle() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The handle held before is dropped without being destroyed.
    void attach(HWND wnd) { m_hWnd = wnd; }
    HWND detach()
    {
        HWND wnd = m_hWnd;
        m_hWnd = nullptr;
        return wnd;
    }
    // A null handle is refused before IsWindow is asked.
    bool isWindow() const { return m_hWnd != nullptr && IsWindow(m_hWnd) != FALSE; }

    LRESULT send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        // The call returns only after the target's procedure has answered; post() queues the
        // message and returns at once.
        return SendMessageA(m_hWnd, msg, wParam, lParam);
    }
    bool post(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return PostMessageA(m_hWnd, msg, wParam, lParam) != FALSE;
    }

    // m_hWnd keeps the dead handle afterwards, so isWindow() is the way to tell.
    bool destroy() { return DestroyWindow(m_hWnd) != FALSE; }
    bool show(int command) const { return ShowWindow(m_hWnd, command) != FALSE; }
    bool enable(bool on) const { return EnableWindow(m_hWnd, on ? TRUE : FALSE) != FALSE; }
    bool move(const RECT& rect, bool repaint = true) const
    {
        // MoveWindow wants a size, not a corner. For example, {10, 20, 110, 70} becomes position
        // 10,20 with size 100 by 50.
        return MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          repaint ? TRUE : FALSE) != FALSE;
    }
    bool invalidate(bool erase = true) const { return InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE) != FALSE; }
    bool update() const { return UpdateWindow(m_hWnd) != FALSE; }

    RECT clientRect() const
    {
        RECT rect{};
        GetClientRect(m_hWnd, &rect);
        return rect;
    }
    RECT windowRect() const
    {
        RECT rect{};
        GetWindowRect(m_hWnd, &rect);
        return rect;
    }

    HWND parent() const { return GetParent(m_hWnd); }
    HWND setParent(HWND parent) const { return SetParent(m_hWnd, parent); }
    HWND item(int id) const { return GetDlgItem(m_hWnd, id); }
    int id() const { return GetDlgCtrlID(m_hWnd); }
    DWORD style() const { return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    DWORD exStyle() const { return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }

    bool setText(const char* text) const { return SetWindowTextA(m_hWnd, text) != FALSE; }
    std::string text() const
    {
        // One extra char leaves room for the terminating null that GetWindowTextA writes.
        std::string result(static_cast<size_t>(GetWindowTextLengthA(m_hWnd)) + 1, '\0');
        // The string is cut to the count actually copied. A title of "abc" gives a buffer of 4 and
        // a result of 3. An empty title, or a failing call, gives an empty string.
        result.resize(static_cast<size_t>(GetWindowTextA(m_hWnd, result.data(), static_cast<int>(result.size()))));
        return result;
    }

    HFONT font() const { return reinterpret_cast<HFONT>(send(WM_GETFONT)); }
    void setFont(HFONT font, bool redraw = true) const
    {
        // The font travels in wParam and the redraw flag in lParam.
        send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
    }

protected:
    // Protected so that the create() calls of derived controls can store the handle they made.
    HWND m_hWnd = nullptr;
};

} // namespace ui
