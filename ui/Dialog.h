// A dialog from a template of a given module (the language module in the console),
// modal or modeless, run by the layer's one dialog procedure (DialogProcedure.h).
#pragma once

#include "ui/DialogProcedure.h"
#include "ui/MessageLoop.h"
#include "ui/ModalWindow.h"

namespace ui {

class Dialog : public DialogProcedure, public MessageFilter {
public:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    // Destroys a modeless dialog that still exists.
    virtual ~Dialog();

    // Runs the dialog's own modal loop, counted as a modal window while it runs;
    // answers end()'s code, -1 when the template cannot be loaded.
    INT_PTR doModal(HINSTANCE module, UINT templateId, HWND parent);
    // Modeless: the window, or nullptr. The caller's loop must let preTranslateMessage
    // see the messages for keyboard navigation.
    HWND create(HINSTANCE module, UINT templateId, HWND parent);

    // Ends a modal dialog with `code`, or destroys a modeless one (code kept).
    void end(INT_PTR code);
    INT_PTR endCode() const { return m_endCode; }
    // The code a later end(endCode()) ends with, for a dialog whose answer is settled
    // before the user closes it; the dialog stays open.
    void setEndCode(INT_PTR code) { m_endCode = code; }
    // end() was called since the dialog was made; a modal dialog's window lives on
    // until its loop sees it.
    bool hasEnded() const { return m_ended; }
    bool isModal() const { return m_modal; }
    // How many modal windows were up when the dialog took over, a modal dialog's own
    // included (ModalWindow.h).
    int level() const { return m_level; }
    // A modal window is up above this dialog: a command reaching it now was queued
    // before that window came, or sent by another program.
    bool isCovered() const { return ModalWindow::isAbove(m_level); }

    // Centres the dialog over `over` (its owner when null; the work area of its
    // monitor when it has none, or the owner is hidden or minimised), kept inside
    // that work area.
    void centerWindow(HWND over = nullptr) const;

    // IsDialogMessage for a modeless dialog.
    bool preTranslateMessage(MSG* msg) override;

protected:
    // WM_COMMAND. The default sends IDOK and IDCANCEL to onOK / onCancel and button
    // clicks to onButtonClicked. True = taken.
    bool onCommand(WORD id, WORD code, HWND control) override;
    virtual bool onButtonClicked(WORD id);
    virtual void onOK();
    virtual void onCancel();
    // Held while a modal window is up above the dialog: the topmost modal window
    // answers its own buttons, the ones beneath it none.
    bool commandsHeld() const override;

private:
    static INT_PTR CALLBACK dialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    bool m_modal = false;
    int m_level = 0;
    INT_PTR m_endCode = 0;
    bool m_ended = false;
};

} // namespace ui
