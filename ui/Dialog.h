// A dialog from a template of a given module (the language module in the console),
// modal or modeless, run by the layer's one dialog procedure (DialogProcedure.h).
#pragma once

#include "ui/DialogProcedure.h"
#include "ui/MessageLoop.h"

namespace ui {

class Dialog : public DialogProcedure, public MessageFilter {
public:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    // Destroys a modeless dialog that still exists.
    virtual ~Dialog();

    // Runs the dialog's own modal loop; answers end()'s code, -1 when the template
    // cannot be loaded.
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

private:
    static INT_PTR CALLBACK dialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    bool m_modal = false;
    INT_PTR m_endCode = 0;
    bool m_ended = false;
};

} // namespace ui
