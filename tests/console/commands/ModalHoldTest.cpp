// Through the real main frame and the system's own boxes: every modal window of the
// console holds the frame, however it was opened. A box inside another modal window
// that ends leaves the frame held while the outer one is up (ending it enables the
// owner again); and the network-status box, shown with no owner, holds the frame like
// any other: commands wait, a log-off is refused and a close follows once it is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/app/NetworkWatcher.h"
#include "console/app/UserPrompt.h"
#include "console/frame/VOSFrameWnd.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"
#include "tests/console/commands/RecordingFrame.h"
#include "tests/support/FrameOverFakesFixture.h"

namespace {

using frame_test::DispatchWaiting;
using frame_test::RecordingFrame;

constexpr DWORD kBound = 10000;
constexpr char kOuterCaption[] = "Outer modal window";
constexpr char kInnerCaption[] = "Inner modal window";

// Presses a box's OK as the user does.
bool PressOk(const char* caption)
{
    HWND box = FindWindowA("#32770", caption);
    if (box == nullptr)
        return false;
    SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return true;
}

// What another program saw of the frame while a box was up.
struct Seen {
    int runs = 0;
    LRESULT queryEndSession = -1;
    bool frameStayed = false;
};

// The script the timers run inside the boxes' own loops.
struct Script {
    static inline HWND frame = nullptr;
    static inline Seen seen;
    static inline int ticks = 0;
    static inline bool innerShown = false;
};

// The system's boxes in force for one test, instead of the fixture's scripted user.
class SystemBoxes {
public:
    SystemBoxes() : m_before(ReplacePrompt(nullptr)) {}
    ~SystemBoxes() { ReplacePrompt(m_before); }
    SystemBoxes(const SystemBoxes&) = delete;
    SystemBoxes& operator=(const SystemBoxes&) = delete;

private:
    UserPrompt* m_before;
};

// Everything another program sends the frame: Group Manager four times, then a
// close, then the log-off's question.
void SendTheFrameEverything()
{
    for (int i = 0; i < 4; ++i)
        PostMessageA(Script::frame, WM_COMMAND, MAKEWPARAM(ID_NETWORK_GROUP_MANAGER, 0), 0);
    PostMessageA(Script::frame, WM_CLOSE, 0, 0);
    DispatchWaiting();
    Script::seen.queryEndSession = SendMessageA(Script::frame, WM_QUERYENDSESSION, 0, 0);
    Script::seen.frameStayed = IsWindow(Script::frame) != FALSE;
    ++Script::seen.runs;
}

void CALLBACK AnswerInner(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (PressOk(kInnerCaption))
        KillTimer(nullptr, timer);
}

void CALLBACK InsideTheOuterWindow(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    // A box of the frame's inside the outer window, answered at once; both are owned
    // by the frame, so its end enables the frame again.
    const UINT_PTR answer = SetTimer(nullptr, 0, 50, &AnswerInner);
    Prompt().Tell(Script::frame, "Inside", kInnerCaption, MB_OK);
    KillTimer(nullptr, answer);
    Script::innerShown = true;
    SendTheFrameEverything();
    PressOk(kOuterCaption);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(1);
}

class ModalHoldTest : public frame_test::FrameOverFakesTest<RecordingFrame> {
protected:
    void SetUp() override
    {
        frame_test::FrameOverFakesTest<RecordingFrame>::SetUp();
        Script::seen = {};
        Script::ticks = 0;
        Script::innerShown = false;
    }

    // Back in the top-level loop: the close that waited goes ahead.
    void ExpectTheCloseFollows()
    {
        const UINT_PTR timer = SetTimer(nullptr, 0, kBound, &GiveUp);
        EXPECT_EQ(0, loop.run()) << "the deferred close never came";
        KillTimer(nullptr, timer);
        EXPECT_FALSE(IsWindow(frame.handle()));
    }
};

TEST_F(ModalHoldTest, WhenABoxInsideAModalWindowEndsTheFrameStaysHeldUntilTheOuterOneEnds)
{
    ASSERT_NE(nullptr, frame.CreateFrame());
    Script::frame = frame.handle();
    const SystemBoxes boxes;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &InsideTheOuterWindow);
    Prompt().Tell(frame.handle(), "Outside", kOuterCaption, MB_OK);
    KillTimer(nullptr, timer);

    ASSERT_TRUE(Script::innerShown);
    ASSERT_EQ(1, Script::seen.runs);
    EXPECT_EQ(FALSE, Script::seen.queryEndSession);
    EXPECT_TRUE(Script::seen.frameStayed);
    EXPECT_TRUE(frame.handedOn.empty()) << "a command ran under the outer window: " << frame.handedOn.front();
    ExpectTheCloseFollows();
}

// The network-status box: another program sends everything while it is up, then the
// user presses its OK.
void CALLBACK InsideTheStatusBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    ++Script::ticks;
    HWND box = FindWindowA("#32770", "Console title");
    if (box == nullptr) {
        if (Script::ticks > 200)
            PostQuitMessage(2);
        return;
    }
    KillTimer(nullptr, timer);
    Script::innerShown = GetWindow(box, GW_OWNER) == nullptr;
    SendTheFrameEverything();
    SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

TEST_F(ModalHoldTest, TheNetworkStatusBoxWithNoOwnerHoldsTheFrameAndTheCloseFollowsIt)
{
    const std::string eventName = "VOS modal hold test " + std::to_string(GetCurrentProcessId());
    SetNetworkStatusEventName(eventName.c_str());
    const handles::KernelHandle statusEvent(CreateEventA(nullptr, FALSE, FALSE, eventName.c_str()));
    ASSERT_TRUE(statusEvent);
    ASSERT_TRUE(app.StartNetworkWatcher());
    ASSERT_NE(nullptr, frame.CreateFrame());
    Script::frame = frame.handle();
    const SystemBoxes boxes;

    SetEvent(statusEvent.get());
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &InsideTheStatusBox);
    const UINT_PTR bound = SetTimer(nullptr, 0, 4 * kBound, &GiveUp);
    // The top-level loop runs the watcher's work, whose box comes up inside it; the
    // close posted meanwhile ends the loop once the box is gone.
    EXPECT_EQ(0, loop.run()) << "the close never came, or the box never showed";
    KillTimer(nullptr, bound);
    KillTimer(nullptr, timer);
    app.StopNetworkWatcher();
    SetNetworkStatusEventName(nullptr);

    EXPECT_TRUE(Script::innerShown) << "the status box was not shown without an owner";
    ASSERT_EQ(1, Script::seen.runs);
    EXPECT_EQ(FALSE, Script::seen.queryEndSession);
    EXPECT_TRUE(Script::seen.frameStayed);
    EXPECT_TRUE(frame.handedOn.empty()) << "the Group Manager opened under the status box";
    EXPECT_FALSE(IsWindow(frame.handle()));
}

} // namespace
