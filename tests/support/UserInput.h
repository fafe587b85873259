// What a user does to the windows' lists, trees and toolbars, for the tests and the
// Computer Manager's benchmark: keys pressed on a list with other keys held, clicks on
// a column heading, a tree item, a toolbar button or a dialog's button, and the turn
// of the message loop that follows an action.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "tests/support/DialogDriver.h"
#include "ui/ListViewCtrl.h"
#include "ui/TreeViewCtrl.h"

namespace computers_test {

// Runs what the action posted, as the message loop does before the user sees the
// result.
inline void Settle()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A key pressed on a window, with keys held in the thread's keyboard state.
inline void PressKey(HWND target, WPARAM key, std::initializer_list<int> held = {})
{
    const admin_test::HeldKeys keys(held);
    SendMessageA(target, WM_KEYDOWN, key, 1);
    SendMessageA(target, WM_KEYUP, key, 1 | (3u << 30));
}

// A click of the left button in the middle of a rectangle of a window.
inline void ClickAt(HWND target, const RECT& rect)
{
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(target, WM_LBUTTONUP, 0, at);
}

// A click on a dialog's button through the button's own click handling: an automatic
// radio button takes the tick from the others of its group, and the dialog hears of
// the click as it would from the mouse.
inline void ClickButton(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// A check box clicked only when it does not already show the wanted state.
inline void ChooseCheck(HWND dialog, int id, bool ticked)
{
    if ((IsDlgButtonChecked(dialog, id) == BST_CHECKED) != ticked)
        ClickButton(dialog, id);
}

inline void ClickHeading(const ui::ListViewCtrl& list, int column)
{
    HWND header = reinterpret_cast<HWND>(list.send(LVM_GETHEADER));
    RECT rect{};
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rect));
    ClickAt(header, rect);
}

// A click on the label of a tree's item, once the tree has scrolled to it: posted, as
// the mouse queues it, because a tree follows a pressed button until its release
// comes in; the caller's message loop delivers both. False when the item has no
// label on the screen.
inline bool PostTreeItemClick(const ui::TreeViewCtrl& tree, HTREEITEM item)
{
    tree.send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT label{};
    if (!tree.itemRect(item, label, true))
        return false;
    const LPARAM point = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    PostMessageA(tree.handle(), WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageA(tree.handle(), WM_LBUTTONUP, 0, point);
    return true;
}

inline void ClickToolbarButton(HWND toolbar, WORD command)
{
    RECT rect{};
    SendMessageA(toolbar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&rect));
    ClickAt(toolbar, rect);
}

} // namespace computers_test
