// The message loop: filters before dispatch, idle handlers when the queue is empty.
// Each loop runs on a thread of its own, so its queue holds only what the test puts in.
#include "tests/support/TestWindows.h"
#include "ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// Private message id. Filters and handlers record only this id, so other messages the system posts
// to the thread are ignored.
constexpr UINT kProbe = WM_APP + 20;

// Records the wParam of every probe it sees. It takes a message only when take is set and approves
// it; with take empty it never takes.
struct RecordingFilter : ui::MessageFilter {
    std::function<bool(MSG*)> take;
    std::vector<WPARAM> seen;
    bool preTranslateMessage(MSG* msg) override
    {
        if (msg->message == kProbe)
            seen.push_back(msg->wParam);
        return take && take(msg);
    }
};

// Counts its calls and lets onCall decide whether more idle time is wanted. onCall must be set
// before the loop goes idle.
struct CountingIdle : ui::IdleHandler {
    std::function<bool(int)> onCall;
    int calls = 0;
    // calls is incremented first, so the first call passes 1.
    bool onIdle() override { return onCall(++calls); }
};

// Runs the body on a fresh thread and waits for it. The thread's queue starts empty and disappears
// with it, so posted messages and WM_QUIT stay within one test.
void onOwnThread(const std::function<void()>& body)
{
    std::thread thread(body);
    thread.join();
}

TEST(MessageLoop, FilterTakesMessagesBeforeDispatch)
{
    onOwnThread([] {
        ui::MessageLoop loop;
        ui_test::LambdaWindow window;
        std::vector<WPARAM> dispatched;
        window.handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
            if (msg == kProbe)
                dispatched.push_back(wParam);
            return false;
        };
        RECT rect{0, 0, 10, 10};
        ASSERT_NE(nullptr, window.create(ui_test::testClass(), nullptr, &rect, "", WS_POPUP));
        RecordingFilter filter;
        // Takes only the odd probes, 1 and 3.
        filter.take = [](MSG* msg) { return msg->message == kProbe && msg->wParam % 2 == 1; };
        loop.addMessageFilter(&filter);

        for (WPARAM i = 1; i <= 4; ++i)
            PostMessageA(window.handle(), kProbe, i, 0);
        // WM_QUIT is retrieved only once no other messages are posted, so all four probes are
        // handled first. run then returns the code 7.
        PostQuitMessage(7);
        EXPECT_EQ(7, loop.run());
        EXPECT_EQ((std::vector<WPARAM>{1, 2, 3, 4}), filter.seen);
        // Taken messages never reach the window; only 2 and 4 are dispatched.
        EXPECT_EQ((std::vector<WPARAM>{2, 4}), dispatched);
    });
}

TEST(MessageLoop, LatestFilterFirstAndTakingStopsTheWalk)
{
    onOwnThread([] {
        ui::MessageLoop loop;
        RecordingFilter older, newer;
        newer.take = [](MSG* msg) { return msg->message == kProbe && msg->wParam == 1; };
        loop.addMessageFilter(&older);
        loop.addMessageFilter(&newer);
        // Thread messages have no window, so only the filters do anything with them.
        PostThreadMessageA(GetCurrentThreadId(), kProbe, 1, 0);
        PostThreadMessageA(GetCurrentThreadId(), kProbe, 2, 0);
        PostQuitMessage(0);
        loop.run();
        EXPECT_EQ((std::vector<WPARAM>{1, 2}), newer.seen);
        // newer is asked first and takes 1, which ends the walk. older therefore sees only 2.
        EXPECT_EQ((std::vector<WPARAM>{2}), older.seen);
    });
}

TEST(MessageLoop, RemovedFilterSeesNoMore)
{
    onOwnThread([] {
        ui::MessageLoop loop;
        RecordingFilter filter;
        // The filter takes itself off at its first message, as a window does that is
        // destroyed by what it filters.
        filter.take = [&](MSG*) {
            // Removal happens during the walk over filters. The second probe must no longer reach
            // this filter.
            loop.removeMessageFilter(&filter);
            return false;
        };
        loop.addMessageFilter(&filter);
        PostThreadMessageA(GetCurrentThreadId(), kProbe, 1, 0);
        PostThreadMessageA(GetCurrentThreadId(), kProbe, 2, 0);
        PostQuitMessage(0);
        loop.run();
        EXPECT_EQ((std::vector<WPARAM>{1}), filter.seen);
        // The filter is already gone, so a second removal reports false.
        EXPECT_FALSE(loop.removeMessageFilter(&filter));
    });
}

// An idle handler that asks for more is called again while the queue stays empty; the
// loop stops calling once every handler said it is done.
TEST(MessageLoop, IdleHandlerRunsWhileQueueIsEmpty)
{
    onOwnThread([] {
        ui::MessageLoop loop;
        CountingIdle idle;
        // Asks for more on calls 1 and 2. On call 3 it posts quit with code 3 and is done, so run
        // returns 3 after exactly three calls.
        idle.onCall = [](int call) {
            if (call < 3)
                return true;
            PostQuitMessage(3);
            return false;
        };
        loop.addIdleHandler(&idle);
        EXPECT_EQ(3, loop.run());
        EXPECT_EQ(3, idle.calls);
    });
}

TEST(MessageLoop, IdleComesBackAfterAnInputMessage)
{
    onOwnThread([] {
        ui::MessageLoop loop;
        CountingIdle idle;
        idle.onCall = [](int call) {
            // First idle phase: a message arrives; second idle phase: the end.
            if (call == 1)
                PostThreadMessageA(GetCurrentThreadId(), kProbe, 0, 0);
            else
                PostQuitMessage(0);
            // Each call ends its idle phase. The second call happens only because the probe
            // message arrived in between, giving a total of 2.
            return false;
        };
        loop.addIdleHandler(&idle);
        loop.run();
        EXPECT_EQ(2, idle.calls);
        // The handler is still registered after run, so removal succeeds.
        EXPECT_TRUE(loop.removeIdleHandler(&idle));
    });
}

TEST(MessageLoop, EachThreadFindsItsOwnLoop)
{
    onOwnThread([] {
        // current() is per thread: null until a loop is constructed on that thread.
        EXPECT_EQ(nullptr, ui::MessageLoop::current());
        ui::MessageLoop loop;
        EXPECT_EQ(&loop, ui::MessageLoop::current());
        // A nested thread has no loop of its own, even while the outer thread has one.
        onOwnThread([] { EXPECT_EQ(nullptr, ui::MessageLoop::current()); });
    });
    // The test's own thread never had a loop.
    EXPECT_EQ(nullptr, ui::MessageLoop::current());
}

// isIdleMessage is static and looks only at msg.message. Each id listed is expected to answer
// false and WM_KEYDOWN true.
TEST(MessageLoop, MouseMovesAndPaintsDoNotWakeIdle)
{
    MSG msg{};
    for (UINT message :
         {static_cast<UINT>(WM_MOUSEMOVE), static_cast<UINT>(WM_NCMOUSEMOVE), static_cast<UINT>(WM_PAINT), 0x0118u}) {
        msg.message = message;
        EXPECT_FALSE(ui::MessageLoop::isIdleMessage(msg)) << message;
    }
    msg.message = WM_KEYDOWN;
    EXPECT_TRUE(ui::MessageLoop::isIdleMessage(msg));
}

} // namespace
