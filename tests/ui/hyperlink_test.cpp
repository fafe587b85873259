// A hyperlink over someone else's static control.
#include "handles/GdiHandles.h"
#include "tests/support/TestWindows.h"
#include "ui/HyperLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// navigate only counts calls, so clicks can be checked without opening the target.
class RecordingLink : public ui::HyperLink {
public:
    int opened = 0;
    bool navigate() override
    {
        ++opened;
        return true;
    }
};

class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, ui_test::createTopLevel(parent));
        // The static belongs to the test's parent window; the link attaches to it afterwards.
        control = CreateWindowExA(0, "STATIC", "www.example.com", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20,
                                  parent.handle(), reinterpret_cast<HMENU>(1135), GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, control);
    }
    ui_test::LambdaWindow parent;
    HWND control = nullptr;
};

TEST_F(HyperLinkTest, TargetIsTheTextUnlessGiven)
{
    RecordingLink link;
    ASSERT_TRUE(link.attach(control));
    // With no target given, the control's text is the target.
    EXPECT_EQ("www.example.com", link.target());
    RecordingLink other;
    HWND second = CreateWindowExA(0, "STATIC", "Product", WS_CHILD, 0, 0, 10, 10, parent.handle(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // A second argument replaces the text as the target.
    ASSERT_TRUE(other.attach(second, "http://example.com/product"));
    EXPECT_EQ("http://example.com/product", other.target());
}

TEST_F(HyperLinkTest, ClickOpensAndCursorIsTheHand)
{
    RecordingLink link;
    ASSERT_TRUE(link.attach(control));
    // A press followed by a release inside the control makes one click, so navigate runs once.
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(1, link.opened);
    // Over the client area the link answers TRUE and sets the hand cursor.
    EXPECT_EQ(TRUE, SendMessageA(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, 0)));
    EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), GetCursor());
    // The static now answers hit tests, so real clicks reach it.
    EXPECT_TRUE(GetWindowLongPtrA(control, GWL_STYLE) & SS_NOTIFY);
}

TEST_F(HyperLinkTest, TextIsPaintedInTheLinkColour)
{
    RecordingLink link;
    ASSERT_TRUE(link.attach(control));
    handles::MemoryDC canvas;
    handles::Bitmap bitmap;
    {
        const handles::WindowDC screen(nullptr);
        canvas.reset(CreateCompatibleDC(screen.get()));
        bitmap.reset(CreateCompatibleBitmap(screen.get(), 200, 20));
    }
    const HDC dc = canvas.get();
    HGDIOBJ old = SelectObject(dc, bitmap.get());
    RECT rect{0, 0, 200, 20};
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // WM_PRINTCLIENT paints the control into the memory bitmap. More than 20 pure blue pixels
    // shows the text was drawn in the link colour.
    SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    int blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            blue += GetPixel(dc, x, y) == RGB(0, 0, 255) ? 1 : 0;
    // The bitmap is selected out before the handles delete it and its DC.
    SelectObject(dc, old);
    EXPECT_GT(blue, 20);
}

TEST_F(HyperLinkTest, LinkComesOffWithItsObject)
{
    {
        RecordingLink link;
        ASSERT_TRUE(link.attach(control));
    }
    // Once the link object is gone, WM_SETCURSOR goes back to the static's own handling, which
    // answers 0.
    EXPECT_EQ(0, SendMessageA(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, 0)));
}

} // namespace
