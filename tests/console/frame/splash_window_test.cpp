// The start-up splash on its own thread, driven as start-up drives it.
#include <gtest/gtest.h>

#include <string>

#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/SplashWnd.h"
#include "handles/WinHandles.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceModule.h"

namespace {

// Milliseconds allowed for the splash window to appear and for its thread to end.
constexpr DWORD kBound = 10000;

std::string WindowText(HWND wnd)
{
    char text[300] = {};
    GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// Each test runs the splash thread as start-up does: SetUp starts it, waits for its window, then
// attaches window and thread id to the app; TearDown closes it and waits for the thread to end, so
// no splash outlives its test.
class SplashTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loads the string resources once per suite and makes them the resource module, which is
        // where the splash's texts come from.
        StringSource().Load((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
        ui::setResourceModule(StringSource().ModuleHandle());
    }

    void SetUp() override
    {
        // splash is a fixture member, so it outlives the thread: TearDown waits for the thread
        // before the fixture goes.
        thread.reset(CreateThread(nullptr, 0, SplashThreadProc, &splash, 0, &threadId));
        ASSERT_TRUE(thread);
        ASSERT_NE(nullptr, WaitForSplashWindow(&splash, kBound));
        // Attaching needs the window, which is why it follows the wait.
        app.AttachSplash(splash, threadId);
    }

    void TearDown() override
    {
        app.CloseSplash();
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), kBound));
        thread.reset();
    }

    // The text control by its id; it gives null once the splash window has been destroyed.
    HWND TextControl() const { return GetDlgItem(splash, CSplashWnd::kTextId); }

    CVOSApp app;
    handles::KernelHandle thread;
    HWND splash = nullptr;
    DWORD threadId = 0;
};

TEST_F(SplashTest, IsASmallCentredPopupThatTakesNoInput)
{
    const LONG_PTR style = GetWindowLongPtrA(splash, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(splash, GWL_EXSTYLE);
    EXPECT_EQ(WS_POPUP | WS_DLGFRAME, style & (WS_POPUP | WS_DLGFRAME | WS_CHILD | WS_CAPTION));
    EXPECT_EQ(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, exStyle & (WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE));
    EXPECT_EQ(nullptr, GetParent(splash));
    EXPECT_EQ("", WindowText(splash));
    EXPECT_FALSE(IsWindowEnabled(splash));
    EXPECT_TRUE(IsWindowVisible(splash));
    EXPECT_EQ(GetWindowThreadProcessId(splash, nullptr), threadId);

    RECT rect{};
    GetWindowRect(splash, &rect);
    EXPECT_EQ(300, rect.right - rect.left);
    EXPECT_EQ(75, rect.bottom - rect.top);
    // Centred on the screen: on a screen 1920 wide, left is (1920 - 300) / 2 = 810.
    EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 300) / 2, rect.left);
    EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 75) / 2, rect.top);

    char cls[64] = {};
    GetClassNameA(splash, cls, sizeof cls);
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), cls, &info));
    EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS), info.style);
}

TEST_F(SplashTest, ShowsTheInitialisingTextInItsCentredStatic)
{
    HWND text = TextControl();
    ASSERT_NE(nullptr, text);
    char cls[32] = {};
    GetClassNameA(text, cls, sizeof cls);
    EXPECT_STREQ("Static", cls);
    EXPECT_EQ("Initializing...Please wait", WindowText(text));
    const LONG_PTR style = GetWindowLongPtrA(text, GWL_STYLE);
    EXPECT_EQ(SS_CENTER, style & SS_TYPEMASK);
    EXPECT_NE(0, style & SS_CENTERIMAGE);
    EXPECT_NE(0, GetWindowLongPtrA(text, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    RECT client{}, child{};
    GetClientRect(splash, &client);
    GetWindowRect(text, &child);
    // The static fills the splash's whole client area.
    EXPECT_EQ(client.right, child.right - child.left);
    EXPECT_EQ(client.bottom, child.bottom - child.top);
    EXPECT_EQ(reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)),
              static_cast<WPARAM>(SendMessageA(text, WM_GETFONT, 0, 0)));
}

TEST_F(SplashTest, TextsSentByStartupReplaceTheLineBeforeTheCallReturns)
{
    for (const char* line : {"Testing network...", "Verifying groups...", "Done"}) {
        app.SetSplashText(line);
        // The text can be read right after SetSplashText returns, with no pumping or waiting.
        EXPECT_EQ(line, WindowText(TextControl()));
    }
}

TEST_F(SplashTest, SelfCloseTimerDestroysTheWindowButTheThreadWaitsForQuit)
{
    // The close timer destroys the window, but the thread keeps running until it is told to quit.
    SendMessageA(splash, WM_TIMER, CSplashWnd::kCloseTimerId, 0);
    EXPECT_FALSE(IsWindow(splash));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread.get(), 0));
    // Later texts go nowhere, without error.
    app.SetSplashText("Loading SnapIns...");
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread.get(), 0));
}

TEST_F(SplashTest, OtherTimersAndClicksLeaveItUp)
{
    // Only kCloseTimerId closes the window; any other timer id and mouse clicks leave it up with
    // its text.
    SendMessageA(splash, WM_TIMER, CSplashWnd::kCloseTimerId + 1, 0);
    EXPECT_TRUE(IsWindow(splash));
    SendMessageA(splash, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(splash, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(IsWindow(splash));
    EXPECT_EQ("Initializing...Please wait", WindowText(TextControl()));
}

TEST_F(SplashTest, QuitToItsThreadEndsItAndTakesTheWindow)
{
    // CloseSplash ends the thread, which takes the window with it, and the app forgets the thread
    // id (0).
    app.CloseSplash();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), kBound));
    EXPECT_FALSE(IsWindow(splash));
    EXPECT_EQ(0u, app.SplashThreadId());
}

TEST_F(SplashTest, CloseDestroysTheWindow)
{
    SendMessageA(splash, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(splash));
}

} // namespace
