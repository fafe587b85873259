// The side bar: its class and styles, bands, the parent hook (drag refusal, reflection),
// caption painting, and the bold font.
#include "console/frame/KRCBarView.h"
#include "handles/GdiHandles.h"
#include "tests/support/TestWindows.h"
#include "ui/Reflection.h"
#include "ui/Splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Window styles the fixture hands to Create; the style check masks the bar's style with these bits
// plus the low word, so it looks only at them and at the control's own low-word styles, whatever
// other high-word bits the window has.
constexpr DWORD kFrameStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_BORDER;

// Reads the window's class name into a 64-character buffer, so a longer name comes back cut to 63
// characters.
std::string classNameOf(HWND wnd)
{
    char name[64] = "";
    GetClassNameA(wnd, name, sizeof(name));
    return name;
}

// Puts the bar as a 200x600 child in an 800x600 top-level parent whose own handler records each
// WM_NOTIFY code and answers 5, so a test can tell a notification that reached that handler (5,
// code recorded) from one the bar's hook answered first (another result, nothing recorded).
class SideBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Returning false leaves every message other than WM_NOTIFY unhandled by this lambda.
        parent.handler = [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
            if (msg != WM_NOTIFY)
                return false;
            parentNotifications.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
            // 5 is only a marker: no answer of the bar's hook in these tests is 5, so seeing it
            // proves the handler ran.
            result = 5;
            return true;
        };
        ASSERT_NE(nullptr, ui_test::createTopLevel(parent, 800, 600));
        RECT rect{0, 0, 200, 600};
        // The parent must already exist, since the bar is created as its child and hooks it.
        ASSERT_NE(nullptr, bar.Create(parent.handle(), rect, nullptr, kFrameStyle, WS_EX_CLIENTEDGE));
    }

    // A 10x10 STATIC inside the bar, used as the child window of a band.
    HWND makeChild()
    {
        return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, bar.handle(), nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }

    // Builds a header that looks as if the bar sent the code with id 0; the header can live on the
    // stack because SendMessageA returns only after the notification is handled.
    LRESULT notifyFromBar(UINT code, HWND to)
    {
        NMHDR header{bar.handle(), 0, code};
        return SendMessageA(to, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }

    ui_test::LambdaWindow parent;
    std::vector<UINT> parentNotifications;
    // Declared after parent, so the bar is destroyed before the parent window goes.
    CKRCBarView bar;
};

TEST_F(SideBarTest, IsARebarOfItsOwnClassWithTheBarStyles)
{
    EXPECT_EQ("KRC_BarCtrl", classNameOf(bar.handle()));
    // kBarStyle sits in the low word, which is why 0xFFFF is in the mask: e.g. WS_CHILD passes
    // through the kFrameStyle part and kBarStyle through the low word.
    EXPECT_EQ(kFrameStyle | CKRCBarImpl::kBarStyle, bar.style() & (kFrameStyle | 0xFFFF));
    EXPECT_TRUE(bar.exStyle() & WS_EX_CLIENTEDGE);
    // It answers rebar messages.
    EXPECT_EQ(0, SendMessageA(bar.handle(), RB_GETBANDCOUNT, 0, 0));
}

// With no style or extended style given, Create falls back to kDefaultStyle and still adds
// WS_EX_CLIENTEDGE.
TEST(SideBar, DefaultStyleAndClientEdgeWhenNoneGiven)
{
    ui_test::LambdaWindow parent;
    ASSERT_NE(nullptr, ui_test::createTopLevel(parent));
    CKRCBarView bar;
    RECT rect{0, 0, 100, 100};
    ASSERT_NE(nullptr, bar.Create(parent.handle(), rect));
    EXPECT_EQ(CKRCBarImpl::kDefaultStyle | CKRCBarImpl::kBarStyle, bar.style() & (CKRCBarImpl::kDefaultStyle | 0xFFFF));
    EXPECT_TRUE(bar.exStyle() & WS_EX_CLIENTEDGE);
}

// Each band keeps its text, its child and the record passed to AddBand as lParam (0x100, 0x200,
// 0x300); its id is the position it was added at (0, 1, 2), and the gripper is always shown.
TEST_F(SideBarTest, BandsAreAppendedWithTheirRecords)
{
    const char* names[] = {"Firewall", "Antivirus", "Updates"};
    std::vector<HWND> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(makeChild());
        EXPECT_TRUE(bar.AddBand(names[i], children.back(), 0x100 * (i + 1), false));
    }
    ASSERT_EQ(3, SendMessageA(bar.handle(), RB_GETBANDCOUNT, 0, 0));
    for (UINT i = 0; i < 3; ++i) {
        char text[64] = "";
        REBARBANDINFOA band{};
        band.cbSize = sizeof(band);
        band.fMask = RBBIM_STYLE | RBBIM_TEXT | RBBIM_CHILD | RBBIM_ID | RBBIM_LPARAM;
        band.lpText = text;
        band.cch = sizeof(text);
        ASSERT_TRUE(SendMessageA(bar.handle(), RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&band)));
        EXPECT_STREQ(names[i], text);
        EXPECT_EQ(children[i], band.hwndChild);
        // The id equals the index because bands are appended, never inserted.
        EXPECT_EQ(i, band.wID);
        EXPECT_EQ(static_cast<LPARAM>(0x100 * (i + 1)), band.lParam);
        EXPECT_TRUE(band.fStyle & RBBS_GRIPPERALWAYS);
    }
}

TEST_F(SideBarTest, MaximizeFlagPostsMaximizeOfBandZero)
{
    MSG msg{};
    // Drains any RB_MAXIMIZEBAND already queued for the bar, so the checks below see only what
    // AddBand posts.
    while (PeekMessageA(&msg, bar.handle(), RB_MAXIMIZEBAND, RB_MAXIMIZEBAND, PM_REMOVE)) {}
    ASSERT_TRUE(bar.AddBand("one", makeChild(), 1, false));
    // With the flag false, adding a band posts nothing.
    EXPECT_FALSE(PeekMessageA(&msg, bar.handle(), RB_MAXIMIZEBAND, RB_MAXIMIZEBAND, PM_REMOVE));
    ASSERT_TRUE(bar.AddBand("two", makeChild(), 2, true));
    ASSERT_TRUE(PeekMessageA(&msg, bar.handle(), RB_MAXIMIZEBAND, RB_MAXIMIZEBAND, PM_REMOVE));
    // The second band is added, yet band zero is the one maximized, and lParam 0 asks for full
    // rather than ideal size.
    EXPECT_EQ(0u, msg.wParam);
    EXPECT_EQ(0, msg.lParam);
}

// After a resize to 260x500 each band's cyMinChild, not its cx, carries the client width, which is
// below 260 by the border and client edge; cxMinChild stays 0.
TEST_F(SideBarTest, ResizeGivesEveryBandTheBarWidth)
{
    ASSERT_TRUE(bar.AddBand("one", makeChild(), 1, false));
    ASSERT_TRUE(bar.AddBand("two", makeChild(), 2, false));
    SetWindowPos(bar.handle(), nullptr, 0, 0, 260, 500, SWP_NOMOVE | SWP_NOZORDER);
    RECT client = bar.clientRect();
    for (UINT i = 0; i < 2; ++i) {
        REBARBANDINFOA band{};
        band.cbSize = sizeof(band);
        band.fMask = RBBIM_CHILDSIZE;
        ASSERT_TRUE(SendMessageA(bar.handle(), RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&band)));
        EXPECT_EQ(0u, band.cxMinChild);
        EXPECT_EQ(static_cast<UINT>(client.right), band.cyMinChild);
    }
}

TEST_F(SideBarTest, ParentRefusesBandDragUnlessAllowed)
{
    // The hook answers RBN_BEGINDRAG with 1, refusing the drag, before the parent's handler sees
    // it; after SetAllowBandDrag(true) it answers 0.
    EXPECT_EQ(1, notifyFromBar(RBN_BEGINDRAG, parent.handle()));
    bar.SetAllowBandDrag(true);
    EXPECT_EQ(0, notifyFromBar(RBN_BEGINDRAG, parent.handle()));
    // Neither drag notification got through to the handler, so both answers came from the hook.
    EXPECT_TRUE(parentNotifications.empty());
}

TEST_F(SideBarTest, BarNotificationsGoBackToTheBarOthersToTheParent)
{
    NMCUSTOMDRAW draw{};
    draw.hdr.hwndFrom = bar.handle();
    draw.hdr.code = static_cast<UINT>(NM_CUSTOMDRAW);
    draw.dwDrawStage = CDDS_PREPAINT;
    // Custom draw from the bar is handed back to the bar: prepaint asks for per-item drawing,
    // postpaint gets 0.
    EXPECT_EQ(CDRF_NOTIFYITEMDRAW, SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw)));
    draw.dwDrawStage = CDDS_POSTPAINT;
    EXPECT_EQ(0, SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw)));
    EXPECT_TRUE(parentNotifications.empty());

    // A notification from any other sender (here the parent itself, id 9) passes through the hook
    // to the handler, which answers 5 and records it.
    NMHDR other{parent.handle(), 9, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(5, SendMessageA(parent.handle(), WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&other)));
    EXPECT_EQ(std::vector<UINT>{static_cast<UINT>(NM_CLICK)}, parentNotifications);
}

// The frame moves the bar into its splitter; the splitter passes the bar's
// notifications on to the frame, where the hook still sees them.
TEST_F(SideBarTest, HookStillWorksAfterTheBarMovesIntoASplitter)
{
    ui::Splitter splitter;
    RECT rect{0, 0, 800, 600};
    ASSERT_NE(nullptr, splitter.create(parent.handle(), rect));
    bar.setParent(splitter.handle());
    // Sent to the splitter, RBN_BEGINDRAG is still refused with 1.
    EXPECT_EQ(1, notifyFromBar(RBN_BEGINDRAG, splitter.handle()));
    EXPECT_TRUE(parentNotifications.empty());
}

TEST_F(SideBarTest, SetCursorAlwaysAnswersArrow)
{
    // Even over the border hit-test, WM_SETCURSOR returns TRUE and leaves the arrow cursor set.
    EXPECT_EQ(TRUE,
              SendMessageA(bar.handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(bar.handle()),
                           MAKELPARAM(HTBORDER, WM_MOUSEMOVE)));
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), GetCursor());
}

TEST_F(SideBarTest, FontIsBold)
{
    // The bar's caption font, which FontIsBold checks for FW_BOLD weight.
    HFONT font = bar.font();
    ASSERT_NE(nullptr, font);
    LOGFONTA face{};
    ASSERT_NE(0, GetObjectA(font, sizeof(face), &face));
    EXPECT_EQ(FW_BOLD, face.lfWeight);
}

TEST(SideBar, BoldFontFallsBackToTheDefaultGuiFont)
{
    LOGFONTA gui{};
    ASSERT_NE(0, GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(gui), &gui));
    // With a null argument the bold font copies the face and height of DEFAULT_GUI_FONT and
    // changes only the weight; the result is held in handles::Font for the test's length.
    const handles::Font bold(CKRCBarImpl::CreateBoldFont(nullptr));
    ASSERT_TRUE(bold);
    LOGFONTA face{};
    ASSERT_NE(0, GetObjectA(bold.get(), sizeof(face), &face));
    EXPECT_STREQ(gui.lfFaceName, face.lfFaceName);
    EXPECT_EQ(gui.lfHeight, face.lfHeight);
    EXPECT_EQ(FW_BOLD, face.lfWeight);
}

// Once the bar is destroyed, its hook no longer stands between the parent and its notifications.
TEST(SideBar, DestroyedBarTakesItsHookOffTheParent)
{
    std::vector<UINT> seen;
    ui_test::LambdaWindow parent;
    parent.handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (msg != WM_NOTIFY)
            return false;
        seen.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        result = 9;
        return true;
    };
    ASSERT_NE(nullptr, ui_test::createTopLevel(parent));
    // Kept outside the inner scope so the handle can be checked after the bar's destructor runs.
    HWND barWnd = nullptr;
    {
        CKRCBarView bar;
        RECT rect{0, 0, 100, 100};
        barWnd = bar.Create(parent.handle(), rect);
        ASSERT_NE(nullptr, barWnd);
    }
    EXPECT_FALSE(IsWindow(barWnd));
    NMHDR header{barWnd, 0, static_cast<UINT>(RBN_BEGINDRAG)};
    // A drag notification naming the dead bar now reaches the handler (9, recorded) instead of
    // being refused with 1.
    EXPECT_EQ(9, SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(std::vector<UINT>{static_cast<UINT>(RBN_BEGINDRAG)}, seen);
}

// Caption painting into a 32-bit memory canvas.
class CaptionPaintTest : public SideBarTest {
protected:
    // Adds a 200x600 32-bit DIB section, sized like the bar; the negative height makes it
    // top-down, so row 0 is the top row.
    void SetUp() override
    {
        SideBarTest::SetUp();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 200;
        info.bmiHeader.biHeight = -600;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc.reset(CreateCompatibleDC(nullptr));
        void* bits = nullptr;
        bitmap.reset(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        // The DC's first bitmap is kept so TearDown can select it back before the DIB is freed.
        old = SelectObject(dc.get(), bitmap.get());
    }
    void TearDown() override
    {
        // The DIB is deselected first, then freed, then the DC, so nothing is freed while still
        // selected.
        SelectObject(dc.get(), old);
        bitmap.reset();
        dc.reset();
    }

    // Sends an item-prepaint custom draw for the given band straight to the bar as a reflected
    // notification, bypassing the rebar's own painting, and returns the bar's answer.
    LRESULT drawItem(const RECT& rect, DWORD_PTR band)
    {
        NMCUSTOMDRAW draw{};
        draw.hdr.hwndFrom = bar.handle();
        draw.hdr.code = static_cast<UINT>(NM_CUSTOMDRAW);
        draw.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.hdc = dc.get();
        draw.rc = rect;
        draw.dwItemSpec = band;
        return SendMessageA(bar.handle(), ui::kReflectedNotify, 0, reinterpret_cast<LPARAM>(&draw));
    }

    // Counts pixels equal to colour in the half-open rectangle: e.g. {1,1,3,23} covers columns 1
    // and 2 of rows 1 to 22, 2*22 = 44 pixels.
    int countPixels(const RECT& rect, COLORREF colour)
    {
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                count += GetPixel(dc.get(), x, y) == colour ? 1 : 0;
        return count;
    }

    handles::MemoryDC dc;
    handles::Bitmap bitmap;
    HGDIOBJ old = nullptr;
};

TEST_F(CaptionPaintTest, CaptionIsFramedGradientWithTheBandText)
{
    constexpr COLORREF kFill = RGB(0, 128, 0);
    constexpr COLORREF kFrame = RGB(0, 0, 255);
    ASSERT_TRUE(bar.AddBand("Firewall settings", makeChild(), 1, false));
    // Gradient start and end are the same colour, so the fill is flat and can be compared pixel by
    // pixel.
    bar.SetColors(kFill, kFill, kFrame);
    RECT rect{0, 0, 180, 24};
    // CDRF_SKIPDEFAULT means the bar painted the caption itself and the rebar draws nothing over
    // it.
    EXPECT_EQ(CDRF_SKIPDEFAULT, drawItem(rect, 0));
    // The frame: one pixel all round.
    EXPECT_EQ(kFrame, GetPixel(dc.get(), 0, 0));
    EXPECT_EQ(kFrame, GetPixel(dc.get(), 179, 23));
    EXPECT_EQ(kFrame, GetPixel(dc.get(), 90, 0));
    // Inside: the gradient's colour, except where the text is.
    EXPECT_EQ(kFill, GetPixel(dc.get(), 1, 1));
    EXPECT_EQ(kFill, GetPixel(dc.get(), 178, 22));
    RECT inside{1, 1, 179, 23};
    // The inside is 178*22 = 3916 pixels; every one that is not the fill colour is counted as
    // text.
    int text = 178 * 22 - countPixels(inside, kFill);
    EXPECT_GT(text, 20) << "caption text drawn";
    // The text starts one blank in from the left edge.
    RECT leftStrip{1, 1, 3, 23};
    EXPECT_EQ(2 * 22, countPixels(leftStrip, kFill));
}

// A snap-in's name is shown as it is: an ampersand in it is drawn, not taken for the
// mark of an underlined letter.
TEST_F(CaptionPaintTest, CaptionShowsEveryAmpersandOfTheName)
{
    // Frame and fill share one colour, so any pixel of another colour is text.
    constexpr COLORREF kFill = RGB(0, 128, 0);
    const char name[] = "&&&&";
    ASSERT_TRUE(bar.AddBand(name, makeChild(), 1, false));
    bar.SetColors(kFill, kFill, kFill);
    RECT rect{0, 0, 180, 24};
    drawItem(rect, 0);
    // Finds the rightmost column between 1 and 178 holding a non-fill pixel, i.e. where the text
    // ends.
    int rightmost = -1;
    for (int x = 1; x < 179; ++x) {
        RECT column{x, 1, x + 1, 23};
        if (countPixels(column, kFill) != 22)
            rightmost = x;
    }
    // Measures a blank and the first three ampersands in the bar's own font; text starts one blank
    // in, so three ampersands would end at blank.cx + three.cx.
    const handles::WindowDC screen(nullptr);
    HGDIOBJ oldFont = SelectObject(screen.get(), bar.font());
    SIZE blank{}, three{};
    GetTextExtentPoint32A(screen.get(), " ", 1, &blank);
    GetTextExtentPoint32A(screen.get(), name, 3, &three);
    SelectObject(screen.get(), oldFont);
    // Four ampersands reach past where three would end.
    EXPECT_GE(rightmost, blank.cx + three.cx);
}

TEST_F(CaptionPaintTest, CaptionsFollowTheSystemColoursAgainAfterUpdate)
{
    ASSERT_TRUE(bar.AddBand("A", makeChild(), 1, false));
    bar.SetColors(RGB(1, 2, 3), RGB(1, 2, 3), RGB(4, 5, 6));
    // UpdateSysColors replaces the colours set just before: start from
    // COLOR_GRADIENTACTIVECAPTION, end and frame from COLOR_ACTIVECAPTION.
    bar.UpdateSysColors();
    EXPECT_EQ(GetSysColor(COLOR_GRADIENTACTIVECAPTION), bar.GradientStart());
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), bar.GradientEnd());
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), bar.FrameColor());
    RECT rect{0, 0, 100, 20};
    drawItem(rect, 0);
    // The frame pixel at the corner shows the system caption colour after painting.
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), GetPixel(dc.get(), 0, 0));
}

// Changing the system's caption colours shows at the next caption painting.
TEST_F(CaptionPaintTest, SystemColourChangeShowsAtTheNextPaint)
{
    ASSERT_TRUE(bar.AddBand("A", makeChild(), 1, false));
    const INT elements[] = {COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION};
    const COLORREF saved[] = {GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_GRADIENTACTIVECAPTION)};
    const COLORREF changed[] = {RGB(10, 20, 30), RGB(10, 20, 30)};
    // Both system colours are set to one value, so frame and inside must match it exactly, with no
    // UpdateSysColors call in between.
    ASSERT_TRUE(SetSysColors(2, elements, changed));
    RECT rect{0, 0, 100, 20};
    drawItem(rect, 0);
    COLORREF frame = GetPixel(dc.get(), 0, 0);
    COLORREF inside = GetPixel(dc.get(), 1, 1);
    // The saved colours are restored before the checks, so a failing check still leaves the system
    // colours as they were.
    SetSysColors(2, elements, saved);
    EXPECT_EQ(RGB(10, 20, 30), frame);
    EXPECT_EQ(RGB(10, 20, 30), inside);
}

// The rebar's own painting asks its parent for custom drawing; the hook hands it back
// to the bar, which paints its caption.
TEST_F(CaptionPaintTest, RebarPaintingReachesTheCaptionDrawing)
{
    constexpr COLORREF kFrame = RGB(255, 0, 255);
    ASSERT_TRUE(bar.AddBand("Firewall", makeChild(), 1, false));
    bar.SetColors(RGB(0, 128, 0), RGB(0, 128, 0), kFrame);
    RECT all{0, 0, 200, 600};
    // The canvas starts white, so magenta pixels can only come from the caption frame.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // WM_PRINTCLIENT makes the rebar paint its client area into the canvas, which is what sends
    // custom draw up to the parent.
    SendMessageA(bar.handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    EXPECT_GT(countPixels(all, kFrame), 0);
}

} // namespace
