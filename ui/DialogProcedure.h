// The one dialog procedure of the window layer, shared by dialogs and property pages:
// it stores the object in the dialog's DWLP_USER at WM_INITDIALOG and calls its virtual
// handlers from then on, until the window is gone (DWLP_USER is this procedure's, no
// dialog of ours keeps anything else there). Each kind says only how WM_INITDIALOG's lParam names its
// object.
#pragma once

#include "ui/Window.h"

#include <commctrl.h>

namespace ui {

class DialogProcedure : public Window {
public:
    DialogProcedure(const DialogProcedure&) = delete;
    DialogProcedure& operator=(const DialogProcedure&) = delete;

protected:
    DialogProcedure() = default;
    virtual ~DialogProcedure() = default;

    // The object that WM_INITDIALOG's lParam names.
    using ObjectOfInit = DialogProcedure* (*)(LPARAM lParam);
    // The body of a dialog procedure: finds the object (by objectOfInit at
    // WM_INITDIALOG, stored on the window after that) and dispatches to it.
    static INT_PTR route(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, ObjectOfInit objectOfInit);

    // WM_INITDIALOG. True lets Windows focus the first control.
    virtual bool onInit();
    // WM_COMMAND; true = taken.
    virtual bool onCommand(WORD id, WORD code, HWND control);
    // WM_NOTIFY; true = taken with result (the dialog's DWLP_MSGRESULT).
    virtual bool onNotify(NMHDR* header, LRESULT& result);
    // Every other message; true = taken, result being the dialog procedure's own answer
    // (a brush for WM_CTLCOLOR*, TRUE after setting DWLP_MSGRESULT for the rest).
    virtual bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    // After the dialog window is gone (WM_NCDESTROY).
    virtual void onDestroyed();
    // While true, the commands the user gives (a menu item, an accelerator, a
    // button's click, or the same sent by another program) are taken and dropped
    // before onCommand sees them; a control's other notifications still come.
    virtual bool commandsHeld() const;

private:
    // Where WM_NOTIFY goes first: onNotify, unless the kind has notifications of its
    // own to answer before its users see the rest.
    virtual bool routeNotify(NMHDR* header, LRESULT& result);
    INT_PTR dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
};

} // namespace ui
