// The colours of the flat menus and the XP command bar's buttons: one set for the whole
// process, computed from the system colours when a bar is made and when the system's
// settings or theme change, never per paint.
#pragma once

#include <windows.h>

#include <array>

namespace ui {

enum XPColor : int {
    kXPFrame = 0,
    kXPMenuBack = 1,
    kXPMargin = 2,
    kXPSelectBorder = 3,
    kXPSelectFill = 4,
    kXPSelectCheckFill = 5,
    kXPPressedFill = 6,
    kXPDisabledText = 7,
    kXPItemText = 8,
    kXPSelectedItemText = 9,
    kXPButtonText = 10,
    kXPHotButtonText = 11,
    kXPImageShadow = 12,
    kXPColorCount = 13,
};

using XPPalette = std::array<COLORREF, kXPColorCount>;

// The two ends of the popup icon margin; the second is also the separator's colour.
inline constexpr COLORREF kXPMarginLight = 0x00FBFEFE;
inline constexpr COLORREF kXPMarginDark = 0x00ACC3C4;

// The system colours the palette is made of.
struct XPSystemColors {
    COLORREF window = 0;
    COLORREF windowText = 0;
    COLORREF buttonFace = 0;
    COLORREF highlight = 0;
    COLORREF windowFrame = 0;
    COLORREF grayText = 0;
    COLORREF menuText = 0;
    COLORREF buttonText = 0;

    static XPSystemColors Current();
};

// from moved toward to by percent, per channel, truncated toward zero.
COLORREF BlendColor(COLORREF from, COLORREF to, int percent);

// Screens of 8 bits per pixel or less get plain system colours; deeper ones blends.
XPPalette ComputeXPPalette(const XPSystemColors& colors, int bitsPerPixel);

} // namespace ui
