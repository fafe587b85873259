// Window objects: class registration, superclasses, hooks on windows made by others,
// final message, reflection, and a shown window painting on the test run's display.
#include "handles/GdiHandles.h"
#include "tests/support/TestWindows.h"
#include "ui/Reflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ui_test::LambdaWindow;

namespace {

// 64-character buffer; a longer name is cut short.
std::string classNameOf(HWND wnd)
{
    char name[64] = "";
    GetClassNameA(wnd, name, sizeof(name));
    return name;
}

TEST(WindowClass, SecondRegistrationAnswersTheFirst)
{
    const ui::WindowClass* first = ui::registerWindowClass("VOS_UiTwice", 0, nullptr, nullptr);
    ASSERT_NE(nullptr, first);
    // Registering the same name again returns the first registration's object, even with a
    // different style.
    EXPECT_EQ(first, ui::registerWindowClass("VOS_UiTwice", CS_DBLCLKS, nullptr, nullptr));
    EXPECT_EQ(first, ui::findWindowClass(first->atom));
    // A plain class passes unhandled messages on to DefWindowProcA.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(&DefWindowProcA), first->baseProc);
}

TEST(WindowClass, SuperclassOfUnknownClassIsRefused)
{
    // A superclass needs an existing base class; otherwise the answer is nullptr.
    EXPECT_EQ(nullptr, ui::registerSuperclass("VOS_UiNoBase", "NoSuchClassAnywhere"));
}

TEST(WindowImpl, CreatedWindowDispatchesToItsObject)
{
    LambdaWindow window;
    std::vector<UINT> seen;
    // Records every message. WM_APP + 1 is taken with result 1234, and everything else goes to the
    // default handling.
    window.handler = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        seen.push_back(msg);
        if (msg == WM_APP + 1) {
            result = 1234;
            return true;
        }
        return false;
    };
    HWND wnd = ui_test::createTopLevel(window);
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ(wnd, window.handle());
    EXPECT_EQ(&window, ui::WindowImpl::fromHandle(wnd));
    EXPECT_EQ("VOS_UiTestWindow", classNameOf(wnd));
    EXPECT_EQ(1234, SendMessageA(wnd, WM_APP + 1, 0, 0));
    // The creation messages reached the object too, WM_NCCREATE before WM_CREATE.
    auto nccreate = std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_NCCREATE));
    auto create = std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_CREATE));
    ASSERT_NE(seen.end(), nccreate);
    ASSERT_NE(seen.end(), create);
    // Iterator comparison: WM_NCCREATE sits earlier in the recorded order.
    EXPECT_LT(nccreate, create);
    // destroy succeeds and unbinds the object from the window.
    EXPECT_TRUE(window.destroy());
    EXPECT_EQ(nullptr, window.handle());
}

// The display the window tests run on takes a shown window of ours: its object
// paints the client area, and what it painted is what the window shows.
TEST(WindowImpl, ShownWindowIsPaintedByItsObject)
{
    constexpr COLORREF kPainted = RGB(255, 0, 0);
    LambdaWindow window;
    int paints = 0;
    window.handler = [&](HWND wnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_PAINT)
            return false;
        ++paints;
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(wnd, &paint);
        const handles::Brush brush(CreateSolidBrush(kPainted));
        FillRect(dc, &paint.rcPaint, brush.get());
        EndPaint(wnd, &paint);
        result = 0;
        return true;
    };
    // Made 200 x 100 and shown, as the visibility check confirms.
    HWND wnd = ui_test::createTopLevel(window, 200, 100, nullptr, true);
    ASSERT_NE(nullptr, wnd);
    EXPECT_TRUE(IsWindowVisible(wnd));
    // UpdateWindow sends WM_PAINT directly when there is something to paint, so the count is
    // already at least 1.
    UpdateWindow(wnd);
    EXPECT_LE(1, paints);
    {
        const handles::WindowDC dc(wnd);
        ASSERT_TRUE(dc);
        // Opposite corners of the 200 x 100 area given at creation.
        EXPECT_EQ(kPainted, GetPixel(dc.get(), 0, 0));
        EXPECT_EQ(kPainted, GetPixel(dc.get(), 199, 99));
    }
    EXPECT_TRUE(window.destroy());
}

TEST(WindowImpl, FailedCreationLeavesObjectUnbound)
{
    LambdaWindow window;
    window.handler = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg == WM_CREATE) {
            // -1 from WM_CREATE makes window creation fail.
            result = -1;
            return true;
        }
        return false;
    };
    bool finalSeen = false;
    window.finalMessage = [&](HWND) { finalSeen = true; };
    EXPECT_EQ(nullptr, ui_test::createTopLevel(window));
    EXPECT_EQ(nullptr, window.handle());
    // The final message still runs when creation fails, and the object is left without a handle.
    EXPECT_TRUE(finalSeen);
}

TEST(WindowImpl, SuperclassKeepsTheBaseBehaviourAndAddsOurs)
{
    // New class name on top of EDIT, keeping EDIT's procedure as baseProc.
    const ui::WindowClass* cls = ui::registerSuperclass("VOS_UiEdit", "EDIT");
    ASSERT_NE(nullptr, cls);
    EXPECT_NE(nullptr, cls->baseProc);

    LambdaWindow parent;
    ASSERT_NE(nullptr, ui_test::createTopLevel(parent));
    LambdaWindow edit;
    int setTextCount = 0;
    edit.handler = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_SETTEXT)
            ++setTextCount;
        return false;
    };
    RECT rect{10, 10, 210, 40};
    HWND wnd = edit.create(*cls, parent.handle(), &rect, "first", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0,
                           reinterpret_cast<HMENU>(7));
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ("VOS_UiEdit", classNameOf(wnd));
    EXPECT_EQ("first", edit.text());
    // The creation text does not arrive as a WM_SETTEXT the handler sees.
    EXPECT_EQ(0, setTextCount);
    // setText produces exactly one WM_SETTEXT.
    EXPECT_TRUE(edit.setText("second"));
    EXPECT_EQ("second", edit.text());
    EXPECT_EQ(1, setTextCount);
    // The edit control's own messages still work.
    SendMessageA(wnd, EM_SETSEL, 0, 3);
    DWORD start = 0, end = 0;
    SendMessageA(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(3u, end);
}

TEST(WindowImpl, WindowOfOurClassWithoutObjectBehavesAsItsBase)
{
    // Registering again returns the existing class, so this test does not depend on the order the
    // tests run in.
    const ui::WindowClass* cls = ui::registerSuperclass("VOS_UiEdit", "EDIT");
    ASSERT_NE(nullptr, cls);
    HWND wnd = CreateWindowExA(0, "VOS_UiEdit", "plain", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, cls->instance,
                               nullptr);
    ASSERT_NE(nullptr, wnd);
    // Made with CreateWindowExA directly, so no object is bound and the EDIT procedure answers
    // alone.
    EXPECT_EQ(nullptr, ui::WindowImpl::fromHandle(wnd));
    char text[16] = "";
    GetWindowTextA(wnd, text, sizeof(text));
    EXPECT_STREQ("plain", text);
    EXPECT_TRUE(DestroyWindow(wnd));
}

// Two hooks on a window that someone else made: the later one sees messages first,
// each passes on to the one before, and they come off in any order.
TEST(WindowImpl, HooksChainLatestFirstAndUnhookInAnyOrder)
{
    // STATIC window made outside any of our objects, so the objects can only hook it.
    HWND wnd = CreateWindowExA(0, "STATIC", "owned elsewhere", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, wnd);
    constexpr UINT kProbe = WM_APP + 5;
    std::string log;
    // Each hook appends its name, asks the procedure before it, and answers that result times 10
    // plus its digit. STATIC answers 0, so A gives 1 and B gives 12.
    auto hook = [&](LambdaWindow& self, char name, LRESULT digit) {
        // name and digit are copied because hook's parameters are gone once it returns. self and
        // log are referenced and outlive the window's use.
        self.handler = [&, name, digit](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (msg != kProbe)
                return false;
            log += name;
            result = self.defaultProc(msg, wParam, lParam) * 10 + digit;
            return true;
        };
    };
    LambdaWindow first, second;
    hook(first, 'A', 1);
    hook(second, 'B', 2);
    ASSERT_TRUE(first.subclass(wnd));
    ASSERT_TRUE(second.subclass(wnd));
    EXPECT_TRUE(second.isSubclassing());
    // An object can hook only one window at a time.
    EXPECT_FALSE(second.subclass(wnd)) << "an object hooks one window at a time";

    EXPECT_EQ(12, SendMessageA(wnd, kProbe, 0, 0));
    EXPECT_EQ("BA", log);

    log.clear();
    EXPECT_TRUE(first.unsubclass());
    // A is removed even though it is not the latest hook. B now passes straight to STATIC: 0 * 10
    // + 2 = 2.
    EXPECT_EQ(2, SendMessageA(wnd, kProbe, 0, 0));
    EXPECT_EQ("B", log);

    log.clear();
    EXPECT_TRUE(second.unsubclass());
    EXPECT_EQ(0, SendMessageA(wnd, kProbe, 0, 0));
    EXPECT_EQ("", log);
    // With both hooks off, the control behaves as a plain STATIC again.
    EXPECT_TRUE(SetWindowTextA(wnd, "still a static"));
    EXPECT_TRUE(DestroyWindow(wnd));
}

TEST(WindowImpl, HookOnDestroyedWindowGetsFinalMessageAndLetsGo)
{
    HWND wnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
    ASSERT_NE(nullptr, wnd);
    LambdaWindow hook;
    HWND finalOf = nullptr;
    hook.finalMessage = [&](HWND gone) { finalOf = gone; };
    ASSERT_TRUE(hook.subclass(wnd));
    // Destroying the hooked window runs finalMessage with its handle and releases the hook.
    EXPECT_TRUE(DestroyWindow(wnd));
    EXPECT_EQ(wnd, finalOf);
    EXPECT_EQ(nullptr, hook.handle());
    EXPECT_FALSE(hook.isSubclassing());
}

// A window destroyed by one of its own handlers is finished after that handler
// returned, so the object may delete itself in onFinalMessage.
TEST(WindowImpl, FinalMessageWaitsForTheRunningHandler)
{
    std::vector<std::string> log;
    // Allocated on the heap because its final message deletes it.
    auto* window = new LambdaWindow;
    window->handler = [&](HWND wnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_APP + 9)
            return false;
        // The window is destroyed inside its own handler. The final message waits until the
        // handler returns, so the result 5 still reaches the sender.
        DestroyWindow(wnd);
        log.push_back("handler done");
        result = 5;
        return true;
    };
    // The pointer is captured by value. After the delete, the test touches only the handle, never
    // the object.
    window->finalMessage = [&, window](HWND) {
        log.push_back("final");
        delete window;
    };
    HWND wnd = ui_test::createTopLevel(*window);
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ(5, SendMessageA(wnd, WM_APP + 9, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"handler done", "final"}), log);
    EXPECT_FALSE(IsWindow(wnd));
}

TEST(WindowImpl, DestructorDestroysTheCreatedWindow)
{
    HWND wnd = nullptr;
    {
        LambdaWindow window;
        // Leaving the scope runs the destructor, which destroys the window.
        wnd = ui_test::createTopLevel(window);
        ASSERT_NE(nullptr, wnd);
    }
    EXPECT_FALSE(IsWindow(wnd));
}

// The parent sends a control's WM_NOTIFY and WM_COMMAND back to the control, and the
// control's answer is the answer its sender gets.
TEST(Reflection, ParentReflectsNotificationsToTheSendingControl)
{
    LambdaWindow parent;
    parent.handler = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        // reflectNotification answers true when it has sent the message back to the control, and
        // supplies the control's result.
        return ui::reflectNotification(msg, wParam, lParam, result);
    };
    ASSERT_NE(nullptr, ui_test::createTopLevel(parent));

    LambdaWindow control;
    UINT reflectedCode = 0;
    control.handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg == ui::kReflectedNotify) {
            reflectedCode = reinterpret_cast<NMHDR*>(lParam)->code;
            result = 42;
            return true;
        }
        if (msg == ui::kReflectedCommand) {
            // Notification code plus 100: code 7 gives 107.
            result = HIWORD(wParam) + 100;
            return true;
        }
        return false;
    };
    RECT rect{0, 0, 50, 50};
    // The HMENU argument carries control id 33 for a child window.
    HWND wnd = control.create(ui_test::testClass(), parent.handle(), &rect, nullptr, WS_CHILD | WS_VISIBLE, 0,
                              reinterpret_cast<HMENU>(33));
    ASSERT_NE(nullptr, wnd);

    NMHDR header{wnd, 33, static_cast<UINT>(NM_CUSTOMDRAW)};
    EXPECT_EQ(42, SendMessageA(parent.handle(), WM_NOTIFY, 33, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(static_cast<UINT>(NM_CUSTOMDRAW), reflectedCode);
    EXPECT_EQ(107, SendMessageA(parent.handle(), WM_COMMAND, MAKEWPARAM(33, 7), reinterpret_cast<LPARAM>(wnd)));
    // A menu command has no control and is not reflected.
    LRESULT result = -1;
    // lParam 0 marks a menu command, so there is no control to reflect to.
    EXPECT_FALSE(ui::reflectNotification(WM_COMMAND, MAKEWPARAM(40001, 0), 0, result));
}

} // namespace
