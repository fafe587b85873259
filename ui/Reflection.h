// Reflection: a parent hands a control's WM_NOTIFY / WM_COMMAND back to the control as
// a message of the reflected range, so the control's own object can answer it.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace ui {

// The conventional reflected range of Windows controls (the value OLE controls use).
constexpr UINT kReflectBase = WM_USER + 0x1C00;
constexpr UINT kReflectedNotify = kReflectBase + WM_NOTIFY;
constexpr UINT kReflectedCommand = kReflectBase + WM_COMMAND;

// Sends a WM_NOTIFY back to its sender as kReflectedNotify; answers the sender's answer.
inline LRESULT reflectNotify(WPARAM wParam, LPARAM lParam)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || header->hwndFrom == nullptr)
        return 0;
    return SendMessageA(header->hwndFrom, kReflectedNotify, wParam, lParam);
}

// A parent's handling of WM_NOTIFY and control WM_COMMAND that reflects them. False for
// other messages and for menu and accelerator commands (no control to send to).
inline bool reflectNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg == WM_NOTIFY && lParam != 0) {
        result = reflectNotify(wParam, lParam);
        return true;
    }
    if (msg == WM_COMMAND && lParam != 0) {
        result = SendMessageA(reinterpret_cast<HWND>(lParam), kReflectedCommand, wParam, lParam);
        return true;
    }
    return false;
}

} // namespace ui
