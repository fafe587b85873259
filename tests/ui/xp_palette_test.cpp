// The flat menus' palette: blends on deeper screens, plain system colours on screens
// of 256 colours or fewer.
#include "ui/commandbar/XPPalette.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Frame, menu text and button text get distinct odd values, so each palette entry that copies one
// of them can be told apart.
XPSystemColors ClassicColors()
{
    XPSystemColors colors;
    colors.window = RGB(255, 255, 255);
    colors.windowText = RGB(0, 0, 0);
    colors.highlight = RGB(0, 0, 128);
    colors.buttonFace = RGB(192, 192, 192);
    colors.windowFrame = RGB(1, 2, 3);
    colors.grayText = RGB(128, 128, 128);
    colors.menuText = RGB(4, 5, 6);
    colors.buttonText = RGB(7, 8, 9);
    return colors;
}

TEST(XPPalette, DeeperScreenBlendsAsInTheWorkedExample)
{
    // A depth of 24 bits per pixel is above 8, so the palette blends.
    XPPalette palette = ComputeXPPalette(ClassicColors(), 24);
    EXPECT_EQ(RGB(248, 248, 248), palette[kXPMenuBack]);
    EXPECT_EQ(RGB(204, 204, 204), palette[kXPMargin]);
    EXPECT_EQ(RGB(178, 178, 216), palette[kXPSelectFill]);
    EXPECT_EQ(RGB(153, 153, 204), palette[kXPSelectCheckFill]);
    EXPECT_EQ(RGB(143, 143, 173), palette[kXPPressedFill]);
    EXPECT_EQ(RGB(125, 125, 125), palette[kXPImageShadow]);
    // The colours that are the same on every screen.
    EXPECT_EQ(RGB(1, 2, 3), palette[kXPFrame]);
    EXPECT_EQ(RGB(0, 0, 128), palette[kXPSelectBorder]);
    EXPECT_EQ(RGB(128, 128, 128), palette[kXPDisabledText]);
    EXPECT_EQ(RGB(0, 0, 0), palette[kXPItemText]);
    EXPECT_EQ(RGB(4, 5, 6), palette[kXPSelectedItemText]);
    EXPECT_EQ(RGB(7, 8, 9), palette[kXPButtonText]);
    EXPECT_EQ(RGB(4, 5, 6), palette[kXPHotButtonText]);
}

TEST(XPPalette, ScreenOf256ColoursTakesPlainSystemColours)
{
    // At 8 bits per pixel the entries copy system colours: the menu back and both select fills
    // take window, the margin takes buttonFace, the pressed fill takes highlight and the image
    // shadow takes grayText.
    XPPalette palette = ComputeXPPalette(ClassicColors(), 8);
    EXPECT_EQ(RGB(255, 255, 255), palette[kXPMenuBack]);
    EXPECT_EQ(RGB(192, 192, 192), palette[kXPMargin]);
    EXPECT_EQ(RGB(255, 255, 255), palette[kXPSelectFill]);
    EXPECT_EQ(RGB(255, 255, 255), palette[kXPSelectCheckFill]);
    EXPECT_EQ(RGB(0, 0, 128), palette[kXPPressedFill]);
    EXPECT_EQ(RGB(128, 128, 128), palette[kXPImageShadow]);
    EXPECT_EQ(RGB(1, 2, 3), palette[kXPFrame]);
}

// One blend case: expected is from moved percent of the way toward to, channel by channel.
struct BlendCase {
    COLORREF from;
    COLORREF to;
    int percent;
    COLORREF expected;
};

TEST(XPPalette, BlendTruncatesEachChannelTowardZero)
{
    // The first and third cases show truncation rather than rounding or flooring: 255 toward 0 at
    // 3% moves by 7.65, kept as 7, giving 248; 3 toward 0 at 50% moves by 1.5, kept as 1, giving
    // 2, where flooring would give 1.
    const BlendCase cases[] = {
        {RGB(255, 0, 10), RGB(0, 255, 10), 3, RGB(248, 7, 10)}, // -7.65 -> -7, +7.65 -> +7
        {RGB(100, 100, 100), RGB(0, 0, 0), 99, RGB(1, 1, 1)},   // -99 exactly
        {RGB(1, 2, 3), RGB(0, 0, 0), 50, RGB(1, 1, 2)},         // -0.5, -1, -1.5
        {RGB(10, 20, 30), RGB(200, 100, 50), 0, RGB(10, 20, 30)},
        {RGB(10, 20, 30), RGB(200, 100, 50), 100, RGB(200, 100, 50)},
    };
    // Each case has its own percent, so streaming it names the failing case.
    for (const BlendCase& c : cases)
        EXPECT_EQ(c.expected, BlendColor(c.from, c.to, c.percent)) << c.percent;
}

} // namespace
