/*
 * Runs a dialog template either modally or modelessly through the shared dialog procedure. doModal
 * and create both pass this object as the init parameter, so route can bind it to the window at
 * WM_INITDIALOG. end() records the code and then closes the window in the way that matches the
 * mode chosen at start. The modal level saved at start lets commandsHeld drop user commands while
 * a later modal window sits above the dialog.
 */
#include "ui/Dialog.h"

#include <algorithm>

namespace ui {

Dialog::~Dialog()
{
    // A modal window is gone once DialogBoxParam returns, so only a modeless one can still need
    // destroying here.
    if (!m_modal && m_hWnd != nullptr && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

INT_PTR Dialog::doModal(HINSTANCE module, UINT templateId, HWND parent)
{
    // One object drives one window at a time; -1 is also what DialogBoxParam answers when it
    // fails.
    if (m_hWnd != nullptr)
        return -1;
    m_modal = true;
    m_endCode = 0;
    m_ended = false;
    // The guard lives until DialogBoxParam returns, so this dialog counts as a modal window for
    // its whole loop and the depth read next includes it.
    const ModalWindow up;
    m_level = ModalWindow::depth();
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
    // A modeless dialog does not add itself, so any modal window opened later raises the depth
    // above m_level and isCovered turns true.
    m_level = ModalWindow::depth();
    return CreateDialogParamA(module, MAKEINTRESOURCEA(templateId), parent, &Dialog::dialogProc,
                              reinterpret_cast<LPARAM>(this));
}

void Dialog::end(INT_PTR code)
{
    m_endCode = code;
    m_ended = true;
    // Called before the window exists or after it is gone, end only records the code.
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
    // A hidden or minimised owner is ignored, so the dialog centres in the work area instead.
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
    // Example: with a target from 0 to 1000 and a width of 400, left = (0 + 1000 - 400) / 2 = 300.
    LONG left = (target.left + target.right - width) / 2;
    LONG top = (target.top + target.bottom - height) / 2;
    // A dialog larger than the work area keeps its top-left corner on screen.
    left = std::max(area.left, std::min(left, area.right - width));
    // Example: with a work area from 0 to 600 and a height of 800, min gives -200 and max raises
    // it to 0.
    top = std::max(area.top, std::min(top, area.bottom - height));
    SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Dialog::preTranslateMessage(MSG* msg)
{
    // DialogBoxParam's own loop already does the keyboard navigation for a modal dialog.
    if (m_modal || m_hWnd == nullptr)
        return false;
    return IsDialogMessageA(m_hWnd, msg) != FALSE;
}

INT_PTR CALLBACK Dialog::dialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Casting to Dialog* first and then converting to the base lets the compiler adjust the
    // pointer, which matters because Dialog has two bases.
    return route(wnd, msg, wParam, lParam,
                 [](LPARAM object) -> DialogProcedure* { return reinterpret_cast<Dialog*>(object); });
}

bool Dialog::commandsHeld() const
{
    return isCovered();
}

bool Dialog::onCommand(WORD id, WORD code, HWND)
{
    // Code 1 comes from an accelerator; BN_CLICKED also covers Enter and Esc turned into IDOK and
    // IDCANCEL.
    if (id == IDOK && (code == BN_CLICKED || code == 1)) {
        onOK();
        return true;
    }
    if (id == IDCANCEL && (code == BN_CLICKED || code == 1)) {
        onCancel();
        return true;
    }
    // Other notifications from controls are left untaken.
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

} // namespace ui
