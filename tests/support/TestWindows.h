// Windows for the window-layer tests: an object whose handling is a lambda, and a
// plain top-level parent to put controls in.
#pragma once

#include "ui/WindowImpl.h"

#include <functional>

namespace ui_test {

using Handler = std::function<bool(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

class LambdaWindow : public ui::WindowImpl {
public:
    Handler handler;
    std::function<void(HWND)> finalMessage;

    using ui::WindowImpl::defaultProc;

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        return handler && handler(m_hWnd, msg, wParam, lParam, result);
    }
    void onFinalMessage(HWND wnd) override
    {
        if (finalMessage)
            finalMessage(wnd);
    }
};

inline const ui::WindowClass& testClass()
{
    static const ui::WindowClass* cls = ui::registerWindowClass(
        "VOS_UiTestWindow", CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), LoadCursorA(nullptr, IDC_ARROW));
    return *cls;
}

// A top-level window whose client area is width x height. Not shown unless asked:
// without a window manager, Wine waits up to two seconds for a shown window to go.
inline HWND createTopLevel(ui::WindowImpl& window, int width = 640, int height = 480, HMENU menu = nullptr,
                           bool shown = false)
{
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, menu != nullptr, 0);
    OffsetRect(&rect, 20 - rect.left, 20 - rect.top);
    HWND wnd = window.create(testClass(), nullptr, &rect, "ui test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, menu);
    if (wnd != nullptr && shown)
        ShowWindow(wnd, SW_SHOWNORMAL);
    return wnd;
}

} // namespace ui_test
