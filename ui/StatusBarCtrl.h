// Typed calls of a status bar.
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

#include <string>
#include <vector>

namespace ui {

class StatusBarCtrl : public Window {
public:
    // Sets the simple pane's text; while the bar is simple, part 0 reads it back.
    static constexpr int kSimplePane = 255;

    using Window::Window;
    HWND create(HWND parent, const char* text, DWORD style, UINT id)
    {
        m_hWnd = CreateStatusWindowA(static_cast<LONG>(style), text, parent, id);
        return m_hWnd;
    }
    // Right edges of the parts; -1 runs a part to the bar's end.
    bool setParts(const std::vector<int>& rightEdges) const
    {
        return send(SB_SETPARTS, rightEdges.size(), reinterpret_cast<LPARAM>(rightEdges.data())) != 0;
    }
    int partCount() const { return static_cast<int>(send(SB_GETPARTS, 0, 0)); }
    // The bar's window text is its first pane's.
    using Window::setText;
    bool setText(int pane, const char* text, UINT drawFlags = 0) const
    {
        return send(SB_SETTEXTA, static_cast<WPARAM>(pane) | drawFlags, reinterpret_cast<LPARAM>(text)) != 0;
    }
    std::string paneText(int pane) const
    {
        std::string text(LOWORD(send(SB_GETTEXTLENGTHA, static_cast<WPARAM>(pane))) + 1u, '\0');
        text.resize(LOWORD(send(SB_GETTEXTA, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }
    RECT partRect(int pane) const
    {
        RECT rect{};
        send(SB_GETRECT, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    void setSimple(bool on) const { send(SB_SIMPLE, on ? TRUE : FALSE); }
    bool isSimple() const { return send(SB_ISSIMPLE) != FALSE; }
};

} // namespace ui
