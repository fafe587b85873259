// The progress dialog: made hidden from its template, Cancel and the close box only
// raise the flag, pending messages reach the thread's windows at each update, and a
// range beyond 16 bits still runs to its end.
#include "console/app/ProgressDlg.h"

#include <gtest/gtest.h>

#include "outside/language/dialogs/ProgressDialogIds.h"
#include "tests/support/LanguageModuleFixture.h"
#include "tests/support/TestWindows.h"

namespace {

// The dialog template and its control ids come from the language module, so that module is loaded
// once for the whole suite.
class ProgressDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { admin_test::UseLanguageModule(); }

    // Each test gets a new top-level owner and a dialog created, but not shown, over it.
    void SetUp() override
    {
        ASSERT_NE(nullptr, ui_test::createTopLevel(owner));
        ASSERT_NE(nullptr, progress.Create(owner.handle()));
    }

    ui_test::LambdaWindow owner;
    CProgressDlg progress;
};

TEST_F(ProgressDlgTest, CreateMakesAHiddenOwnedWindowFromItsTemplate)
{
    EXPECT_FALSE(IsWindowVisible(progress.handle()));
    EXPECT_EQ(owner.handle(), GetWindow(progress.handle(), GW_OWNER));
    // The caption comes from the template rather than from code.
    EXPECT_EQ("Progress", progress.text());
    EXPECT_NE(nullptr, progress.item(IDC_PROGRESS_TEXT));
    EXPECT_NE(nullptr, progress.item(IDC_PROGRESS_BAR));
    EXPECT_FALSE(progress.IsCancelled());
}

TEST_F(ProgressDlgTest, SetTextShowsTheText)
{
    progress.SetText("Adding users to group...Alice");
    EXPECT_EQ("Adding users to group...Alice", ui::Window(progress.item(IDC_PROGRESS_TEXT)).text());
}

// Cancel only raises the flag and does not toggle it: a second click leaves it raised, and the
// window stays up for the caller to destroy.
TEST_F(ProgressDlgTest, CancelRaisesTheFlagAndKeepsTheWindow)
{
    const HWND cancel = progress.item(IDCANCEL);
    SendMessageA(progress.handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    EXPECT_TRUE(progress.IsCancelled());
    SendMessageA(progress.handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_TRUE(IsWindow(progress.handle()));
}

TEST_F(ProgressDlgTest, CloseBoxIsCancel)
{
    // Sent directly, so the close box is handled at once, but the flag is not yet raised.
    SendMessageA(progress.handle(), WM_CLOSE, 0, 0);
    // The dialog turns the close into a posted Cancel, which the next update lets in.
    progress.SetText("next");
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_TRUE(IsWindow(progress.handle()));
}

TEST_F(ProgressDlgTest, OtherCommandsLeaveTheFlag)
{
    SendMessageA(progress.handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Only a BN_CLICKED notification from IDCANCEL counts. OK, or an IDCANCEL command with another
    // notification code, leaves the flag down.
    SendMessageA(progress.handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, EN_CHANGE), 0);
    EXPECT_FALSE(progress.IsCancelled());
}

TEST_F(ProgressDlgTest, AClickWaitingInTheQueueArrivesAtTheNextUpdate)
{
    const HWND cancel = progress.item(IDCANCEL);
    // Posted rather than sent, so the click waits in the queue and the flag stays down until an
    // update pumps messages.
    ASSERT_TRUE(PostMessageA(progress.handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(cancel)));
    EXPECT_FALSE(progress.IsCancelled());
    progress.StepIt();
    EXPECT_TRUE(progress.IsCancelled());
}

// A loop that names each item and steps after it lets the click in once an item.
TEST_F(ProgressDlgTest, NamingAnItemLetsNoClickInTheStepAfterItDoes)
{
    const HWND cancel = progress.item(IDCANCEL);
    ASSERT_TRUE(PostMessageA(progress.handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(cancel)));
    // NameItem only changes the text and pumps no messages, so the click is still queued.
    progress.NameItem("Adding users to group...Alice");
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ("Adding users to group...Alice", ui::Window(progress.item(IDC_PROGRESS_TEXT)).text());
    // The pump runs only in StepIt, so a cancel is seen once per item.
    progress.StepIt();
    EXPECT_TRUE(progress.IsCancelled());
}

TEST_F(ProgressDlgTest, AQuitMessageMetOnTheWayIsKeptForTheLoop)
{
    // Quit is queued before the update pumps messages.
    PostQuitMessage(7);
    progress.SetText("x");
    MSG msg{};
    // The update's pump must not consume WM_QUIT for good; otherwise the caller's message loop
    // would never see its exit code 7.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
}

TEST_F(ProgressDlgTest, RangesBeyondSixteenBitsRunToTheirEnd)
{
    // The upper bound 100000 exceeds 65535. The position starts at 99998 and the step is 1, so two
    // steps must land exactly on 100000.
    progress.SetRange(0, 100000, 99998, 1);
    EXPECT_EQ(99998, progress.Position());
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(100000, progress.Position());
}

TEST_F(ProgressDlgTest, DestroyEndsTheWindowAndLaterUpdatesAreHarmless)
{
    const HWND window = progress.handle();
    // After Destroy, SetText and StepIt must find no window and do nothing, and the flag stays
    // down.
    progress.Destroy();
    EXPECT_FALSE(IsWindow(window));
    progress.SetText("after");
    progress.StepIt();
    EXPECT_FALSE(progress.IsCancelled());
}

TEST(ScopedDisableTest, DisablesForItsLifeAndLeavesADisabledWindowDisabled)
{
    ui_test::LambdaWindow window;
    ASSERT_NE(nullptr, ui_test::createTopLevel(window));
    {
        // The window is enabled while it is alive and enabled again when it leaves scope.
        ScopedDisable off(window.handle());
        EXPECT_FALSE(IsWindowEnabled(window.handle()));
    }
    EXPECT_TRUE(IsWindowEnabled(window.handle()));
    // A window that was disabled beforehand must stay disabled after the guard ends, so the guard
    // restores the previous state rather than always enabling.
    EnableWindow(window.handle(), FALSE);
    {
        ScopedDisable off(window.handle());
    }
    EXPECT_FALSE(IsWindowEnabled(window.handle()));
}

} // namespace
