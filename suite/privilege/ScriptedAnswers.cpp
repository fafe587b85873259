/*
 * Reads the test script variable into a ScriptedAnswer, splitting an "ok:" answer into user,
 * password and optional new password. Each temporary copy of the text is wiped once it has been
 * parsed.
 */
#include "suite/privilege/ScriptedAnswers.h"

#include <windows.h>

#include <vector>

namespace privilege {
namespace {

void Wipe(std::string& text)
{
    if (!text.empty())
        SecureZeroMemory(text.data(), text.size());
}

} // namespace

// Each ScriptedAnswer zeroes its two password strings when it is destroyed.
ScriptedAnswer::~ScriptedAnswer()
{
    Wipe(password);
    Wipe(newPassword);
}

std::optional<ScriptedAnswer> ReadScriptedAnswer()
{
    // A call with no buffer returns the size needed; zero means the variable is unset, so the
    // caller shows the real dialogs.
    DWORD size = GetEnvironmentVariableA(kScriptVariable, nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::vector<char> buffer(size + 1, '\0');
    GetEnvironmentVariableA(kScriptVariable, buffer.data(), size + 1);
    std::string text(buffer.data());
    // The raw buffer is wiped once it has been copied into text, and text itself is wiped before
    // returning.
    SecureZeroMemory(buffer.data(), buffer.size());

    // kind starts as Fail, so "fail", any unknown text and a malformed "ok:" all answer as a
    // dialog that could not be shown.
    ScriptedAnswer answer;
    if (text == "ok") {
        answer.kind = ScriptedAnswer::Kind::Ok;
    } else if (text == "cancel") {
        answer.kind = ScriptedAnswer::Kind::Cancel;
    } else if (text.rfind("ok:", 0) == 0) {
        // Fields split on every colon: "ok:ann:pw:new" gives three fields, while "ok:ann" gives
        // one and stays Fail. A colon inside a password therefore adds a field.
        std::vector<std::string> fields;
        std::size_t start = 3;
        for (;;) {
            std::size_t colon = text.find(':', start);
            fields.push_back(text.substr(start, colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        if (fields.size() == 2 || fields.size() == 3) {
            answer.kind = ScriptedAnswer::Kind::Ok;
            answer.user = fields[0];
            answer.password = fields[1];
            if (fields.size() == 3)
                answer.newPassword = fields[2];
        }
        // The field copies hold the passwords too, so they are wiped before they are freed.
        for (auto& field : fields)
            Wipe(field);
    }
    Wipe(text);
    return answer;
}

} // namespace privilege
