// Typed calls of a toolbar.
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

namespace ui {

class ToolBarCtrl : public Window {
public:
    using Window::Window;
    HWND create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = 0, UINT id = 0)
    {
        m_hWnd = createControl(TOOLBARCLASSNAMEA, parent, rect, style, exStyle, id);
        if (m_hWnd != nullptr)
            send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
        return m_hWnd;
    }
    HIMAGELIST setImageList(HIMAGELIST images) const
    {
        return reinterpret_cast<HIMAGELIST>(send(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
    }
    void setExtendedStyle(DWORD style) const { send(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style)); }
    bool addButtons(const TBBUTTON* buttons, UINT count) const
    {
        // buttons must point to count entries. The result is false when the toolbar refused them.
        return send(TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons)) != 0;
    }
    int buttonCount() const { return static_cast<int>(send(TB_BUTTONCOUNT)); }
    // The result is -1 when no button carries that command.
    int commandToIndex(UINT command) const { return static_cast<int>(send(TB_COMMANDTOINDEX, command)); }
    RECT itemRect(int index) const
    {
        RECT rect{};
        send(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    // Only the low word of lParam counts: nonzero enables, zero disables.
    bool enableButton(UINT command, bool on) const { return send(TB_ENABLEBUTTON, command, MAKELPARAM(on, 0)) != 0; }
    bool isButtonEnabled(UINT command) const { return send(TB_ISBUTTONENABLED, command) != 0; }
    // The toolbar refits itself to its parent's width. Call it after adding buttons and after the
    // parent is resized.
    void autoSize() const { send(TB_AUTOSIZE); }
};

} // namespace ui
