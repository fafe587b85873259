// WindowProbe.exe: lets the run scripts watch a program's windows from outside it,
// in the same (virtual) desktop, without fixed sleeps.
//
//   WindowProbe wait  <class> <seconds> <result file> [<passing class>]
//       Waits until a visible top-level window of the class exists, answers
//       messages, and no window of the passing class (a splash screen) shows any
//       more. The result file
//       gets "up", a tab and the window's title; on timeout "timeout", a tab and the
//       texts of the dialog boxes that were showing (a message box that stopped the
//       program names the reason), or "no window".
//   WindowProbe close <class> <seconds> <result file>
//       Asks the window to close (WM_CLOSE) and waits until it is gone: "closed", or
//       "timeout" with the texts of the dialog boxes showing.
//   WindowProbe menu <class> <seconds> <result file>
//       Writes "menu" when the window has a menu bar, then a line per popup: its
//       text, a tab, then each item as "text=id" separated by tabs ("-" for a
//       separator). Under Wine a menu cannot be read from another process, so only
//       the first line can be relied on there.
//   WindowProbe dismiss <caption> <seconds> <result file>
//       Waits for a dialog box with that caption, writes "dismissed", a tab and its
//       texts, and presses its default button.
//
// The answer goes to a file because a program started inside a Wine virtual desktop
// has no console the script could read. Exit code 0 on success, 1 on timeout, 2 on
// bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kPollMilliseconds = 200;
constexpr char kDialogClass[] = "#32770";

std::string WindowText(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The caption and every static text of each visible dialog box, on one line each.
std::string ShowingDialogs()
{
    std::string texts;
    HWND dialog = nullptr;
    while ((dialog = FindWindowExA(nullptr, dialog, kDialogClass, nullptr)) != nullptr) {
        if (!IsWindowVisible(dialog))
            continue;
        std::string line = "[" + WindowText(dialog) + "]";
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char cls[32] = {};
            GetClassNameA(child, cls, sizeof cls);
            if (lstrcmpiA(cls, "Static") == 0) {
                const std::string text = WindowText(child);
                if (!text.empty())
                    line += " " + text;
            }
        }
        for (char& c : line)
            if (c == '\r' || c == '\n' || c == '\t')
                c = ' ';
        texts += (texts.empty() ? "" : " | ") + line;
    }
    return texts;
}

HWND VisibleWindow(const char* cls)
{
    HWND window = FindWindowA(cls, nullptr);
    return window && IsWindowVisible(window) ? window : nullptr;
}

bool WriteResult(const char* path, const std::string& text)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fputs((text + "\n").c_str(), file) >= 0;
    return std::fclose(file) == 0 && written;
}

// Polls `done` until it answers true or the time is up.
template <typename Done> bool PollUntil(DWORD seconds, Done done)
{
    const ULONGLONG deadline = GetTickCount64() + 1000ull * seconds;
    for (;;) {
        if (done())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(kPollMilliseconds);
    }
}

std::string MenuItemText(HMENU menu, int position)
{
    char text[256] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

std::string MenuBarText(HMENU bar)
{
    std::string lines;
    for (int popup = 0; popup < GetMenuItemCount(bar); ++popup) {
        lines += MenuItemText(bar, popup);
        HMENU items = GetSubMenu(bar, popup);
        for (int item = 0; items && item < GetMenuItemCount(items); ++item) {
            const UINT state = GetMenuState(items, item, MF_BYPOSITION);
            lines += "\t";
            lines += (state & MF_SEPARATOR)
                ? std::string("-")
                : MenuItemText(items, item) + "=" + std::to_string(GetMenuItemID(items, item));
        }
        lines += "\n";
    }
    return lines;
}

HWND VisibleDialog(const char* caption)
{
    HWND dialog = FindWindowA(kDialogClass, caption);
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

std::string TimeoutText()
{
    const std::string dialogs = ShowingDialogs();
    return "timeout\t" + (dialogs.empty() ? std::string("no window") : dialogs);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: WindowProbe wait|close|menu|dismiss <class or caption> <seconds> <result file> [<passing "
                     "class>]\n");
        return 2;
    }
    const std::string verb = argv[1];
    const char* cls = argv[2];
    const DWORD seconds = std::strtoul(argv[3], nullptr, 10);
    const char* result = argv[4];
    const char* passing = argc == 6 ? argv[5] : nullptr;

    if (verb == "wait") {
        HWND window = nullptr;
        auto ready = [&] {
            window = VisibleWindow(cls);
            DWORD_PTR answer = 0;
            return window != nullptr && (passing == nullptr || VisibleWindow(passing) == nullptr) &&
                SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0;
        };
        if (PollUntil(seconds, ready))
            return WriteResult(result, "up\t" + WindowText(window)) ? 0 : 1;
        WriteResult(result, TimeoutText());
        return 1;
    }
    if (verb == "close") {
        if (HWND window = FindWindowA(cls, nullptr))
            PostMessageA(window, WM_CLOSE, 0, 0);
        if (PollUntil(seconds, [&] { return FindWindowA(cls, nullptr) == nullptr; }))
            return WriteResult(result, "closed") ? 0 : 1;
        WriteResult(result, TimeoutText());
        return 1;
    }
    if (verb == "menu") {
        HWND window = nullptr;
        if (PollUntil(seconds, [&] { return (window = VisibleWindow(cls)) != nullptr; }) && GetMenu(window))
            return WriteResult(result, "menu\n" + MenuBarText(GetMenu(window))) ? 0 : 1;
        WriteResult(result, window ? "no menu" : TimeoutText());
        return 1;
    }
    if (verb == "dismiss") {
        HWND dialog = nullptr;
        if (PollUntil(seconds, [&] { return (dialog = VisibleDialog(cls)) != nullptr; })) {
            const std::string texts = ShowingDialogs();
            const LRESULT button = SendMessageA(dialog, DM_GETDEFID, 0, 0);
            const WORD id = HIWORD(button) == DC_HASDEFID ? LOWORD(button) : IDOK;
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
            return WriteResult(result, "dismissed\t" + texts) ? 0 : 1;
        }
        WriteResult(result, TimeoutText());
        return 1;
    }
    std::fprintf(stderr, "WindowProbe: unknown verb %s\n", verb.c_str());
    return 2;
}
