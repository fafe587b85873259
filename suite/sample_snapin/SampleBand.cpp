/*
 * Builds the side-bar band: a child window holding two labelled edit fields, one for the group's
 * greeting and one for the all-groups note. Create registers the window class once per module and
 * passes the Band through the creation parameters; WindowProc stores that pointer in the window's
 * user data and uses it to mark edits. Show fills the fields with m_showing raised so the
 * resulting change notices do not count as edits, and Read copies the fields back. WM_NCDESTROY
 * clears the Band's handles, so the window may be destroyed by its parent or by Destroy, in either
 * order.
 */
#include "suite/sample_snapin/SampleBand.h"

#include <string>

#include "suite/sample_snapin/SampleConfig.h"
#include "suite/sample_snapin/SampleFault.h"

namespace sample {

namespace {

constexpr int kBandWidth = 180;
constexpr int kBandHeight = 120;

// Sizes the buffer from the current text length plus one for the NUL that GetWindowTextA writes,
// then trims that NUL, so an empty field yields an empty string.
std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

Band::~Band()
{
    Destroy();
}

HWND Band::Create(HINSTANCE module, HWND parent, const std::string& instance)
{
    m_instance = instance;
    WNDCLASSA windowClass = {};
    // A second band in the same module finds the class already registered and reuses it rather
    // than failing in RegisterClassA.
    if (!GetClassInfoA(module, kBandClassName, &windowClass)) {
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        // Standard form for a system colour brush: the colour index plus one.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kBandClassName;
        if (!RegisterClassA(&windowClass))
            return nullptr;
    }
    // Passing this as the creation parameter lets WindowProc bind the window to this Band at
    // WM_NCCREATE, before any later message needs it.
    m_window = CreateWindowExA(0, kBandClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kBandWidth,
                               kBandHeight, parent, nullptr, module, this);
    if (m_window)
        Layout(module);
    return m_window;
}

void Band::Layout(HINSTANCE module)
{
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    // Every child is 6 pixels in from each side, so 168 of the 180 pixels wide; only the edit
    // fields carry ES_AUTOHSCROLL, so only they get the sunken client edge. Labels use id -1,
    // since nothing looks them up.
    auto child = [&](const char* className, const char* text, DWORD style, int y, int height, int id) {
        HWND window = CreateWindowExA(style & ES_AUTOHSCROLL ? WS_EX_CLIENTEDGE : 0, className, text,
                                      WS_CHILD | WS_VISIBLE | style, 6, y, kBandWidth - 12, height, m_window,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
        SendMessageA(window, WM_SETFONT, font, FALSE);
        return window;
    };
    child("STATIC", "Greeting (this group):", 0, 6, 16, -1);
    // Rows stack down the 120-pixel band: label at 6 (16 high), edit at 24 (22 high), label at 54,
    // edit at 72, ending at 94.
    m_greeting = child("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, 24, 22, kGreetingEditId);
    child("STATIC", "Note (all groups):", 0, 54, 16, -1);
    m_note = child("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, 72, 22, kNoteEditId);
}

void Band::Destroy()
{
    // The parent's destruction may already have taken the window, in which case only the handles
    // are cleared.
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
    m_greeting = nullptr;
    m_note = nullptr;
}

void Band::Show(const Settings& settings)
{
    if (!m_window)
        return;
    // Setting an edit control's text sends EN_CHANGE synchronously; the flag makes WindowProc
    // ignore those, so a load is not taken for a user edit.
    m_showing = true;
    SetWindowTextA(m_greeting, settings.greeting.c_str());
    SetWindowTextA(m_note, settings.note.c_str());
    m_showing = false;
}

void Band::Read(Settings& settings) const
{
    if (!m_window)
        return;
    settings.greeting = WindowText(m_greeting);
    settings.note = WindowText(m_note);
}

LRESULT CALLBACK Band::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message carrying the creation parameters; messages before it find
    // no Band in the user data and go straight to the default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* band = reinterpret_cast<Band*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // EN_CHANGE arrives at the parent as WM_COMMAND with the notice in the high word and the
    // field's control id in the low word.
    if (band && message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && !band->m_showing) {
        band->m_edited = true;
        // Served from the console's message loop, outside any request: a fault here
        // is one of the console's own.
        if (Config(band->m_instance).Number("FaultOnEdit", 0) != 0)
            FaultWriting(LOWORD(wParam));
    }
    // WM_NCDESTROY is the window's last message. The Band is reset only if it still points at this
    // window, so a Band that already holds a newer window keeps it.
    if (band && message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        if (band->m_window == window) {
            band->m_window = nullptr;
            band->m_greeting = nullptr;
            band->m_note = nullptr;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace sample
