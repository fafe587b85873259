// Loads the common-control classes the console uses; call once before creating any.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace ui {

inline bool initCommonControls()
{
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_COOL_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES |
        ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_USEREX_CLASSES;
    return InitCommonControlsEx(&icc) != FALSE;
}

// CreateWindowEx of a control with an id, for the typed wrappers below.
inline HWND createControl(const char* className, HWND parent, const RECT& rect, DWORD style, DWORD exStyle, UINT id,
                          const char* text = nullptr)
{
    return CreateWindowExA(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

} // namespace ui
