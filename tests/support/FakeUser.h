// The user as the tests play it: every box the console shows through Prompt()
// (console/app/UserPrompt.h) is recorded instead of shown and answered from a
// script, and so are its questions (or a question runs for real and the test works
// it) and the computer browser. In force from its construction to its destruction,
// when the one before it comes back.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/app/UserPrompt.h"
#include "tests/support/DialogDriver.h"
#include "ui/Dialog.h"
#include "ui/ModalWindow.h"

namespace vos_test {

struct ToldBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

class FakeUser : public UserPrompt {
public:
    FakeUser() : m_before(ReplacePrompt(this)) {}
    ~FakeUser() override { ReplacePrompt(m_before); }
    FakeUser(const FakeUser&) = delete;
    FakeUser& operator=(const FakeUser&) = delete;

    // Boxes, in the order shown; each is answered with the next of answers, then
    // with answer once the script has run out.
    std::vector<ToldBox> told;
    std::deque<int> answers;
    int answer = IDOK;
    // Runs while each box is up (it is in told already), as whatever the box's own
    // message loop would let through meanwhile.
    std::function<void(const ToldBox&)> whileUp;

    // The templates of the questions asked, in order, each answered with
    // questionAnswer; with a questionScript, each question is shown as the console
    // shows it and the script works it as the user would, and its own end code is
    // the answer.
    std::vector<UINT> questions;
    INT_PTR questionAnswer = IDCANCEL;
    std::function<void(const admin_test::DialogControls&)> questionScript;

    // What the computer browser answers; nothing: the user cancels it.
    std::optional<std::string> computer;
    int browses = 0;

    // Each answer stands in for a modal window, up while it is given: the console's
    // windows hold their commands meanwhile as they would under the real one.
    int Tell(HWND owner, const char* text, const char* caption, UINT type) override
    {
        const ui::ModalWindow box;
        told.push_back({owner, text ? text : "", caption ? caption : "", type});
        // A copy: a box shown meanwhile grows told.
        if (whileUp)
            whileUp(ToldBox(told.back()));
        if (answers.empty())
            return answer;
        const int next = answers.front();
        answers.pop_front();
        return next;
    }

    INT_PTR Ask(ui::Dialog& question, HINSTANCE module, UINT templateId, HWND owner) override
    {
        questions.push_back(templateId);
        if (questionScript) {
            const admin_test::ScriptOnOpen user(question, questionScript);
            return question.doModal(module, templateId, owner);
        }
        const ui::ModalWindow up;
        return questionAnswer;
    }

    bool ChooseComputer(HWND, std::string& name) override
    {
        const ui::ModalWindow browser;
        ++browses;
        if (!computer)
            return false;
        name = *computer;
        return true;
    }

    // The texts of the boxes, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const ToldBox& box : told)
            texts.push_back(box.text);
        return texts;
    }

private:
    UserPrompt* m_before;
};

} // namespace vos_test
