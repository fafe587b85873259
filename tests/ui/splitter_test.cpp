// The splitter: pane rectangles, clamping, single-pane mode, proportional resize, drag,
// and the panes' notifications going on to the splitter's parent.
#include "tests/support/TestWindows.h"
#include "ui/Splitter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Bar width set in SetUp. In every expected layout, pane 1 starts kBar pixels after pane 0 ends.
constexpr int kBar = 4;

// The window's rectangle in reference's client coordinates. Both corners are mapped from screen
// coordinates.
RECT rectIn(HWND wnd, HWND reference)
{
    RECT rect{};
    GetWindowRect(wnd, &rect);
    MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult rectIs(const RECT& actual, LONG left, LONG top, LONG right, LONG bottom)
{
    RECT expected{left, top, right, bottom};
    if (sameRect(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << "} instead of {" << left << "," << top << "," << right
                                         << "," << bottom << "}";
}

// A parent with the splitter at (10, 10), 404 x 300, and two panes that are the
// parent's children, not the splitter's (as the console's MDI client is).
class SplitterTest : public ::testing::Test {
protected:
    // true gives side-by-side panes. HorizontalSplitterTest passes false to stack them.
    explicit SplitterTest(bool vertical = true) : splitter(vertical) {}

    void SetUp() override
    {
        // WM_NOTIFY records the sender and answers 77. A WM_COMMAND from a control (lParam not 0)
        // records the id and answers 55. These distinct values show the answer came from this
        // parent.
        parent.handler = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (msg == WM_NOTIFY) {
                notifiedFrom = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
                result = 77;
                return true;
            }
            if (msg == WM_COMMAND && lParam != 0) {
                commandId = LOWORD(wParam);
                result = 55;
                return true;
            }
            return false;
        };
        ASSERT_NE(nullptr, ui_test::createTopLevel(parent, 640, 480));
        // 404 x 300 splitter. With the 4-pixel bar, that leaves 400 pixels for the panes.
        RECT rect{10, 10, 414, 310};
        ASSERT_NE(nullptr, splitter.create(parent.handle(), rect));
        splitter.setBarWidth(kBar);
        for (HWND& pane : panes) {
            // STATIC panes are made as children of the parent, not of the splitter. The splitter
            // moves them from their initial 10 x 10.
            pane = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent.handle(), nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(nullptr, pane);
        }
        // Set after setBarWidth, so the first layout already uses kBar.
        splitter.setPanes(panes[0], panes[1]);
    }

    // Keeps the origin and changes only the size, so the splitter lays out again.
    void resizeSplitter(int width, int height)
    {
        SetWindowPos(splitter.handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }

    ui_test::LambdaWindow parent;
    ui::Splitter splitter;
    HWND panes[2]{};
    HWND notifiedFrom = nullptr;
    WORD commandId = 0;
};

class HorizontalSplitterTest : public SplitterTest {
protected:
    HorizontalSplitterTest() : SplitterTest(false) {}
};

TEST_F(SplitterTest, PanesLieLeftAndRightOfTheBar)
{
    // Position 100 gives pane 0 from 0 to 100, the bar from 100 to 104, and pane 1 from 104 to
    // 404.
    splitter.setPosition(100);
    EXPECT_EQ(100, splitter.position());
    EXPECT_TRUE(rectIs(splitter.paneRect(0), 0, 0, 100, 300));
    EXPECT_TRUE(rectIs(splitter.barRect(), 100, 0, 104, 300));
    EXPECT_TRUE(rectIs(splitter.paneRect(1), 104, 0, 404, 300));
    // The pane windows are placed in their own parent's coordinates.
    EXPECT_TRUE(rectIs(rectIn(panes[0], parent.handle()), 10, 10, 110, 310));
    // 104 in splitter coordinates plus the splitter's 10-pixel offset gives 114.
    EXPECT_TRUE(rectIs(rectIn(panes[1], parent.handle()), 114, 10, 414, 310));
}

TEST_F(HorizontalSplitterTest, PanesLieAboveAndBelowTheBar)
{
    splitter.setPosition(120);
    EXPECT_TRUE(rectIs(splitter.paneRect(0), 0, 0, 404, 120));
    EXPECT_TRUE(rectIs(splitter.paneRect(1), 0, 124, 404, 300));
    // Pane 1 starts at 124 below the bar; with the offset that is 134 in the parent.
    EXPECT_TRUE(rectIs(rectIn(panes[1], parent.handle()), 10, 134, 414, 310));
}

TEST_F(SplitterTest, PositionIsClampedToTheExtent)
{
    struct Case {
        int minPane;
        int requested;
        int expected;
    };
    // Free space is 404 - 4 = 400. With minPane 0 the range is 0..400; with minPane 20 it is
    // 20..380, so 399 becomes 380 and 5 becomes 20.
    const Case cases[] = {
        {0, -50, 0}, {0, 0, 0}, {0, 400, 400}, {0, 1000, 400}, {20, 5, 20}, {20, 380, 380}, {20, 399, 380},
    };
    for (const Case& c : cases) {
        splitter.setMinPaneSize(c.minPane);
        splitter.setPosition(c.requested);
        EXPECT_EQ(c.expected, splitter.position()) << c.minPane << " " << c.requested;
    }
}

TEST_F(SplitterTest, ResizeKeepsTheShareWhenProportional)
{
    splitter.setPosition(100); // a quarter of the free 400 pixels
    resizeSplitter(804, 300);
    // 804 wide leaves 800 free, and a quarter of that is 200. Pane 1 then runs from 204 to 804,
    // which is 214 to 814 in the parent.
    EXPECT_EQ(200, splitter.position());
    EXPECT_TRUE(rectIs(rectIn(panes[1], parent.handle()), 214, 10, 814, 310));
    resizeSplitter(204, 300);
    // 204 wide leaves 200 free, and a quarter of that is 50.
    EXPECT_EQ(50, splitter.position());
}

TEST_F(SplitterTest, ResizeKeepsThePixelsWhenNotProportional)
{
    splitter.setProportional(false);
    splitter.setPosition(100);
    resizeSplitter(804, 300);
    EXPECT_EQ(100, splitter.position());
    // Narrower than the position: clamped.
    resizeSplitter(54, 300);
    // 54 wide leaves 50 free, so the kept 100 is clamped to 50.
    EXPECT_EQ(50, splitter.position());
}

TEST_F(SplitterTest, SinglePaneModeShowsOnePaneOverEverything)
{
    splitter.setPosition(100);
    // Pane 1 fills the whole splitter, pane 0 is hidden, and both pane 0 and the bar get empty
    // rectangles.
    ASSERT_TRUE(splitter.setSinglePane(1));
    EXPECT_EQ(1, splitter.singlePane());
    EXPECT_FALSE(GetWindowLongPtrA(panes[0], GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongPtrA(panes[1], GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(rectIs(splitter.paneRect(1), 0, 0, 404, 300));
    EXPECT_TRUE(rectIs(splitter.paneRect(0), 0, 0, 0, 0));
    EXPECT_TRUE(rectIs(splitter.barRect(), 0, 0, 0, 0));
    EXPECT_TRUE(rectIs(rectIn(panes[1], parent.handle()), 10, 10, 414, 310));

    ASSERT_TRUE(splitter.setSinglePane(ui::Splitter::kBothPanes));
    EXPECT_TRUE(GetWindowLongPtrA(panes[0], GWL_STYLE) & WS_VISIBLE);
    // Returning to both panes restores the position held before single-pane mode.
    EXPECT_EQ(100, splitter.position());
    EXPECT_TRUE(rectIs(rectIn(panes[0], parent.handle()), 10, 10, 110, 310));
    // 2 is refused.
    EXPECT_FALSE(splitter.setSinglePane(2));
}

TEST_F(SplitterTest, DraggingTheBarMovesIt)
{
    splitter.setPosition(100);
    HWND wnd = splitter.handle();
    // x = 102 lies on the bar (100 to 104), so the press starts a drag and captures the mouse.
    SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(102, 150));
    EXPECT_EQ(wnd, GetCapture());
    SendMessageA(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(152, 40));
    // The press was 2 pixels into the bar, and that offset is kept: x = 152 gives position 150.
    EXPECT_EQ(150, splitter.position());
    EXPECT_TRUE(rectIs(rectIn(panes[0], parent.handle()), 10, 10, 160, 310));
    SendMessageA(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(900, 40));
    // x = 900 is past the end, so the position is clamped to 400.
    EXPECT_EQ(400, splitter.position());
    SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(900, 40));
    EXPECT_EQ(nullptr, GetCapture());
    // After the button is up, moves do nothing.
    SendMessageA(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 40));
    EXPECT_EQ(400, splitter.position());
}

TEST_F(SplitterTest, PressOutsideTheBarDoesNotDrag)
{
    splitter.setPosition(100);
    // x = 50 is inside pane 0, so no drag starts.
    SendMessageA(splitter.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 150));
    SendMessageA(splitter.handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 150));
    EXPECT_EQ(100, splitter.position());
    EXPECT_NE(splitter.handle(), GetCapture());
}

// A pane that is the splitter's child talks to the splitter; its parent answers.
TEST_F(SplitterTest, NotificationsGoOnToTheParentWithItsAnswer)
{
    // A child of the splitter with control id 12, so its notifications would go to the splitter.
    HWND inner = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, splitter.handle(),
                                 reinterpret_cast<HMENU>(12), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, inner);
    NMHDR header{inner, 12, static_cast<UINT>(NM_CLICK)};
    // The splitter passes the notification on and returns the parent's answer, 77.
    EXPECT_EQ(77, SendMessageA(splitter.handle(), WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(inner, notifiedFrom);
    EXPECT_EQ(55,
              SendMessageA(splitter.handle(), WM_COMMAND, MAKEWPARAM(12, BN_CLICKED), reinterpret_cast<LPARAM>(inner)));
    EXPECT_EQ(12, commandId);
}

TEST(Splitter, FirstLayoutPutsTheBarInTheMiddle)
{
    ui_test::LambdaWindow parent;
    ASSERT_NE(nullptr, ui_test::createTopLevel(parent));
    ui::Splitter splitter;
    RECT rect{0, 0, 300, 100};
    ASSERT_NE(nullptr, splitter.create(parent.handle(), rect));
    // No pane windows: the rectangles are computed all the same.
    splitter.setPanes(nullptr, nullptr);
    RECT first = splitter.paneRect(0), second = splitter.paneRect(1);
    // With no position set, the bar is centred. The two halves may differ by one pixel when the
    // free width is odd.
    EXPECT_LE(std::abs((first.right - first.left) - (second.right - second.left)), 1);
    EXPECT_EQ(splitter.barWidth(), second.left - first.right);
    // It stays in the middle when the splitter grows.
    SetWindowPos(splitter.handle(), nullptr, 0, 0, 600, 100, SWP_NOMOVE | SWP_NOZORDER);
    first = splitter.paneRect(0);
    second = splitter.paneRect(1);
    // After growing to 600 wide, pane 1 still reaches the right edge and the bar is centred again.
    EXPECT_EQ(600, second.right);
    EXPECT_LE(std::abs((first.right - first.left) - (second.right - second.left)), 1);
}

} // namespace
