#include "ui/DialogProcedure.h"

namespace ui {

namespace {

// A menu item, an accelerator (code 1 with no control) or a control's click (code 0:
// a button's, a toolbar's). A combo box's or list box's selection change comes with
// code 1 from its control and is no command.
bool isUserCommand(WORD code, HWND control)
{
    return code == 0 || (code == 1 && control == nullptr);
}

} // namespace

INT_PTR DialogProcedure::route(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, ObjectOfInit objectOfInit)
{
    // The dialog's own slot, read without a trip to the window server (which a window
    // property costs under Wine), on every message of every dialog and page.
    DialogProcedure* self = reinterpret_cast<DialogProcedure*>(GetWindowLongPtrA(wnd, DWLP_USER));
    if (self == nullptr) {
        // Messages before WM_INITDIALOG (WM_SETFONT) get the default handling.
        if (msg != WM_INITDIALOG)
            return FALSE;
        self = objectOfInit(lParam);
        self->m_hWnd = wnd;
        SetWindowLongPtrA(wnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    }
    return self->dispatch(msg, wParam, lParam);
}

INT_PTR DialogProcedure::dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return onInit() ? TRUE : FALSE;
    case WM_COMMAND:
        if (commandsHeld() && isUserCommand(HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
            return TRUE;
        return onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!routeNotify(reinterpret_cast<NMHDR*>(lParam), result))
            return FALSE;
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
        m_hWnd = nullptr;
        onDestroyed();
        return FALSE;
    default: {
        INT_PTR result = 0;
        return onMessage(msg, wParam, lParam, result) ? result : FALSE;
    }
    }
}

bool DialogProcedure::routeNotify(NMHDR* header, LRESULT& result)
{
    return onNotify(header, result);
}

bool DialogProcedure::onInit()
{
    return true;
}

bool DialogProcedure::onCommand(WORD, WORD, HWND)
{
    return false;
}

bool DialogProcedure::onNotify(NMHDR*, LRESULT&)
{
    return false;
}

bool DialogProcedure::onMessage(UINT, WPARAM, LPARAM, INT_PTR&)
{
    return false;
}

void DialogProcedure::onDestroyed()
{
}

bool DialogProcedure::commandsHeld() const
{
    return false;
}

} // namespace ui
