/*
 * Paints a toolbar-based command bar in a flat look and frames the menus it drops.
 * doTrackPopupMenu records the open button's rectangle, installs a CBT hook on this thread under
 * the window-creation lock, and runs the base tracking. The hook gives each new menu window a flat
 * frame whose open gap is as wide as that button, and keeps the bar's list of open menu windows.
 * Custom draw sends each button through DrawButton, which reads the palette that UpdateXPColors
 * sets; settings and theme changes refresh it. A TBN_DROPDOWN notification sets the button
 * rectangle and a one-shot mark that the next highlighted button drawn takes.
 */
#include "ui/CommandBarXP.h"

#include "ui/CommandBarLocks.h"
#include "ui/FlatMenuWindow.h"
#include "ui/XPDrawing.h"
#include "ui/XPMenuItem.h"
#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"

#include <commctrl.h>

#include <cstring>
#include <string>

namespace ui {

namespace {

// One set for the whole process; every bar and every temporary bar paints with it.
XPPalette g_palette{};

// One tracking at a time: the bar tracking a popup, its creation hook, the button the
// next popup drops from (emptied once that popup's window exists), and whether a
// toolbar's drop-down asked for the open-bottom look of its button.
CCommandBarXPCtrl* g_currentBar = nullptr;
// Set only while doTrackPopupMenu runs the base tracking; CbtHook passes negative codes on through
// it.
handles::Hook g_cbtHook;
RECT g_buttonRect{};
bool g_dropDownMark = false;

// Class name of system menu windows; the buffer in IsMenuWindow holds its six characters and the
// NUL.
constexpr char kMenuWindowClass[] = "#32768";

bool IsMenuWindow(HWND wnd)
{
    char name[7] = {};
    return GetClassNameA(wnd, name, sizeof(name)) > 0 && std::strcmp(name, kMenuWindowClass) == 0;
}

// The image as a one-colour silhouette, for disabled buttons and hot buttons' shadows.
void DrawSilhouette(HDC dc, HIMAGELIST images, int index, int x, int y, COLORREF colour)
{
    // Nothing is drawn when the image list cannot give an icon for the index.
    const handles::Icon icon(ImageList_GetIcon(images, index, ILD_NORMAL));
    if (!icon)
        return;
    const handles::Brush brush(CreateSolidBrush(colour));
    // DSS_MONO paints the icon's shape in the brush colour only, which gives the silhouette.
    DrawStateA(dc, brush.get(), nullptr, reinterpret_cast<LPARAM>(icon.get()), 0, x, y, 0, 0, DST_ICON | DSS_MONO);
}

} // namespace

HWND CCommandBarXPCtrl::Create(HWND parent, const RECT* rect, DWORD style, UINT id)
{
    return create(kClassName, parent, rect, style, id);
}

void CCommandBarXPCtrl::UpdateXPColors()
{
    // Same lock that Palette takes, so a reader never sees a half-written palette.
    CModuleLockGuard guard(StaticDataLock());
    XPSystemColors colors = XPSystemColors::Current();
    const handles::WindowDC screen(nullptr);
    // With no screen DC the palette is computed as for a 32-bit display.
    const int bits = screen ? GetDeviceCaps(screen.get(), BITSPIXEL) : 32;
    g_palette = ComputeXPPalette(colors, bits);
}

XPPalette CCommandBarXPCtrl::Palette()
{
    CModuleLockGuard guard(StaticDataLock());
    return g_palette;
}

int CCommandBarXPCtrl::doTrackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params)
{
    // The popup overlaps its button by one pixel, so the frame's gap meets the button.
    if (params != nullptr) {
        // Moving the excluded area and the popup up by one pixel makes the popup overlap the
        // button's bottom edge.
        params->rcExclude.bottom -= 1;
        y -= 1;
    }
    // A context menu has no open button, so g_buttonRect keeps its current value.
    if (!isContextMenu()) {
        RECT button{};
        send(TB_GETITEMRECT, static_cast<WPARAM>(openButton()), reinterpret_cast<LPARAM>(&button));
        g_buttonRect = button;
    }

    int result = 0;
    {
        // Held for the whole modal tracking: the hook must see only this tracking's menus.
        CModuleLockGuard guard(WindowCreationLock());
        g_currentBar = this;
        // A thread hook, so it sees only windows that this thread creates during the modal loop.
        g_cbtHook.reset(SetWindowsHookExA(WH_CBT, &CCommandBarXPCtrl::CbtHook, nullptr, GetCurrentThreadId()));
        result = CommandBar::doTrackPopupMenu(menu, flags, x, y, params);
        // The hook, the current bar and the menu list are all reset before the lock is released,
        // so the next tracking starts empty.
        g_cbtHook.reset();
        g_currentBar = nullptr;
        menuWindows().clear();
    }

    // Repaints at once, so the button loses its open-menu look when tracking ends.
    UpdateWindow(m_hWnd);
    HWND top = GetAncestor(m_hWnd, GA_ROOT);
    if (top != nullptr)
        UpdateWindow(top);
    return result;
}

LRESULT CALLBACK CCommandBarXPCtrl::CbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code < 0)
        return CallNextHookEx(g_cbtHook.get(), code, wParam, lParam);
    HWND wnd = reinterpret_cast<HWND>(wParam);
    CCommandBarXPCtrl* bar = g_currentBar;
    // Outside a tracking the hook changes nothing.
    if (bar == nullptr)
        return 0;
    if (code == HCBT_CREATEWND && IsMenuWindow(wnd)) {
        bar->menuWindows().push_back(wnd);
        XPPalette palette = Palette();
        // The frame's gap is the button's width, for example 58 - 10 = 48 for a button from x 10
        // to 58; once the rectangle is emptied below, later frames get 0.
        auto* frame = new CFlatMenuWindow(g_buttonRect.right - g_buttonRect.left, palette[kXPFrame],
                                          palette[kXPMenuBack], palette[kXPMargin]);
        // If subclassing fails, the frame is freed here and the menu keeps its own frame.
        if (!frame->subclass(wnd))
            delete frame;
        // SWP_FRAMECHANGED makes the menu window recompute its non-client area with the new frame.
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        // Only the first popup joins the button; its submenus get closed borders.
        SetRectEmpty(&g_buttonRect);
    } else if (code == HCBT_DESTROYWND && IsMenuWindow(wnd)) {
        // Destruction is taken as last-opened first; the empty check keeps pop_back away from an
        // empty list.
        if (!bar->menuWindows().empty())
            bar->menuWindows().pop_back();
    }
    return 0;
}

bool CCommandBarXPCtrl::onParentNotify(NMHDR* header, LRESULT& result)
{
    // Only this bar's own custom draw is answered; returning true makes the caller use result.
    if (header->code == static_cast<UINT>(NM_CUSTOMDRAW) && header->hwndFrom == m_hWnd) {
        result = OnCustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(header));
        return true;
    }
    if (header->code == static_cast<UINT>(TBN_DROPDOWN)) {
        auto* toolbar = reinterpret_cast<NMTOOLBARA*>(header);
        // TB_GETITEMRECT takes a button index, so the command id from the notification is
        // converted first.
        LRESULT index = SendMessageA(header->hwndFrom, TB_COMMANDTOINDEX, static_cast<WPARAM>(toolbar->iItem), 0);
        RECT button{};
        SendMessageA(header->hwndFrom, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        g_buttonRect = button;
        g_dropDownMark = true;
    }
    // Returns false even for TBN_DROPDOWN, so the notification still reaches the rest of the
    // handling.
    return false;
}

bool CCommandBarXPCtrl::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg == WM_SETTINGCHANGE || msg == WM_THEMECHANGED)
        UpdateXPColors();
    return CommandBar::onMessage(msg, wParam, lParam, result);
}

LRESULT CCommandBarXPCtrl::OnCustomDraw(NMCUSTOMDRAW* draw)
{
    switch (draw->dwDrawStage) {
    case CDDS_PREPAINT:
        // Requests one notification per button, which lands in the next case.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        SelectedObject font(draw->hdc, MenuFontOr(menuFont()));
        DrawButton(draw);
        // The toolbar's own drawing is skipped, because DrawButton painted the whole button.
        return CDRF_SKIPDEFAULT;
    }
    default:
        return 0;
    }
}

void CCommandBarXPCtrl::DrawButton(NMCUSTOMDRAW* draw)
{
    HDC dc = draw->hdc;
    const XPPalette palette = Palette();
    char text[100] = {};
    TBBUTTONINFOA info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_COMMAND | TBIF_TEXT | TBIF_IMAGE | TBIF_STATE | TBIF_STYLE;
    info.pszText = text;
    // One character is kept free for the NUL.
    info.cchText = sizeof(text) - 1;
    send(TB_GETBUTTONINFOA, draw->dwItemSpec, reinterpret_cast<LPARAM>(&info));
    std::string caption = text;
    // When the info query gave no text, the length is asked first and a buffer of length + 1 is
    // filled.
    if (caption.empty()) {
        LRESULT length = send(TB_GETBUTTONTEXTA, draw->dwItemSpec, 0);
        if (length > 0) {
            std::string buffer(static_cast<size_t>(length) + 1, '\0');
            send(TB_GETBUTTONTEXTA, draw->dwItemSpec, reinterpret_cast<LPARAM>(buffer.data()));
            caption = buffer.c_str();
        }
    }

    const bool selected = (draw->uItemState & CDIS_SELECTED) != 0;
    const bool hot = (draw->uItemState & CDIS_HOT) != 0;
    const bool checked = (info.fsState & TBSTATE_CHECKED) != 0;
    const bool pressed = (info.fsState & TBSTATE_PRESSED) != 0;
    const bool disabled = (info.fsState & TBSTATE_ENABLED) == 0;
    const bool dropDown = (info.fsStyle & BTNS_DROPDOWN) != 0;
    const bool listLayout = (style() & TBSTYLE_LIST) != 0;
    const RECT button = draw->rc;

    if ((selected || hot || pressed || checked) && !disabled) {
        // The drop-down mark is taken by the first highlighted, enabled button drawn after the
        // notification and then cleared.
        bool openBottom = g_dropDownMark || (dropDown && (selected || pressed));
        g_dropDownMark = false;
        if (openBottom) {
            // The look of a button whose menu is open: it joins the popup below.
            FillWithColour(dc, button, palette[kXPMargin]);
            RECT edge = button;
            DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_FLAT | BF_MONO);
        } else {
            // A selected button gets the pressed fill; a hot, checked or pressed one gets the
            // selection fill.
            FramedRectangle(dc, button, palette[kXPSelectBorder],
                            selected ? palette[kXPPressedFill] : palette[kXPSelectFill]);
        }
    }

    RECT textRect = button;
    UINT textFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    if (info.iImage >= 0) {
        HIMAGELIST normal = reinterpret_cast<HIMAGELIST>(send(TB_GETIMAGELIST));
        HIMAGELIST images = nullptr;
        // Disabled buttons use the disabled list and hot buttons use the hot list; both fall back
        // to the normal list.
        if (disabled)
            images = reinterpret_cast<HIMAGELIST>(send(TB_GETDISABLEDIMAGELIST));
        else if (hot)
            images = reinterpret_cast<HIMAGELIST>(send(TB_GETHOTIMAGELIST));
        if (images == nullptr)
            images = normal;
        if (images != nullptr) {
            int iconWidth = 0;
            int iconHeight = 0;
            ImageList_GetIconSize(images, &iconWidth, &iconHeight);
            DWORD size = static_cast<DWORD>(send(TB_GETBUTTONSIZE));
            int buttonWidth = LOWORD(size);
            int buttonHeight = HIWORD(size);
            // Example: a 24-pixel button with a 16-pixel icon gives x = left + 4; the list layout
            // always puts the icon 4 pixels in.
            int x = listLayout ? button.left + 4 : button.left + (buttonWidth - iconWidth) / 2;
            // Under a caption the icon sits 4 pixels from the top; without one it is centred and
            // moved one pixel down.
            int y = !caption.empty() ? button.top + 4 : button.top + (buttonHeight - iconHeight) / 2 + 1;
            if (disabled) {
                DrawSilhouette(dc, images, info.iImage, x, y, palette[kXPImageShadow]);
            } else if (hot && !selected) {
                // Hot buttons show a shadow one pixel down-right and the image one pixel up-left,
                // so the image looks raised.
                DrawSilhouette(dc, images, info.iImage, x + 1, y + 1, palette[kXPImageShadow]);
                ImageList_Draw(images, info.iImage, dc, x - 1, y - 1, ILD_TRANSPARENT);
            } else {
                ImageList_Draw(images, info.iImage, dc, x, y, ILD_TRANSPARENT);
            }
            if (listLayout) {
                // List layout puts the text after the icon with 8 pixels of space, aligned left.
                textRect.left = button.left + iconWidth + 8;
                textFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
            } else {
                // Otherwise the text starts 6 pixels below the top of the centred icon.
                textRect.top = button.top + (buttonHeight - iconHeight) / 2 + 6;
            }
        }
    }

    if (caption.empty())
        return;
    // The mnemonic underline is hidden unless keyboard cues are being shown.
    if (!showsKeyboardCues())
        textFormat |= DT_HIDEPREFIX;
    // The disabled colour wins over the hot colour, and the hot colour over the normal one.
    SetTextColor(dc, disabled ? palette[kXPDisabledText] : hot ? palette[kXPHotButtonText] : palette[kXPButtonText]);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, caption.c_str(), -1, &textRect, textFormat);
}

void CCommandBarXPCtrl::measureItem(MEASUREITEMSTRUCT* measure, const MenuItemRecord& record)
{
    MeasureXPMenuItem(m_hWnd, measure, record, menuFont(), buttonSize());
}

void CCommandBarXPCtrl::drawItem(DRAWITEMSTRUCT* draw, const MenuItemRecord& record)
{
    // Menu items are painted with the same shared palette and the bar's sizes, images and font.
    DrawXPMenuItem(draw, record, {Palette(), buttonSize(), imageSize(), imageList(), menuFont(), showsKeyboardCues()});
}

} // namespace ui
