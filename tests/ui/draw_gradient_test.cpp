// DrawGradient fills exactly the rectangle, first colour at the top-left corner, second
// colour reached at the far edge (right when horizontal, bottom when vertical).
#include "ui/commandbar/DrawGradient.h"

#include "handles/GdiHandles.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ui;

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 40;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 32-bit DIB in a memory DC, all white.
class Canvas {
public:
    Canvas()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc.reset(CreateCompatibleDC(nullptr));
        void* bits = nullptr;
        m_bitmap.reset(CreateDIBSection(m_dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_old = SelectObject(m_dc.get(), m_bitmap.get());
        RECT all{0, 0, kWidth, kHeight};
        const handles::Brush white(CreateSolidBrush(kWhite));
        FillRect(m_dc.get(), &all, white.get());
    }
    // The bitmap is selected out before the owners delete it and its device context.
    ~Canvas() { SelectObject(m_dc.get(), m_old); }
    HDC dc() const { return m_dc.get(); }
    COLORREF at(int x, int y) const { return GetPixel(m_dc.get(), x, y); }

private:
    handles::MemoryDC m_dc;
    handles::Bitmap m_bitmap;
    HGDIOBJ m_old = nullptr;
};

// Every channel within tolerance of the expected colour.
::testing::AssertionResult closeTo(COLORREF actual, COLORREF expected, int tolerance)
{
    int dr = std::abs(GetRValue(actual) - GetRValue(expected));
    int dg = std::abs(GetGValue(actual) - GetGValue(expected));
    int db = std::abs(GetBValue(actual) - GetBValue(expected));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not within " << std::dec << tolerance
                                         << " of 0x" << std::hex << expected;
}

constexpr COLORREF kFirst = RGB(200, 40, 0);
constexpr COLORREF kSecond = RGB(0, 40, 240);

TEST(DrawGradient, VerticalRunsFromTopToBottom)
{
    Canvas canvas;
    RECT rect{10, 5, 70, 35}; // 60 x 30
    ASSERT_TRUE(DrawGradient(canvas.dc(), kFirst, kSecond, rect, false));
    // Per pixel row the colour moves by at most 240 / 30 = 8 per channel.
    EXPECT_EQ(kFirst, canvas.at(10, 5));
    EXPECT_EQ(kFirst, canvas.at(69, 5));
    EXPECT_TRUE(closeTo(canvas.at(10, 34), kSecond, 8));
    EXPECT_TRUE(closeTo(canvas.at(69, 34), kSecond, 8));
    // Outside the rectangle nothing changed.
    EXPECT_EQ(kWhite, canvas.at(9, 5));
    EXPECT_EQ(kWhite, canvas.at(70, 34));
    EXPECT_EQ(kWhite, canvas.at(10, 4));
    EXPECT_EQ(kWhite, canvas.at(10, 35));
}

TEST(DrawGradient, HorizontalRunsFromLeftToRight)
{
    Canvas canvas;
    RECT rect{10, 5, 70, 35};
    ASSERT_TRUE(DrawGradient(canvas.dc(), kFirst, kSecond, rect, true));
    // Per pixel column at most 240 / 60 = 4 per channel.
    EXPECT_EQ(kFirst, canvas.at(10, 5));
    EXPECT_EQ(kFirst, canvas.at(10, 34));
    EXPECT_TRUE(closeTo(canvas.at(69, 5), kSecond, 4));
    EXPECT_TRUE(closeTo(canvas.at(69, 34), kSecond, 4));
    EXPECT_EQ(kWhite, canvas.at(70, 5));
    EXPECT_EQ(kWhite, canvas.at(9, 34));
}

TEST(DrawGradient, MiddleIsHalfWay)
{
    Canvas canvas;
    RECT rect{0, 0, 80, 40};
    ASSERT_TRUE(DrawGradient(canvas.dc(), RGB(0, 0, 0), RGB(200, 200, 200), rect, true));
    EXPECT_TRUE(closeTo(canvas.at(40, 20), RGB(100, 100, 100), 3));
}

} // namespace
