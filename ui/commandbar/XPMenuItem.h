// The items of the flat command bar's popups, owner-drawn: the shaded image margin, the
// framed selection, check boxes, images, bold default items and right-aligned
// accelerator text. The bar (CommandBarXP.h) hands each item here with what its look
// depends on.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "ui/commandbar/CommandBar.h"
#include "ui/commandbar/XPPalette.h"

namespace ui {

// What an item's look depends on besides the item itself.
struct XPItemLook {
    XPPalette palette;
    SIZE button;       // the bar's button: the image margin is as wide
    SIZE image;        // one image of `images`
    HIMAGELIST images; // the bar's images, or null
    HFONT font;        // the bar's menu font, or null for the GUI font
    bool keyboardCues; // underline the mnemonics
};

// Measures an item with the font of the bar `window`; a separator is 5 pixels high.
void MeasureXPMenuItem(HWND window, MEASUREITEMSTRUCT* measure, const MenuItemRecord& record, HFONT font, SIZE button);
void DrawXPMenuItem(DRAWITEMSTRUCT* draw, const MenuItemRecord& record, const XPItemLook& look);

} // namespace ui
