/*
 * Asks the system for an error code's text in a buffer the system allocates, frees it on return,
 * and strips trailing line ends and spaces.
 */
#include "console/app/SystemMessage.h"

#include "handles/WinHandles.h"

std::string SystemMessage(DWORD code)
{
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    const handles::LocalMemory block(text);
    // A failed lookup leaves text null, which gives an empty result.
    std::string result = text != nullptr ? text : "";
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return result;
}
