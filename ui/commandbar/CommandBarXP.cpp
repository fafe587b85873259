/*
 * Paints the command bar in a flat style. The parent's NM_CUSTOMDRAW for the bar is answered by
 * drawing each button's highlight, image and caption in turn from a process-wide palette, and
 * owner-drawn menu items go to the XPMenuItem helpers with the same palette. doTrackPopupMenu
 * wraps the base tracking in a WH_CBT hook held under WindowCreationLock; the hook subclasses each
 * menu window as it is created with a CFlatMenuWindow given the width of the button it drops from,
 * so the first popup joins its button. The hook, tracking and drawing share state through the
 * file's globals, and the palette is recomputed under StaticDataLock on setting and theme changes.
 */
#include "ui/commandbar/CommandBarXP.h"

#include "ui/commandbar/CommandBarLocks.h"
#include "ui/commandbar/FlatMenuWindow.h"
#include "ui/commandbar/XPDrawing.h"
#include "ui/commandbar/XPMenuItem.h"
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
// Holds the CBT hook only during a tracking; reset() installs or removes it.
handles::Hook g_cbtHook;
RECT g_buttonRect{};
// Set by TBN_DROPDOWN from any toolbar under the parent; the next highlighted button drawn clears
// it.
bool g_dropDownMark = false;

constexpr char kMenuWindowClass[] = "#32768";

bool IsMenuWindow(HWND wnd)
{
    // Seven characters hold the six of the menu class name plus the terminator.
    char name[7] = {};
    return GetClassNameA(wnd, name, sizeof(name)) > 0 && std::strcmp(name, kMenuWindowClass) == 0;
}

// The image as a one-colour silhouette, for disabled buttons and hot buttons' shadows.
void DrawSilhouette(HDC dc, HIMAGELIST images, int index, int x, int y, COLORREF colour)
{
    const handles::Icon icon(ImageList_GetIcon(images, index, ILD_NORMAL));
    // If no icon can be taken from the list, nothing is drawn.
    if (!icon)
        return;
    const handles::Brush brush(CreateSolidBrush(colour));
    // DSS_MONO paints the icon's shape in the brush colour only.
    DrawStateA(dc, brush.get(), nullptr, reinterpret_cast<LPARAM>(icon.get()), 0, x, y, 0, 0, DST_ICON | DSS_MONO);
}

// What the painting of one button needs to know of it.
struct ButtonFace {
    std::string caption;
    int image = -1;
    bool selected = false;
    bool hot = false;
    bool checked = false;
    bool pressed = false;
    bool disabled = false;
    bool dropDown = false;
};

// Where the caption goes, once the image has taken its place.
struct ButtonText {
    RECT rect;
    UINT format;
};

// item is the custom-draw dwItemSpec, which both messages here take as the button's command id.
ButtonFace ReadButtonFace(const Window& bar, DWORD_PTR item, UINT itemState)
{
    char text[100] = {};
    TBBUTTONINFOA info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_COMMAND | TBIF_TEXT | TBIF_IMAGE | TBIF_STATE | TBIF_STYLE;
    info.pszText = text;
    // The caption is limited to 99 characters here; an empty result falls back to asking
    // TB_GETBUTTONTEXTA for the length and then reading into a buffer one character longer.
    info.cchText = sizeof(text) - 1;
    bar.send(TB_GETBUTTONINFOA, item, reinterpret_cast<LPARAM>(&info));
    ButtonFace face;
    face.caption = text;
    if (face.caption.empty()) {
        LRESULT length = bar.send(TB_GETBUTTONTEXTA, item, 0);
        if (length > 0) {
            std::string buffer(static_cast<size_t>(length) + 1, '\0');
            bar.send(TB_GETBUTTONTEXTA, item, reinterpret_cast<LPARAM>(buffer.data()));
            face.caption = buffer.c_str();
        }
    }
    face.image = info.iImage;
    face.selected = (itemState & CDIS_SELECTED) != 0;
    face.hot = (itemState & CDIS_HOT) != 0;
    face.checked = (info.fsState & TBSTATE_CHECKED) != 0;
    face.pressed = (info.fsState & TBSTATE_PRESSED) != 0;
    face.disabled = (info.fsState & TBSTATE_ENABLED) == 0;
    face.dropDown = (info.fsStyle & BTNS_DROPDOWN) != 0;
    return face;
}

// The frame and fill of a highlighted button; a plain one keeps the bar's background.
void DrawButtonHighlight(HDC dc, const RECT& button, const ButtonFace& face, const XPPalette& palette)
{
    // Disabled and plain buttons draw no highlight and show the bar's background.
    if (!(face.selected || face.hot || face.pressed || face.checked) || face.disabled)
        return;
    // The mark is cleared by the first highlighted button drawn after it was set, whichever button
    // that is.
    bool openBottom = g_dropDownMark || (face.dropDown && (face.selected || face.pressed));
    g_dropDownMark = false;
    if (openBottom) {
        // The look of a button whose menu is open: it joins the popup below.
        FillWithColour(dc, button, palette[kXPMargin]);
        RECT edge = button;
        // Left, top and right edges only: the open bottom meets the popup's frame.
        DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_FLAT | BF_MONO);
    } else {
        FramedRectangle(dc, button, palette[kXPSelectBorder],
                        face.selected ? palette[kXPPressedFill] : palette[kXPSelectFill]);
    }
}

// The button's image from the list that fits its state, with a shadow when hot; the
// caption then goes beside it (list layout) or below it.
void DrawButtonImage(const Window& bar, HDC dc, const RECT& button, const ButtonFace& face, bool listLayout,
                     const XPPalette& palette, ButtonText& text)
{
    if (face.image < 0)
        return;
    HIMAGELIST normal = reinterpret_cast<HIMAGELIST>(bar.send(TB_GETIMAGELIST));
    HIMAGELIST images = nullptr;
    // The disabled or hot list is used when the button is in that state and the toolbar has one;
    // otherwise the normal list is used, and with no list at all nothing is drawn.
    if (face.disabled)
        images = reinterpret_cast<HIMAGELIST>(bar.send(TB_GETDISABLEDIMAGELIST));
    else if (face.hot)
        images = reinterpret_cast<HIMAGELIST>(bar.send(TB_GETHOTIMAGELIST));
    if (images == nullptr)
        images = normal;
    if (images == nullptr)
        return;
    int iconWidth = 0;
    int iconHeight = 0;
    ImageList_GetIconSize(images, &iconWidth, &iconHeight);
    DWORD size = static_cast<DWORD>(bar.send(TB_GETBUTTONSIZE));
    int buttonWidth = LOWORD(size);
    int buttonHeight = HIWORD(size);
    // Example: button width 23, icon 16: centred x = left + 3. With a caption the image sits 4 px
    // from the top, leaving room below it.
    int x = listLayout ? button.left + 4 : button.left + (buttonWidth - iconWidth) / 2;
    int y = !face.caption.empty() ? button.top + 4 : button.top + (buttonHeight - iconHeight) / 2 + 1;
    if (face.disabled) {
        DrawSilhouette(dc, images, face.image, x, y, palette[kXPImageShadow]);
    } else if (face.hot && !face.selected) {
        // A hot button's image is lifted up-left by one pixel over a shadow offset down-right by
        // one.
        DrawSilhouette(dc, images, face.image, x + 1, y + 1, palette[kXPImageShadow]);
        ImageList_Draw(images, face.image, dc, x - 1, y - 1, ILD_TRANSPARENT);
    } else {
        ImageList_Draw(images, face.image, dc, x, y, ILD_TRANSPARENT);
    }
    if (listLayout) {
        text.rect.left = button.left + iconWidth + 8;
        text.format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    } else {
        // The caption starts below the image: button height 36 and icon 16 give top + 10 + 6 = top
        // + 16.
        text.rect.top = button.top + (buttonHeight - iconHeight) / 2 + 6;
    }
}

// text is taken by value, so adding DT_HIDEPREFIX changes only this call's copy.
void DrawButtonCaption(HDC dc, const ButtonFace& face, ButtonText text, bool keyboardCues, const XPPalette& palette)
{
    if (face.caption.empty())
        return;
    if (!keyboardCues)
        text.format |= DT_HIDEPREFIX;
    SetTextColor(dc,
                 face.disabled  ? palette[kXPDisabledText]
                     : face.hot ? palette[kXPHotButtonText]
                                : palette[kXPButtonText]);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, face.caption.c_str(), -1, &text.rect, text.format);
}

} // namespace

HWND CCommandBarXPCtrl::Create(HWND parent, const RECT* rect, DWORD style, UINT id)
{
    return create(kClassName, parent, rect, style, id);
}

void CCommandBarXPCtrl::UpdateXPColors()
{
    CModuleLockGuard guard(StaticDataLock());
    XPSystemColors colors = XPSystemColors::Current();
    const handles::WindowDC screen(nullptr);
    // The palette depends on the colour depth; with no screen DC 32 bits is assumed.
    const int bits = screen ? GetDeviceCaps(screen.get(), BITSPIXEL) : 32;
    g_palette = ComputeXPPalette(colors, bits);
}

XPPalette CCommandBarXPCtrl::Palette()
{
    CModuleLockGuard guard(StaticDataLock());
    // A copy is returned under the lock, so a caller never sees a palette that UpdateXPColors is
    // halfway through writing.
    return g_palette;
}

int CCommandBarXPCtrl::doTrackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params)
{
    // The popup overlaps its button by one pixel, so the frame's gap meets the button.
    if (params != nullptr) {
        // Only applied when params is given; trackButton always passes params.
        params->rcExclude.bottom -= 1;
        y -= 1;
    }
    if (!isContextMenu()) {
        // For bar buttons the open button's rectangle is recorded for the hook; context menus use
        // whatever g_buttonRect already holds, such as a TBN_DROPDOWN button or an empty rectangle
        // left by an earlier popup.
        RECT button{};
        send(TB_GETITEMRECT, static_cast<WPARAM>(openButton()), reinterpret_cast<LPARAM>(&button));
        g_buttonRect = button;
    }

    int result = 0;
    {
        // Held for the whole modal tracking: the hook must see only this tracking's menus.
        CModuleLockGuard guard(WindowCreationLock());
        g_currentBar = this;
        g_cbtHook.reset(SetWindowsHookExA(WH_CBT, &CCommandBarXPCtrl::CbtHook, nullptr, GetCurrentThreadId()));
        result = CommandBar::doTrackPopupMenu(menu, flags, x, y, params);
        g_cbtHook.reset();
        g_currentBar = nullptr;
        // The list only covers this tracking, so it is emptied before the next one.
        menuWindows().clear();
    }

    // Repaints the bar and its top-level window right away, so the released button and the area
    // under the closed popup are not left stale.
    UpdateWindow(m_hWnd);
    HWND top = GetAncestor(m_hWnd, GA_ROOT);
    if (top != nullptr)
        UpdateWindow(top);
    return result;
}

LRESULT CALLBACK CCommandBarXPCtrl::CbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    // Negative codes must go straight to the next hook without processing.
    if (code < 0)
        return CallNextHookEx(g_cbtHook.get(), code, wParam, lParam);
    HWND wnd = reinterpret_cast<HWND>(wParam);
    CCommandBarXPCtrl* bar = g_currentBar;
    // Returning 0 allows every creation and destruction; outside a tracking the hook does nothing
    // else.
    if (bar == nullptr)
        return 0;
    if (code == HCBT_CREATEWND && IsMenuWindow(wnd)) {
        bar->menuWindows().push_back(wnd);
        XPPalette palette = Palette();
        // The width of the button the popup drops from; it is 0 for any popup created after the
        // first one.
        auto* frame = new CFlatMenuWindow(g_buttonRect.right - g_buttonRect.left, palette[kXPFrame],
                                          palette[kXPMenuBack], palette[kXPMargin]);
        if (!frame->subclass(wnd))
            delete frame;
        // SWP_FRAMECHANGED makes the new subclass recompute the window's frame before it is shown.
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        // Only the first popup joins the button; its submenus get closed borders.
        SetRectEmpty(&g_buttonRect);
    } else if (code == HCBT_DESTROYWND && IsMenuWindow(wnd)) {
        // The list works as a stack: each destroyed menu window removes the latest entry, not
        // necessarily its own.
        if (!bar->menuWindows().empty())
            bar->menuWindows().pop_back();
    }
    return 0;
}

bool CCommandBarXPCtrl::onParentNotify(NMHDR* header, LRESULT& result)
{
    // Only the bar's own custom draw is answered here; other controls' NM_CUSTOMDRAW goes on to
    // the parent.
    if (header->code == static_cast<UINT>(NM_CUSTOMDRAW) && header->hwndFrom == m_hWnd) {
        result = OnCustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(header));
        return true;
    }
    if (header->code == static_cast<UINT>(TBN_DROPDOWN)) {
        auto* toolbar = reinterpret_cast<NMTOOLBARA*>(header);
        // The notification's iItem is a command id, so it is converted to an index for
        // TB_GETITEMRECT.
        LRESULT index = SendMessageA(header->hwndFrom, TB_COMMANDTOINDEX, static_cast<WPARAM>(toolbar->iItem), 0);
        RECT button{};
        SendMessageA(header->hwndFrom, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        g_buttonRect = button;
        g_dropDownMark = true;
    }
    // Returning false leaves TBN_DROPDOWN to the parent, which opens the drop-down; the recorded
    // button rectangle and mark then shape the popup and the button's look.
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
        // Asks the toolbar for a notification per button, where the whole button is drawn.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        // The menu font stays selected only for the scope of this case, while DrawButton paints.
        SelectedObject font(draw->hdc, MenuFontOr(menuFont()));
        DrawButton(draw);
        // CDRF_SKIPDEFAULT keeps the toolbar from painting over the custom button.
        return CDRF_SKIPDEFAULT;
    }
    default:
        return 0;
    }
}

void CCommandBarXPCtrl::DrawButton(NMCUSTOMDRAW* draw)
{
    const XPPalette palette = Palette();
    const ButtonFace face = ReadButtonFace(*this, draw->dwItemSpec, draw->uItemState);
    const RECT button = draw->rc;
    // The highlight goes down first, and the image comes before the caption because it may move
    // the caption's rectangle and change its format.
    DrawButtonHighlight(draw->hdc, button, face, palette);
    ButtonText text{button, DT_SINGLELINE | DT_VCENTER | DT_CENTER};
    DrawButtonImage(*this, draw->hdc, button, face, (style() & TBSTYLE_LIST) != 0, palette, text);
    DrawButtonCaption(draw->hdc, face, text, showsKeyboardCues(), palette);
}

void CCommandBarXPCtrl::measureItem(MEASUREITEMSTRUCT* measure, const MenuItemRecord& record)
{
    // Menu items are measured with the bar's font and button size, so they line up with the bar's
    // check column width.
    MeasureXPMenuItem(m_hWnd, measure, record, menuFont(), buttonSize());
}

void CCommandBarXPCtrl::drawItem(DRAWITEMSTRUCT* draw, const MenuItemRecord& record)
{
    // Drawing gets a fresh copy of the palette plus the bar's sizes, images, font and cue setting
    // for each item.
    DrawXPMenuItem(draw, record, {Palette(), buttonSize(), imageSize(), imageList(), menuFont(), showsKeyboardCues()});
}

} // namespace ui
