// Message boxes shown through the console's AppMessageBox seam, recorded instead of
// shown, and answered with BoxAnswer() (IDOK unless a test says otherwise).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace admin_test {

struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

inline std::vector<Box>& Boxes()
{
    static std::vector<Box> boxes;
    return boxes;
}

inline int& BoxAnswer()
{
    static int answer = IDOK;
    return answer;
}

inline int RecordBox(HWND owner, const char* text, const char* caption, UINT type)
{
    Boxes().push_back({owner, text ? text : "", caption ? caption : "", type});
    return BoxAnswer();
}

} // namespace admin_test
