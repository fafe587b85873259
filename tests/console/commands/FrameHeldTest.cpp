// Through the real main frame: while a long job runs, or while a modal window of the
// console is up, whatever another program (or a click queued before) sends the frame
// runs nothing: no command, no close, no log-off. The close that waited then goes
// ahead once the console is back in its top-level loop.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "console/app/LongJob.h"
#include "console/app/UserPrompt.h"
#include "console/frame/VOSFrameWnd.h"
#include "outside/language/ResourceIds.h"
#include "tests/console/commands/RecordingFrame.h"
#include "tests/support/FrameOverFakesFixture.h"

namespace {

using frame_test::DispatchWaiting;
using frame_test::RecordingFrame;

// Commands that open a window or a job, as a menu click, an accelerator or another
// program would send them; Exit and the Computer Manager the frame serves itself.
constexpr WORD kCommands[] = {
    ID_NETWORK_GROUP_MANAGER, ID_NETWORK_SETTINGS, ID_FILE_IMPORT, ID_FILE_EXPORT,
    ID_NETWORK_REPLICATION,   ID_HELP_ABOUT,       ID_FILE_EXIT,   ID_NETWORK_COMPUTER_MANAGER};

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(1);
}

class FrameHeldTest : public frame_test::FrameOverFakesTest<RecordingFrame> {
public:
    struct During {
        LRESULT queryEndSession = -1;
        bool frameStayed = false;
    };

    // Everything another program can send, then whether the frame is still there.
    During SendEverything()
    {
        for (WORD id : kCommands)
            PostMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PostMessageA(frame.handle(), WM_CLOSE, 0, 0);
        During during;
        during.queryEndSession = SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0);
        SendMessageA(frame.handle(), WM_ENDSESSION, TRUE, 0);
        return during;
    }

protected:
    HWND FirstMdiChild() const { return GetWindow(frame.mdiClient(), GW_CHILD); }

    // Back in the top-level loop: the close that waited goes ahead.
    void ExpectTheCloseFollows()
    {
        const UINT_PTR timer = SetTimer(nullptr, 0, 10000, &GiveUp);
        EXPECT_EQ(0, loop.run()) << "the deferred close never came";
        KillTimer(nullptr, timer);
        EXPECT_FALSE(IsWindow(frame.handle()));
    }
};

TEST_F(FrameHeldTest, DuringALongJobNoCommandRunsAndTheCloseWaitsForTheJob)
{
    ASSERT_NE(nullptr, frame.CreateFrame());
    std::optional<LongJob> job;
    job.emplace();
    During during = SendEverything();
    // The job's own loop delivers what was posted.
    DispatchWaiting();
    during.frameStayed = IsWindow(frame.handle()) != FALSE;

    EXPECT_EQ(FALSE, during.queryEndSession);
    EXPECT_TRUE(during.frameStayed);
    EXPECT_TRUE(frame.handedOn.empty()) << "a command ran under the job: " << frame.handedOn.front();
    EXPECT_EQ(nullptr, FirstMdiChild()) << "the Computer Manager opened under the job";

    job.reset();
    ExpectTheCloseFollows();
}

// What a program does inside a modal box of the frame's own: first it sends the frame
// everything, then the box is answered as the user would.
struct InsideTheBox {
    static inline FrameHeldTest* test = nullptr;
    static inline int ticks = 0;
    static inline HWND frame = nullptr;
    static inline FrameHeldTest::During during;
};

void CALLBACK TickInsideTheBox(HWND, UINT, UINT_PTR, DWORD)
{
    ++InsideTheBox::ticks;
    if (InsideTheBox::ticks == 1) {
        InsideTheBox::during = InsideTheBox::test->SendEverything();
    } else if (InsideTheBox::ticks == 3) {
        InsideTheBox::during.frameStayed = IsWindow(InsideTheBox::frame) != FALSE;
        if (HWND box = GetActiveWindow(); box != nullptr && box != InsideTheBox::frame)
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
}

TEST_F(FrameHeldTest, UnderAModalWindowNoCommandRunsAndTheCloseWaitsForIt)
{
    ASSERT_NE(nullptr, frame.CreateFrame());
    InsideTheBox::test = this;
    InsideTheBox::ticks = 0;
    InsideTheBox::frame = frame.handle();
    InsideTheBox::during = {};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &TickInsideTheBox);
    // The system's own box, shown as the console shows every box.
    UserPrompt* const scripted = ReplacePrompt(nullptr);
    Prompt().Tell(frame.handle(), "A window of the frame's own", "Modal", MB_OK);
    ReplacePrompt(scripted);
    KillTimer(nullptr, timer);
    const During& during = InsideTheBox::during;

    EXPECT_GE(InsideTheBox::ticks, 3);
    EXPECT_EQ(FALSE, during.queryEndSession);
    EXPECT_TRUE(during.frameStayed);
    ASSERT_TRUE(IsWindow(frame.handle()));
    EXPECT_TRUE(frame.handedOn.empty()) << "a command ran under the modal window: " << frame.handedOn.front();
    EXPECT_EQ(nullptr, FirstMdiChild()) << "the Computer Manager opened under the modal window";

    ExpectTheCloseFollows();
}

TEST_F(FrameHeldTest, OnceNothingHoldsItTheFrameRunsItsCommandsAgain)
{
    ASSERT_NE(nullptr, frame.CreateFrame());
    {
        const LongJob job;
        PostMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_HELP_ABOUT, 0), 0);
        DispatchWaiting();
    }
    PostMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_HELP_ABOUT, 0), 0);
    DispatchWaiting();
    EXPECT_EQ(std::vector<WORD>{ID_HELP_ABOUT}, frame.handedOn);
    EXPECT_NE(FALSE, SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0));
}

} // namespace
