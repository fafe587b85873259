// Runs a modal settings dialog with a script: once the dialog has opened, the
// script works its controls as a user would (on the dialog's own thread, inside
// its modal loop) and ends it. Keys held during a step are set in the thread's
// keyboard state, where GetKeyState reads them. A dialog that the console makes
// and runs itself gets its script through ScriptOnOpen.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "tests/support/TestWindows.h"
#include "ui/Dialog.h"

namespace admin_test {

// Posted by the opening dialog to itself: the script runs before the dialog shows
// (a modal dialog shows when its loop first finds no message waiting), so a script
// that ends it spares the wait for a shown window to go.
inline constexpr UINT kRunScriptMessage = WM_APP + 77;

// The controls of an open dialog.
class DialogControls {
public:
    DialogControls(HWND dialog, const ui::Dialog& owner) : m_dialog(dialog), m_owner(owner) {}

    HWND handle() const { return m_dialog; }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    // A click through the button's own click handling: an automatic radio button
    // takes the tick from the others of its group, a check box turns over, and the
    // button reports the click to the dialog.
    void Click(int id) const { SendMessageA(Item(id), BM_CLICK, 0, 0); }
    // A check box clicked until it shows the wanted state.
    void Choose(int id, bool ticked = true) const
    {
        if (Ticked(id) != ticked)
            Click(id);
    }
    // A key pressed on the focused control, handled by the dialog manager as the
    // dialog's loop hands it over.
    void Press(int key) const
    {
        MSG msg{};
        msg.hwnd = GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(key);
        IsDialogMessageA(m_dialog, &msg);
    }
    // Typing into an edit: the edit reports EN_CHANGE itself.
    void Type(int id, const std::string& text) const { SetWindowTextA(Item(id), text.c_str()); }
    // Typing key by key into an edit that has the focus, each character handed over
    // by the dialog manager: the edit's own limits hold, as they do for a user.
    void TypeKeys(int id, const std::string& text) const
    {
        SetFocus(Item(id));
        for (const char c : text) {
            MSG msg{};
            msg.hwnd = GetFocus();
            msg.message = WM_CHAR;
            msg.wParam = static_cast<unsigned char>(c);
            msg.lParam = 1;
            IsDialogMessageA(m_dialog, &msg);
        }
    }
    std::string Text(int id) const
    {
        char text[1024] = {};
        GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    bool Ticked(int id) const { return IsDlgButtonChecked(m_dialog, id) == BST_CHECKED; }
    bool Open() const { return IsWindow(m_dialog) && !m_owner.hasEnded(); }

private:
    HWND m_dialog;
    const ui::Dialog& m_owner;
};

// Holds keys down in the calling thread's keyboard state for as long as it lives.
class HeldKeys {
public:
    HeldKeys(std::initializer_list<int> keys)
    {
        GetKeyboardState(m_before);
        BYTE state[256];
        GetKeyboardState(state);
        for (int key : keys)
            state[key] |= 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(m_before); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE m_before[256] = {};
};

// Adds the script to a dialog class: the script runs once the dialog has opened.
template <class Dialog> class Scripted : public Dialog {
public:
    using Dialog::Dialog;
    std::function<void(const DialogControls&)> script;

protected:
    bool onInit() override
    {
        const bool result = Dialog::onInit();
        PostMessageA(this->handle(), kRunScriptMessage, 0, 0);
        return result;
    }
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override
    {
        if (msg != kRunScriptMessage)
            return Dialog::onMessage(msg, wParam, lParam, result);
        if (script)
            script(DialogControls(this->handle(), *this));
        result = TRUE;
        return true;
    }
};

// The script of a dialog that other code makes and runs modally (a question the
// console asks through Prompt()), run as Scripted runs its own: made just before the
// dialog's doModal, it posts a message to a window of its own, which the dialog's
// modal loop hands over once the dialog has opened and before it shows. A dialog
// that never opened (no template) leaves the message to a window gone by then.
class ScriptOnOpen {
public:
    ScriptOnOpen(const ui::Dialog& dialog, std::function<void(const DialogControls&)> script)
        : m_dialog(dialog), m_script(std::move(script))
    {
        m_window.handler = [this](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
            if (msg != kRunScriptMessage)
                return false;
            if (m_dialog.handle() != nullptr && !m_dialog.hasEnded())
                m_script(DialogControls(m_dialog.handle(), m_dialog));
            result = 0;
            return true;
        };
        if (m_window.create(ui_test::testClass(), HWND_MESSAGE, nullptr, nullptr, 0) != nullptr)
            PostMessageA(m_window.handle(), kRunScriptMessage, 0, 0);
    }
    ScriptOnOpen(const ScriptOnOpen&) = delete;
    ScriptOnOpen& operator=(const ScriptOnOpen&) = delete;

private:
    const ui::Dialog& m_dialog;
    std::function<void(const DialogControls&)> m_script;
    ui_test::LambdaWindow m_window;
};

} // namespace admin_test
