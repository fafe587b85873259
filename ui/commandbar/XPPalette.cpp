/*
 * Builds the process's flat-menu palette from the system colours: Current reads them, and
 * ComputeXPPalette assigns them directly or, on screens deeper than 8 bits per pixel, derives the
 * backgrounds and fills from them with BlendColor.
 */
#include "ui/commandbar/XPPalette.h"

namespace ui {

namespace {

int BlendChannel(int from, int to, int percent)
{
    // Integer division truncates toward zero: from 255 toward 0 by 3 percent is 255 + (-765 / 100)
    // = 248.
    return from + (to - from) * percent / 100;
}

} // namespace

XPSystemColors XPSystemColors::Current()
{
    XPSystemColors colors;
    colors.window = GetSysColor(COLOR_WINDOW);
    colors.windowText = GetSysColor(COLOR_WINDOWTEXT);
    colors.buttonFace = GetSysColor(COLOR_BTNFACE);
    colors.highlight = GetSysColor(COLOR_HIGHLIGHT);
    colors.windowFrame = GetSysColor(COLOR_WINDOWFRAME);
    colors.grayText = GetSysColor(COLOR_GRAYTEXT);
    colors.menuText = GetSysColor(COLOR_MENUTEXT);
    colors.buttonText = GetSysColor(COLOR_BTNTEXT);
    return colors;
}

COLORREF BlendColor(COLORREF from, COLORREF to, int percent)
{
    return RGB(BlendChannel(GetRValue(from), GetRValue(to), percent),
               BlendChannel(GetGValue(from), GetGValue(to), percent),
               BlendChannel(GetBValue(from), GetBValue(to), percent));
}

XPPalette ComputeXPPalette(const XPSystemColors& colors, int bitsPerPixel)
{
    XPPalette palette{};
    palette[kXPFrame] = colors.windowFrame;
    palette[kXPSelectBorder] = colors.highlight;
    palette[kXPDisabledText] = colors.grayText;
    palette[kXPItemText] = colors.windowText;
    palette[kXPSelectedItemText] = colors.menuText;
    palette[kXPButtonText] = colors.buttonText;
    palette[kXPHotButtonText] = colors.menuText;
    // At 8 bits per pixel or fewer every fill and background is a plain system colour.
    if (bitsPerPixel <= 8) {
        palette[kXPMenuBack] = colors.window;
        palette[kXPMargin] = colors.buttonFace;
        palette[kXPSelectFill] = colors.window;
        palette[kXPSelectCheckFill] = colors.window;
        palette[kXPPressedFill] = colors.highlight;
        palette[kXPImageShadow] = colors.grayText;
    } else {
        palette[kXPMenuBack] = BlendColor(colors.window, colors.windowText, 3);
        palette[kXPMargin] = BlendColor(colors.buttonFace, colors.window, 20);
        // A blue highlight (0, 0, 255) moved 70 percent toward a white window gives (178, 178,
        // 255).
        palette[kXPSelectFill] = BlendColor(colors.highlight, colors.window, 70);
        palette[kXPSelectCheckFill] = BlendColor(colors.highlight, colors.window, 60);
        // The pressed fill is derived from the select fill, so this assignment must follow that
        // one.
        palette[kXPPressedFill] = BlendColor(palette[kXPSelectFill], colors.windowText, 20);
        palette[kXPImageShadow] = BlendColor(colors.buttonFace, colors.windowText, 35);
    }
    return palette;
}

} // namespace ui
