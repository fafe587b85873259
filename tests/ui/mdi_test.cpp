// MDI frame and child: the client, children made through it, the frame's layout and
// the menu prompts in the status bar.
#include "tests/support/TestWindows.h"
#include "tests/ui/ui_test_resources.h"
#include "ui/CommonControls.h"
#include "ui/MdiChild.h"
#include "ui/MdiFrame.h"
#include "ui/StatusBarCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

namespace {

constexpr UINT kStatusBarId = 0xE801;

// Records each command the frame receives. It builds the MDI client and the status bar during
// WM_CREATE, so both exist by the time create returns.
class TestFrame : public ui::MdiFrame {
public:
    // Status bar placed under the MDI client. The layout test subtracts its height, and the
    // menu-select test checks its simple mode and pane text.
    ui::StatusBarCtrl status;
    // Popup at index 1 of the frame's menu. It is handed to createClient as the window menu, and
    // the child test reads the child entries from it.
    HMENU windowMenu = nullptr;
    // Every id that reaches onCommand, in arrival order. The accelerator test compares against
    // this list.
    std::vector<WORD> commands;

protected:
    // Answers true, so each command counts as handled once it is recorded.
    bool onCommand(WORD id, WORD, HWND) override
    {
        commands.push_back(id);
        return true;
    }
    bool onMessage(UINT msg, WPARAM, LPARAM, LRESULT&) override
    {
        if (msg == WM_CREATE) {
            // GetMenu already returns the menu here because SetUp passes the loaded menu to
            // create.
            windowMenu = GetSubMenu(GetMenu(m_hWnd), 1);
            createClient(windowMenu);
            status.create(m_hWnd, "Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, kStatusBarId);
            // Hands the bar to the frame. The frame lays the MDI client out above it and shows
            // menu prompts in it.
            setStatusBar(status.handle());
        }
        // Answers false for every message, WM_CREATE included, so the default handling still runs.
        return false;
    }
};

// Notes that WM_CREATE reached the object, and keeps the last message it was asked to
// pre-translate.
class TestChild : public ui::MdiChild {
public:
    bool created = false;
    UINT forwarded = 0;

    // Stores the message id, then takes only WM_KEYDOWN. For the forwarding tests this means TRUE
    // for key presses and FALSE for anything else.
    bool preTranslateMessage(MSG* msg) override
    {
        forwarded = msg->message;
        return msg->message == WM_KEYDOWN;
    }

protected:
    bool onMessage(UINT msg, WPARAM, LPARAM, LRESULT&) override
    {
        if (msg == WM_CREATE)
            created = true;
        return false;
    }
};

// The function-local static registers the class on the first call only; every later call returns
// the same object.
const ui::WindowClass& frameClass()
{
    static const ui::WindowClass* cls = ui::registerWindowClass(
        "VOS_UiTestFrame", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), LoadCursorA(nullptr, IDC_ARROW));
    return *cls;
}

const ui::WindowClass& childClass()
{
    static const ui::WindowClass* cls = ui::registerWindowClass("VOS_UiTestChild", CS_HREDRAW | CS_VREDRAW,
                                                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                                                LoadCursorA(nullptr, IDC_ARROW));
    return *cls;
}

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Common controls must be initialised before the frame creates its status bar.
        ui::initCommonControls();
        // Menu from the test executable. Its popup 0 is the File menu used by the prompt test, and
        // popup 1 becomes the window menu.
        HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_TEST_FRAME));
        ASSERT_NE(nullptr, menu);
        // Frame at (10, 10), 800 x 600 in screen coordinates.
        RECT rect{10, 10, 810, 610};
        ASSERT_NE(nullptr,
                  frame.create(frameClass(), nullptr, &rect, "Frame",
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW, menu));
        // Menu prompts are looked up in the test executable, where the texts for ID_TEST_OPEN and
        // ID_TEST_CLOSE are expected.
        frame.setPromptModule(GetModuleHandleA(nullptr));
        // Non-null only because TestFrame created the client during WM_CREATE.
        ASSERT_NE(nullptr, frame.mdiClient());
    }

    TestFrame frame;
};

TEST_F(MdiTest, ClientHasItsIdAndFillsTheFrameAboveTheStatusBar)
{
    // The client carries MdiFrame::kClientId as its control id.
    EXPECT_EQ(static_cast<int>(ui::MdiFrame::kClientId), GetDlgCtrlID(frame.mdiClient()));
    // Resizing to 700 x 500 makes the frame lay out again, so the checks below use the new client
    // rectangle.
    SetWindowPos(frame.handle(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    RECT client = frame.clientRect();
    RECT status = frame.status.windowRect();
    RECT mdi{};
    GetWindowRect(frame.mdiClient(), &mdi);
    // Maps both corners (two POINTs) from screen coordinates to the frame's client coordinates.
    MapWindowPoints(nullptr, frame.handle(), reinterpret_cast<POINT*>(&mdi), 2);
    EXPECT_EQ(0, mdi.left);
    EXPECT_EQ(0, mdi.top);
    EXPECT_EQ(client.right, mdi.right);
    // The client stops where the status bar starts. For example, a 440-pixel-high client area with
    // a 22-pixel bar puts the MDI client's bottom at 418.
    EXPECT_EQ(client.bottom - (status.bottom - status.top), mdi.bottom);
}

TEST_F(MdiTest, ChildIsMadeByTheClientAndBoundToItsObject)
{
    TestChild child;
    // The child is created through the MDI client, not as a plain child of the frame.
    HWND wnd = child.create(frame.mdiClient(), childClass(), "Child one");
    ASSERT_NE(nullptr, wnd);
    // True only if WM_CREATE reached the object during creation, before create returned.
    EXPECT_TRUE(child.created);
    EXPECT_EQ(wnd, child.handle());
    EXPECT_EQ(&child, ui::WindowImpl::fromHandle(wnd));
    EXPECT_EQ(frame.mdiClient(), GetParent(wnd));
    // A newly made child becomes the active one.
    EXPECT_EQ(wnd, frame.activeChild());
    EXPECT_EQ("Child one", child.text());

    // The window menu lists the child under the first child id once the menu is refreshed.
    SendMessageA(frame.mdiClient(), WM_MDIREFRESHMENU, 0, 0);
    DrawMenuBar(frame.handle());
    char item[64] = "";
    // MF_BYCOMMAND looks the entry up by id. The system puts an accelerator number before the
    // title, so the check searches for the title inside the text.
    GetMenuStringA(frame.windowMenu, ui::MdiFrame::kFirstChildId, item, sizeof(item), MF_BYCOMMAND);
    EXPECT_NE(nullptr, strstr(item, "Child one")) << item;

    TestChild second;
    HWND secondWnd = second.create(frame.mdiClient(), childClass(), "Child two");
    ASSERT_NE(nullptr, secondWnd);
    // The second child takes activation from the first.
    EXPECT_EQ(secondWnd, frame.activeChild());

    // WM_MDIDESTROY destroys the window through the client. The object's handle is cleared and
    // activation returns to the first child.
    SendMessageA(frame.mdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(secondWnd), 0);
    EXPECT_EQ(nullptr, second.handle());
    EXPECT_EQ(wnd, frame.activeChild());
}

TEST_F(MdiTest, ChildSeesForwardedMessages)
{
    TestChild child;
    ASSERT_NE(nullptr, child.create(frame.mdiClient(), childClass(), "Child"));
    MSG msg{};
    // The hwnd is the frame's. The child's preTranslateMessage looks only at the message id.
    msg.hwnd = frame.handle();
    msg.message = WM_KEYDOWN;
    // kForwardMsg carries a MSG pointer in lParam. The reply is the child's preTranslateMessage
    // answer: TRUE for WM_KEYDOWN.
    EXPECT_EQ(TRUE, SendMessageA(child.handle(), ui::kForwardMsg, 0, reinterpret_cast<LPARAM>(&msg)));
    msg.message = WM_CHAR;
    EXPECT_EQ(FALSE, SendMessageA(child.handle(), ui::kForwardMsg, 0, reinterpret_cast<LPARAM>(&msg)));
    // forwarded keeps only the latest message, here WM_CHAR.
    EXPECT_EQ(static_cast<UINT>(WM_CHAR), child.forwarded);
}

// The frame's filter: its accelerators first, then the active child's answer.
TEST_F(MdiTest, FrameFilterTriesAcceleratorsThenTheActiveChild)
{
    // Table from the test resources. F5 is expected to produce ID_TEST_OPEN.
    HACCEL accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDA_TEST_FRAME));
    ASSERT_NE(nullptr, accelerators);
    MSG key{};
    key.hwnd = frame.handle();
    key.message = WM_KEYDOWN;
    key.wParam = VK_F5;
    // Repeat count of one in the low word of a key message's lParam.
    key.lParam = 1;
    MSG other = key;
    // 'Q' is not in the table, so only a child can take it.
    other.wParam = 'Q';

    // No child yet: the accelerator works, anything else is not taken.
    EXPECT_TRUE(frame.translateFrameMessage(&key, accelerators));
    // The accelerator's WM_COMMAND is sent straight to the frame, so the command is recorded
    // before translateFrameMessage returns.
    EXPECT_EQ(std::vector<WORD>{ID_TEST_OPEN}, frame.commands);
    EXPECT_FALSE(frame.translateFrameMessage(&other, accelerators));

    TestChild child;
    ASSERT_NE(nullptr, child.create(frame.mdiClient(), childClass(), "Child"));
    // With a child present, 'Q' reaches the child's preTranslateMessage, which takes WM_KEYDOWN.
    EXPECT_TRUE(frame.translateFrameMessage(&other, accelerators)); // the child takes key presses
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), child.forwarded);
    MSG character = other;
    character.message = WM_CHAR;
    // A null table skips the accelerator step. The child still sees WM_CHAR but declines it, so
    // the answer is false.
    EXPECT_FALSE(frame.translateFrameMessage(&character, nullptr));
    EXPECT_EQ(static_cast<UINT>(WM_CHAR), child.forwarded);
    // The accelerator still comes first.
    child.forwarded = 0;
    EXPECT_TRUE(frame.translateFrameMessage(&key, accelerators));
    // F5 is taken by the accelerator before the child is asked, so forwarded stays 0 and a second
    // command is recorded.
    EXPECT_EQ(0u, child.forwarded);
    EXPECT_EQ(2u, frame.commands.size());
}

// While a menu is open the status bar shows one simple pane with the prompt of the
// item under the cursor (its string's text up to a line feed); when the menu closes the
// panes come back.
TEST_F(MdiTest, MenuSelectShowsThePromptInTheStatusBar)
{
    // File popup, passed as the lParam of WM_MENUSELECT as the menu that holds the item.
    HMENU file = GetSubMenu(GetMenu(frame.handle()), 0);
    struct Case {
        UINT item;
        UINT flags;
        const char* expected;
    };
    // Two items with prompts, one item with no prompt string, and a popup entry. For the popup,
    // the low word is not a command id, so the pane stays empty.
    const Case cases[] = {
        {ID_TEST_OPEN, MF_STRING, "Opens a thing"},
        {ID_TEST_CLOSE, MF_STRING | MF_HILITE, "Closes the thing"},
        {ID_TEST_NO_PROMPT, MF_STRING, ""},
        {0, MF_POPUP | MF_HILITE, ""},
    };
    for (const Case& c : cases) {
        // MAKEWPARAM packs the item into the low word and the menu flags into the high word.
        SendMessageA(frame.handle(), WM_MENUSELECT, MAKEWPARAM(c.item, c.flags), reinterpret_cast<LPARAM>(file));
        EXPECT_TRUE(frame.status.isSimple()) << c.item;
        EXPECT_EQ(c.expected, frame.status.paneText(0)) << c.item;
    }
    // Flags of 0xFFFF with a null menu mean the menu closed, which ends simple mode.
    SendMessageA(frame.handle(), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_FALSE(frame.status.isSimple());
    // "Ready" is the text the bar was created with, so the normal panes are back.
    EXPECT_EQ("Ready", frame.status.paneText(0));
}

} // namespace
