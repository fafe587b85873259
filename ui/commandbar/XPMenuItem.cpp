/*
 * Measures and paints the owner-drawn items of the flat popups from their MenuItemRecord and an
 * XPItemLook. MeasureXPMenuItem sizes an item from its text in the bar's font and the bar's button
 * size; DrawXPMenuItem paints the background, then a separator or an image or check box, then
 * label and accelerator. OEMRESOURCE must come before windows.h for OBM_CHECK to be declared.
 */
#define OEMRESOURCE
#include "ui/commandbar/XPMenuItem.h"

#include "handles/GdiHandles.h"
#include "ui/commandbar/DrawGradient.h"
#include "ui/commandbar/XPDrawing.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace ui {
namespace {

// The box of an item without an image that is checked or has a check bitmap of its
// own: a framed square, with the system's check mark when checked.
void DrawCheckBox(HDC dc, const XPPalette& palette, const RECT& buttonBox, bool selected, bool checked)
{
    RECT inset = buttonBox;
    // The box is the button box shrunk by 3 pixels on each side: 22 by 22 becomes 16 by 16.
    InflateRect(&inset, -3, -3);
    COLORREF fill = selected ? palette[kXPSelectCheckFill] : palette[kXPSelectFill];
    FramedRectangle(dc, inset, palette[kXPSelectBorder], fill);
    if (!checked)
        return;
    const handles::Bitmap check(LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECK)));
    if (!check)
        return;
    BITMAP bits{};
    GetObjectA(check.get(), sizeof(bits), &bits);
    int insetWidth = inset.right - inset.left;
    int insetHeight = inset.bottom - inset.top;
    int x = inset.left + (insetWidth - bits.bmWidth) / 2 + 1;
    int y = inset.top + (insetHeight - bits.bmHeight) / 2;
    // The box's fill is the background colour while the bitmap is drawn; the old colour goes back
    // after.
    COLORREF oldBack = SetBkColor(dc, fill);
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(check.get()), 0, x, y, insetWidth, insetHeight,
               DST_BITMAP);
    SetBkColor(dc, oldBack);
}

} // namespace

void MeasureXPMenuItem(HWND window, MEASUREITEMSTRUCT* measure, const MenuItemRecord& record, HFONT font, SIZE button)
{
    if ((record.savedType & MFT_SEPARATOR) != 0) {
        measure->itemWidth = 0;
        measure->itemHeight = 5;
        return;
    }
    HFONT menuFontHandle = MenuFontOr(font);
    LOGFONTA logFont{};
    GetObjectA(menuFontHandle, sizeof(logFont), &logFont);
    handles::Font boldFont;
    if ((record.savedState & MFS_DEFAULT) != 0) {
        LOGFONTA bold = logFont;
        // A default item is measured in a font 200 heavier, as DrawXPMenuItem draws it: weight 400
        // becomes 600.
        bold.lfWeight += 200;
        boldFont.reset(CreateFontIndirectA(&bold));
    }
    RECT textRect{};
    // Without a DC the text rectangle stays empty and the width comes from the margins alone.
    if (const handles::WindowDC dc(window); dc) {
        SelectedObject fontIn(dc.get(), boldFont ? boldFont.get() : menuFontHandle);
        DrawTextA(dc.get(), record.text != nullptr ? record.text : "", -1, &textRect,
                  DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_CALCRECT);
    }

    // The larger of font height plus 10 and button plus 2: lfHeight -11 with a 22-pixel button
    // gives max(21, 24) = 24.
    measure->itemHeight = static_cast<UINT>(std::max<LONG>(std::labs(logFont.lfHeight) + 10, button.cy + 2));
    // Windows adds the check mark's width to an owner-drawn item itself.
    int width = (textRect.right - textRect.left) + 2 * button.cx + 11 + 1 - GetSystemMetrics(SM_CXMENUCHECK);
    // With text 80 wide, a 22-pixel button and a 13-pixel check: 80 + 44 + 12 - 13 = 123; a
    // negative result becomes 0.
    measure->itemWidth = static_cast<UINT>(std::max(width, 0));
}

void DrawXPMenuItem(DRAWITEMSTRUCT* draw, const MenuItemRecord& record, const XPItemLook& look)
{
    HDC dc = draw->hDC;
    const XPPalette& palette = look.palette;
    const RECT item = draw->rcItem;
    const SIZE button = look.button;
    // An item whose ID has 0xFFFF as its low word is never drawn selected.
    const bool selected = (draw->itemState & ODS_SELECTED) != 0 && LOWORD(draw->itemID) != 0xFFFF;
    const bool grayed = (draw->itemState & ODS_GRAYED) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;

    RECT buttonBox{item.left, item.top, item.left + button.cx, item.top + button.cy};
    // The button box is centred vertically: a 24-pixel item with a 22-pixel button moves it down
    // 1.
    OffsetRect(&buttonBox, 0, ((item.bottom - item.top) - button.cy) / 2);
    RECT margin{item.left, item.top, item.left + button.cx + 1, item.bottom};
    RECT textRect = item;
    textRect.left = item.left + button.cx + 1;

    // A grayed item keeps the unselected background even while selected.
    if (selected && !grayed) {
        FramedRectangle(dc, item, palette[kXPSelectBorder], palette[kXPSelectFill]);
    } else {
        DrawGradient(dc, kXPMarginLight, kXPMarginDark, margin, true);
        FillWithColour(dc, textRect, palette[kXPMenuBack]);
    }

    if ((record.savedType & MFT_SEPARATOR) != 0) {
        const handles::Pen pen(CreatePen(PS_SOLID, 1, kXPMarginDark));
        SelectedObject penIn(dc, pen.get());
        int y = item.top + (item.bottom - item.top) / 2;
        // The separator starts 9 pixels into the text area, at the item's middle height.
        MoveToEx(dc, textRect.left + 9, y, nullptr);
        LineTo(dc, item.right, y);
        return;
    }

    if (record.image >= 0) {
        if (look.images != nullptr) {
            const SIZE image = look.image;
            int x = buttonBox.left + (button.cx - image.cx) / 2;
            int y = buttonBox.top + (button.cy - image.cy) / 2;
            ImageList_Draw(look.images, record.image, dc, x, y, grayed ? ILD_BLEND25 : ILD_TRANSPARENT);
        }
    } else {
        bool ownUncheckedBitmap = false;
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_CHECKMARKS | MIIM_TYPE;
        // hwndItem holds the menu for a menu item and the item is looked up by command; an item
        // with its own unchecked bitmap gets the box even when unchecked.
        if (GetMenuItemInfoA(reinterpret_cast<HMENU>(draw->hwndItem), draw->itemID, FALSE, &info))
            ownUncheckedBitmap = info.hbmpUnchecked != nullptr;
        if (checked || ownUncheckedBitmap)
            DrawCheckBox(dc, palette, buttonBox, selected, checked);
    }

    textRect.left += 5;
    // The right end leaves a button's width between the accelerator and the item's edge.
    textRect.right -= button.cx;
    SetTextColor(dc,
                 grayed         ? palette[kXPDisabledText]
                     : selected ? palette[kXPSelectedItemText]
                                : palette[kXPItemText]);
    SetBkMode(dc, TRANSPARENT);
    UINT format = DT_SINGLELINE | DT_VCENTER;
    if (!look.keyboardCues)
        format |= DT_HIDEPREFIX;
    std::string text = record.text != nullptr ? record.text : "";
    // The text before the tab is the label, drawn left; the rest is the accelerator, drawn right
    // in the same rectangle: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O". Without a tab, substr
    // takes the whole text.
    size_t tab = text.find('\t');
    handles::Font boldFont;
    HFONT font = MenuFontOr(look.font);
    if ((record.savedState & MFS_DEFAULT) != 0) {
        LOGFONTA bold{};
        GetObjectA(font, sizeof(bold), &bold);
        bold.lfWeight += 200;
        boldFont.reset(CreateFontIndirectA(&bold));
    }
    {
        SelectedObject fontIn(dc, boldFont ? boldFont.get() : font);
        DrawTextA(dc, text.substr(0, tab).c_str(), -1, &textRect, format | DT_LEFT);
        if (tab != std::string::npos)
            DrawTextA(dc, text.substr(tab + 1).c_str(), -1, &textRect, format | DT_RIGHT);
    }
}

} // namespace ui
