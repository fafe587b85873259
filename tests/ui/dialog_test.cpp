// Dialogs from templates of a module, modal and modeless.
#include "tests/support/TestWindows.h"
#include "tests/ui/ui_test_resources.h"
#include "ui/CommonControls.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The dialog templates are resources of the test executable itself.
HINSTANCE testModule()
{
    return GetModuleHandleA(nullptr);
}

class TestDialog : public ui::Dialog {
public:
    std::function<void(TestDialog&)> init;
    int initCalls = 0;
    int destroyedCalls = 0;
    WORD clicked = 0;
    std::string editOnInit;

protected:
    // The edit control's text is captured before the init callback runs, so it is the template's
    // own text.
    bool onInit() override
    {
        ++initCalls;
        char text[64] = "";
        GetDlgItemTextA(m_hWnd, IDC_TEST_EDIT, text, sizeof(text));
        editOnInit = text;
        if (init)
            init(*this);
        return true;
    }
    bool onButtonClicked(WORD id) override
    {
        clicked = id;
        // IDC_TEST_BUTTON ends the dialog with code 7. Other buttons are left unhandled.
        if (id == IDC_TEST_BUTTON) {
            end(7);
            return true;
        }
        return false;
    }
    // Only NM_DBLCLK is claimed; its result, 99, becomes the WM_NOTIFY return value.
    bool onNotify(NMHDR* header, LRESULT& result) override
    {
        if (header->code != static_cast<UINT>(NM_DBLCLK))
            return false;
        result = 99;
        return true;
    }
    void onDestroyed() override { ++destroyedCalls; }
};

TEST(Dialog, ModalDialogComesFromTheTemplateAndEndsWithOk)
{
    ui::initCommonControls();
    TestDialog dialog;
    HWND seen = nullptr;
    dialog.init = [&](TestDialog& self) {
        seen = self.handle();
        // Every control of the template exists by its id.
        EXPECT_NE(nullptr, self.item(IDC_TEST_EDIT));
        EXPECT_NE(nullptr, self.item(IDC_TEST_LIST));
        EXPECT_EQ("Test dialog", self.text());
        // IDOK is posted because onInit runs before doModal's message loop starts; the loop picks
        // it up and ends with IDOK.
        PostMessageA(self.handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    EXPECT_EQ(IDOK, dialog.doModal(testModule(), IDD_TEST_DIALOG, nullptr));
    EXPECT_EQ(1, dialog.initCalls);
    // Ending destroys the window exactly once and clears the handle, but isModal stays true.
    EXPECT_EQ(1, dialog.destroyedCalls);
    EXPECT_NE(nullptr, seen);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(nullptr, dialog.handle());
    EXPECT_TRUE(dialog.isModal());
}

TEST(Dialog, CancelAndButtonHandlersGiveTheirEndCodes)
{
    struct Case {
        WPARAM command;
        bool withControl;
        INT_PTR expected;
        WORD expectedClicked; // onButtonClicked sees only buttons other than OK and Cancel
    };
    const Case cases[] = {
        {MAKEWPARAM(IDCANCEL, BN_CLICKED), true, IDCANCEL, 0},
        {MAKEWPARAM(IDCANCEL, 1), false, IDCANCEL, 0}, // from an accelerator
        {MAKEWPARAM(IDC_TEST_BUTTON, BN_CLICKED), true, 7, IDC_TEST_BUTTON},
    };
    for (const Case& c : cases) {
        TestDialog dialog;
        dialog.init = [&](TestDialog& self) {
            // The control's handle goes in lParam, as a real click would send it.
            HWND control = c.withControl ? self.item(LOWORD(c.command)) : nullptr;
            PostMessageA(self.handle(), WM_COMMAND, c.command, reinterpret_cast<LPARAM>(control));
        };
        EXPECT_EQ(c.expected, dialog.doModal(testModule(), IDD_TEST_DIALOG, nullptr)) << LOWORD(c.command);
        EXPECT_EQ(c.expectedClicked, dialog.clicked);
    }
}

TEST(Dialog, MissingTemplateAnswersMinusOne)
{
    TestDialog dialog;
    // Template id 4321 is not in the module, so doModal answers -1 and onInit never runs.
    EXPECT_EQ(-1, dialog.doModal(testModule(), 4321, nullptr));
    EXPECT_EQ(0, dialog.initCalls);
}

TEST(Dialog, ModelessDialogAnswersNotificationsAndEndsByDestroying)
{
    TestDialog dialog;
    HWND wnd = dialog.create(testModule(), IDD_TEST_DIALOG, nullptr);
    ASSERT_NE(nullptr, wnd);
    EXPECT_FALSE(dialog.isModal());
    // create returns only after onInit has run.
    EXPECT_EQ(1, dialog.initCalls);

    NMHDR header{dialog.item(IDC_TEST_LIST), IDC_TEST_LIST, static_cast<UINT>(NM_DBLCLK)};
    EXPECT_EQ(99, SendMessageA(wnd, WM_NOTIFY, IDC_TEST_LIST, reinterpret_cast<LPARAM>(&header)));

    // For a modeless dialog, end destroys the window at once and keeps the code for endCode.
    dialog.end(3);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(3, dialog.endCode());
    EXPECT_EQ(1, dialog.destroyedCalls);
}

// The loop's filter hook gives a modeless dialog its keyboard handling: Escape in one
// of its controls cancels it.
TEST(Dialog, ModelessDialogTakesKeyboardThroughPreTranslate)
{
    TestDialog dialog;
    HWND wnd = dialog.create(testModule(), IDD_TEST_DIALOG, nullptr);
    ASSERT_NE(nullptr, wnd);
    MSG msg{};
    // The message is addressed to a control inside the dialog, not to the dialog itself.
    msg.hwnd = dialog.item(IDC_TEST_EDIT);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    msg.lParam = 1;
    // true means the message was consumed. Escape ends the dialog with IDCANCEL.
    EXPECT_TRUE(dialog.preTranslateMessage(&msg));
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(IDCANCEL, dialog.endCode());

    // Other windows' messages are not the dialog's.
    ui_test::LambdaWindow other;
    ASSERT_NE(nullptr, ui_test::createTopLevel(other));
    msg.hwnd = other.handle();
    // The dialog is already gone here, and a message for an unrelated window is refused.
    EXPECT_FALSE(dialog.preTranslateMessage(&msg));
}

TEST(Dialog, CenterWindowCentresOverTheOwnerAndStaysInsideTheWorkArea)
{
    ui_test::LambdaWindow owner;
    ASSERT_NE(nullptr, ui_test::createTopLevel(owner, 600, 400, nullptr, true));
    TestDialog dialog;
    ASSERT_NE(nullptr, dialog.create(testModule(), IDD_TEST_DIALOG, owner.handle()));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(owner.handle(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT work = monitor.rcWork;
    const auto centreOf = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };

    // Over its owner: the two centres meet (to the pixel that halving an odd size loses).
    SetWindowPos(owner.handle(), nullptr, work.left + 150, work.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.centerWindow();
    POINT dialogCentre = centreOf(dialog.windowRect());
    const POINT ownerCentre = centreOf(owner.windowRect());
    EXPECT_LE(std::abs(dialogCentre.x - ownerCentre.x), 1);
    EXPECT_LE(std::abs(dialogCentre.y - ownerCentre.y), 1);

    // An owner half off the screen: the dialog keeps to the work area.
    SetWindowPos(owner.handle(), nullptr, work.right - 100, work.top - 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.centerWindow();
    EXPECT_EQ(work.right, dialog.windowRect().right);
    EXPECT_EQ(work.top, dialog.windowRect().top);

    // A hidden owner does not count: the centre of the work area.
    ShowWindow(owner.handle(), SW_HIDE);
    dialog.centerWindow();
    dialogCentre = centreOf(dialog.windowRect());
    EXPECT_LE(std::abs(dialogCentre.x - centreOf(work).x), 1);
    EXPECT_LE(std::abs(dialogCentre.y - centreOf(work).y), 1);
}

TEST(Dialog, DestructorDestroysModelessDialog)
{
    HWND wnd = nullptr;
    {
        TestDialog dialog;
        wnd = dialog.create(testModule(), IDD_TEST_DIALOG, nullptr);
        ASSERT_NE(nullptr, wnd);
    }
    // Leaving the scope destroys the modeless window without end being called.
    EXPECT_FALSE(IsWindow(wnd));
}

} // namespace
