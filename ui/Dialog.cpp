#include "ui/Dialog.h"

#include <algorithm>

namespace ui {
namespace {

const char kObjectProperty[] = "VOS.ui.Dialog";

} // namespace

Dialog::~Dialog()
{
    if (!m_modal && m_hWnd != nullptr && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

INT_PTR Dialog::doModal(HINSTANCE module, UINT templateId, HWND parent)
{
    if (m_hWnd != nullptr)
        return -1;
    m_modal = true;
    m_endCode = 0;
    m_ended = false;
    return DialogBoxParamA(module, MAKEINTRESOURCEA(templateId), parent, &Dialog::dialogProc,
                           reinterpret_cast<LPARAM>(this));
}

HWND Dialog::create(HINSTANCE module, UINT templateId, HWND parent)
{
    if (m_hWnd != nullptr)
        return nullptr;
    m_modal = false;
    m_endCode = 0;
    m_ended = false;
    return CreateDialogParamA(module, MAKEINTRESOURCEA(templateId), parent, &Dialog::dialogProc,
                              reinterpret_cast<LPARAM>(this));
}

void Dialog::end(INT_PTR code)
{
    m_endCode = code;
    m_ended = true;
    if (m_hWnd == nullptr)
        return;
    if (m_modal)
        EndDialog(m_hWnd, code);
    else
        DestroyWindow(m_hWnd);
}

void Dialog::centerWindow(HWND over) const
{
    if (m_hWnd == nullptr)
        return;
    if (over == nullptr)
        over = GetWindow(m_hWnd, GW_OWNER);
    if (over != nullptr && (!IsWindowVisible(over) || IsIconic(over)))
        over = nullptr;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(over != nullptr ? over : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    RECT target = area;
    if (over != nullptr)
        GetWindowRect(over, &target);

    RECT own{};
    GetWindowRect(m_hWnd, &own);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    LONG left = (target.left + target.right - width) / 2;
    LONG top = (target.top + target.bottom - height) / 2;
    // A dialog larger than the work area keeps its top-left corner on screen.
    left = std::max(area.left, std::min(left, area.right - width));
    top = std::max(area.top, std::min(top, area.bottom - height));
    SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Dialog::preTranslateMessage(MSG* msg)
{
    if (m_modal || m_hWnd == nullptr)
        return false;
    return IsDialogMessageA(m_hWnd, msg) != FALSE;
}

INT_PTR CALLBACK Dialog::dialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Dialog* self = static_cast<Dialog*>(GetPropA(wnd, kObjectProperty));
    if (self == nullptr) {
        // Messages before WM_INITDIALOG (WM_SETFONT) get the default handling.
        if (msg != WM_INITDIALOG)
            return FALSE;
        self = reinterpret_cast<Dialog*>(lParam);
        self->m_hWnd = wnd;
        SetPropA(wnd, kObjectProperty, self);
    }
    return self->dispatch(msg, wParam, lParam);
}

INT_PTR Dialog::dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return onInit() ? TRUE : FALSE;
    case WM_COMMAND:
        return onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!onNotify(reinterpret_cast<NMHDR*>(lParam), result))
            return FALSE;
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_NCDESTROY:
        RemovePropA(m_hWnd, kObjectProperty);
        m_hWnd = nullptr;
        onDestroyed();
        return FALSE;
    default: {
        INT_PTR result = 0;
        return onMessage(msg, wParam, lParam, result) ? result : FALSE;
    }
    }
}

bool Dialog::onInit()
{
    return true;
}

bool Dialog::onCommand(WORD id, WORD code, HWND)
{
    if (id == IDOK && (code == BN_CLICKED || code == 1)) {
        onOK();
        return true;
    }
    if (id == IDCANCEL && (code == BN_CLICKED || code == 1)) {
        onCancel();
        return true;
    }
    if (code == BN_CLICKED)
        return onButtonClicked(id);
    return false;
}

bool Dialog::onButtonClicked(WORD)
{
    return false;
}

void Dialog::onOK()
{
    end(IDOK);
}

void Dialog::onCancel()
{
    end(IDCANCEL);
}

bool Dialog::onNotify(NMHDR*, LRESULT&)
{
    return false;
}

bool Dialog::onMessage(UINT, WPARAM, LPARAM, INT_PTR&)
{
    return false;
}

void Dialog::onDestroyed()
{
}

} // namespace ui
