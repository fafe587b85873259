/*
 * Takes over a static control that already exists, drawing it as a link and handling its cursor
 * and clicks. attach hooks the window, fixes the target, adds SS_NOTIFY, builds an underlined copy
 * of the control's font and then repaints. onMessage fills the background with the parent's static
 * brush, draws the text in the link colour with that font, and calls navigate on a left-button
 * release. The destructor unhooks the control if it is still subclassed.
 */
#include "ui/HyperLink.h"

#include <shellapi.h>

namespace ui {
namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

} // namespace

HyperLink::~HyperLink()
{
    if (isSubclassing())
        unsubclass();
}

bool HyperLink::attach(HWND control, const std::string& target)
{
    if (control == nullptr || !subclass(control))
        return false;
    // The target is fixed here, so later changes to the control's text do not change where the
    // link leads.
    m_target = target.empty() ? text() : target;
    // A static control tells its parent about clicks only with SS_NOTIFY; we want the
    // clicks ourselves and the hand cursor needs the hit test to reach us.
    SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | SS_NOTIFY);
    LOGFONTA face{};
    // A control that was never given a font falls back to the default GUI font, the one a static
    // control draws with.
    HGDIOBJ base = font() != nullptr ? static_cast<HGDIOBJ>(font()) : GetStockObject(DEFAULT_GUI_FONT);
    GetObjectA(base, sizeof(face), &face);
    face.lfUnderline = TRUE;
    // The underlined font is kept for as long as this object lives, because paint selects it on
    // every draw.
    m_font.reset(CreateFontIndirectA(&face));
    invalidate();
    return true;
}

bool HyperLink::navigate()
{
    HINSTANCE done = ShellExecuteA(parent(), "open", m_target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute's result above 32 means success; 32 and below are error codes.
    return reinterpret_cast<INT_PTR>(done) > 32;
}

void HyperLink::paint(HDC dc)
{
    RECT rect = clientRect();
    HGDIOBJ oldFont = SelectObject(dc, m_font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLinkColour);
    std::string shown = text();
    DrawTextA(dc, shown.c_str(), -1, &rect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Restoring the old font hands the DC back holding what it had before.
    SelectObject(dc, oldFont);
}

bool HyperLink::onMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT rect = clientRect();
        // The dialog's background, as the static control would have it.
        HBRUSH background = reinterpret_cast<HBRUSH>(
            SendMessageA(parent(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd)));
        // The button-face brush is used when the parent returns no brush of its own.
        FillRect(dc, &rect, background != nullptr ? background : GetSysColorBrush(COLOR_BTNFACE));
        paint(dc);
        EndPaint(m_hWnd, &ps);
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        // Only the text is drawn into the given DC; the background is not filled here.
        paint(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        result = TRUE;
        return true;
    // The click fires on release, and navigate's result is ignored.
    case WM_LBUTTONUP:
        navigate();
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace ui
