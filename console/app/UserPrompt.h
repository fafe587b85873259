#pragma once
// The one way the console asks the person in front of it: message boxes, the
// questions of its own dialogs, and the shell's computer browser. Every window and
// command asks through Prompt(), so that a test answers in the user's place
// (tests/support/FakeUser.h) and the console's logic runs headless; the program
// itself never puts another one in place.

#include <windows.h>

#include <string>

namespace ui {
class Dialog;
} // namespace ui

class UserPrompt {
public:
    virtual ~UserPrompt() = default;

    // A message box, same contract as MessageBoxA: the id of the button chosen. A
    // null text or caption is shown empty.
    virtual int Tell(HWND owner, const char* text, const char* caption, UINT type) = 0;
    // A dialog that puts a question and ends with the answer, modal over owner from
    // templateId of module: its end code (-1 when the template cannot be loaded).
    virtual INT_PTR Ask(ui::Dialog& question, HINSTANCE module, UINT templateId, HWND owner) = 0;
    // The shell's browser of the computers on the network: false when the user
    // cancelled it, else name holds the computer chosen.
    virtual bool ChooseComputer(HWND owner, std::string& name) = 0;
};

// The one in force: the system's own boxes and dialogs unless a test put its own in
// place.
UserPrompt& Prompt();
// Puts prompt in force (nullptr: the system's again) and answers the one it replaced
// (nullptr for the system's).
UserPrompt* ReplacePrompt(UserPrompt* prompt);
