// An MDI child window: made by the frame's MDI client, DefMDIChildProc as default
// handling, and a chance to see the frame's messages before dispatch (kForwardMsg).
#pragma once

#include "ui/MdiFrame.h"

namespace ui {

class MdiChild : public WindowImpl {
public:
    // rect nullptr: the client's default place and size.
    HWND create(HWND mdiClient, const WindowClass& cls, const char* title, const RECT* rect = nullptr,
                DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, LPARAM param = 0);

    // Taken from the frame's message loop (through kForwardMsg); true = taken.
    virtual bool preTranslateMessage(MSG* msg);

protected:
    // kForwardMsg goes to preTranslateMessage; the rest to DefMDIChildProc.
    LRESULT defaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

} // namespace ui
