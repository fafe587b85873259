/*
 * Makes the child by sending WM_MDICREATE to the MDI client instead of calling CreateWindowEx.
 * Default handling goes to DefMDIChildProc, except kForwardMsg, whose lParam carries the frame
 * loop's MSG to preTranslateMessage.
 */
#include "ui/MdiChild.h"

namespace ui {

HWND MdiChild::create(HWND mdiClient, const WindowClass& cls, const char* title, const RECT* rect, DWORD style,
                      LPARAM param)
{
    if (m_hWnd != nullptr || mdiClient == nullptr)
        return nullptr;
    MDICREATESTRUCTA mcs{};
    mcs.szClass = cls.name.c_str();
    mcs.szTitle = title;
    mcs.hOwner = cls.instance;
    // CW_USEDEFAULT leaves both the place and the size to the MDI client.
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    if (rect != nullptr) {
        mcs.x = rect->left;
        mcs.y = rect->top;
        mcs.cx = rect->right - rect->left;
        mcs.cy = rect->bottom - rect->top;
    }
    mcs.style = style;
    mcs.lParam = param;
    expectWindow(cls.baseProc);
    HWND wnd = reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    // The expectation is set only around the send and is cleared even when creation fails.
    forgetExpectedWindow();
    return wnd;
}

bool MdiChild::preTranslateMessage(MSG*)
{
    return false;
}

LRESULT MdiChild::defaultProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kForwardMsg)
        return preTranslateMessage(reinterpret_cast<MSG*>(lParam)) ? TRUE : FALSE;
    return DefMDIChildProcA(m_hWnd, msg, wParam, lParam);
}

} // namespace ui
