// The command bar: buttons from a menu, tracking with owner-drawn items that get their
// old form back, arrow keys moving between popups, commands and popup updates reaching
// the parent. The menu loop is driven from WM_ENTERIDLE, which the bar (the popup's
// owner) gets whenever the loop waits.
#include "handles/GdiHandles.h"
#include "tests/support/TestWindows.h"
#include "tests/ui/ui_test_resources.h"
#include "ui/commandbar/CommandBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// TestBar keeps the bar's behaviour but records each tracking it starts and each parent
// notification it sees. It also lets a test run code from inside the blocking menu loop through
// the idle callback, and it answers TBN_DROPDOWN itself.
class TestBar : public ui::CommandBar {
public:
    // Called at each idle of the menu loop with the popup window; the first idle of a
    // tracking comes with idleCount 1.
    std::function<void(TestBar&, int idleCount)> idle;
    // One entry per call to doTrackPopupMenu: the open button's index, or -1 when a context menu
    // is tracked. The arrow-key test reads its size during tracking to tell which popup it is on.
    std::vector<int> opened;
    // Codes in arrival order, including the ones this override declines, so the test can check
    // that each one got through.
    std::vector<UINT> notified;
    int idleCount = 0;

    using ui::CommandBar::convertedMenus;

protected:
    // The base call blocks until the menu loop ends. Recording before it means an idle callback of
    // this tracking already sees its own entry in opened.
    int doTrackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params) override
    {
        // Resetting here makes every popup, including one reached by an arrow key, start its idles
        // at 1.
        idleCount = 0;
        opened.push_back(isContextMenu() ? -1 : openButton());
        return ui::CommandBar::doTrackPopupMenu(menu, flags, x, y, params);
    }
    // Only a menu loop's idle (MSGF_MENU) is taken, and only when a callback is set. Other loops'
    // idles and all other messages go to the base class.
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && idle) {
            idle(*this, ++idleCount);
            // Returning true with result 0 marks the idle as handled, so the base class never sees
            // it.
            result = 0;
            return true;
        }
        return ui::CommandBar::onMessage(msg, wParam, lParam, result);
    }
    bool onParentNotify(NMHDR* header, LRESULT& result) override
    {
        notified.push_back(header->code);
        // TBN_DROPDOWN is answered with TBDDRET_DEFAULT and claimed. Every other code returns
        // false and is left to whatever handles unclaimed notifications.
        if (header->code == static_cast<UINT>(TBN_DROPDOWN)) {
            result = TBDDRET_DEFAULT;
            return true;
        }
        return false;
    }
};

// The key is posted, not sent, so it waits in the queue until the menu loop takes it after the
// idle callback returns. lParam 1 is a repeat count of one.
void key(HWND wnd, UINT vk)
{
    PostMessageA(wnd, WM_KEYDOWN, vk, 1);
}

class CommandBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler always returns false, so the parent's default processing still runs after
        // logging.
        parent.handler = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
            // lParam 0 means the WM_COMMAND did not come from a control, which is the case for
            // menu and accelerator commands.
            if (msg == WM_COMMAND && lParam == 0)
                commands.push_back(LOWORD(wParam));
            // HIWORD(lParam) nonzero marks the window menu, which is ignored. Checking the item
            // here lets a test see whether this update lands before the bar converts the popup.
            if (msg == WM_INITMENUPOPUP && HIWORD(lParam) == 0) {
                initPopups.push_back(reinterpret_cast<HMENU>(wParam));
                // The parent's own update of an item: Check is checked.
                CheckMenuItem(reinterpret_cast<HMENU>(wParam), ID_TEST_CHECK, MF_BYCOMMAND | MF_CHECKED);
            }
            return false;
        };
        ASSERT_NE(nullptr, ui_test::createTopLevel(parent, 400, 300, nullptr, true));
        // The menu comes from the test executable's own resources and is owned by the
        // handles::Menu member.
        menu.reset(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_TEST_BAR)));
        ASSERT_TRUE(menu.valid());
        RECT rect{0, 0, 400, 24};
        ASSERT_NE(nullptr,
                  bar.create("VOS_TestCommandBar", parent.handle(), &rect,
                             ui::CommandBar::kDefaultStyle | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER |
                                 CCS_NORESIZE | CCS_NOPARENTALIGN));
        // attachMenu turns each top-level popup of the menu into a button.
        ASSERT_TRUE(bar.attachMenu(menu.get()));
    }
    void TearDown() override
    {
        // The bar goes first because it still holds the menu handle, which bar.menu() answers; the
        // menu is freed only after that.
        bar.destroy();
        menu.reset();
    }

    ui_test::LambdaWindow parent;
    TestBar bar;
    handles::Menu menu;
    std::vector<WORD> commands;
    std::vector<HMENU> initPopups;
};

// Button ids run from kFirstButtonId in menu order, and each button's text keeps the popup's
// ampersand.
TEST_F(CommandBarTest, OneButtonPerPopupWithItsText)
{
    ASSERT_EQ(3, SendMessageA(bar.handle(), TB_BUTTONCOUNT, 0, 0));
    const char* texts[] = {"&File", "&Edit", "&View"};
    for (int i = 0; i < 3; ++i) {
        char text[32] = "";
        SendMessageA(bar.handle(), TB_GETBUTTONTEXTA, ui::CommandBar::kFirstButtonId + i,
                     reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(texts[i], text);
    }
    EXPECT_EQ(menu.get(), bar.menu());
    EXPECT_NE(nullptr, bar.menuFont());
    char name[64] = "";
    GetClassNameA(bar.handle(), name, sizeof(name));
    EXPECT_STREQ("VOS_TestCommandBar", name);
}

// While tracked, every item of File is owner-drawn and carries a MenuItemRecord with the item's
// original text and type. Afterwards the original type comes back, item data is zero, and the bar
// keeps no converted menus.
TEST_F(CommandBarTest, ItemsAreOwnerDrawnWhileTrackedAndRestoredAfter)
{
    HMENU file = GetSubMenu(menu.get(), 0);
    std::vector<std::string> recordTexts;
    std::vector<UINT> recordTypes;
    bool ownerDrawn = true;
    // Results accumulate across idles: one item that is not owner-drawn at any idle clears
    // ownerDrawn. EndMenu after the first idle means the scan runs once.
    bar.idle = [&](TestBar& self, int) {
        EXPECT_TRUE(self.isMenuActive());
        for (int i = 0; i < GetMenuItemCount(file); ++i) {
            MENUITEMINFOA info{};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE | MIIM_DATA;
            GetMenuItemInfoA(file, static_cast<UINT>(i), TRUE, &info);
            ownerDrawn = ownerDrawn && (info.fType & MFT_OWNERDRAW);
            auto* record = reinterpret_cast<ui::MenuItemRecord*>(info.dwItemData);
            // dwItemData is treated as a record only when its signature matches, so foreign item
            // data is never read as one.
            if (record != nullptr && record->signature == ui::MenuItemRecord::kSignature) {
                recordTexts.push_back(record->text);
                recordTypes.push_back(record->savedType);
            }
        }
        EndMenu();
    };
    bar.trackButton(0);
    EXPECT_TRUE(ownerDrawn);
    // The separator's record holds an empty text.
    EXPECT_EQ((std::vector<std::string>{"&Open\tCtrl+O", "", "&Close"}), recordTexts);
    EXPECT_EQ((std::vector<UINT>{MFT_STRING, MFT_SEPARATOR, MFT_STRING}), recordTypes);
    EXPECT_EQ(std::vector<int>{0}, bar.opened);
    EXPECT_FALSE(bar.isMenuActive());
    EXPECT_TRUE(bar.convertedMenus().empty());

    for (int i = 0; i < GetMenuItemCount(file); ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        GetMenuItemInfoA(file, static_cast<UINT>(i), TRUE, &info);
        EXPECT_FALSE(info.fType & MFT_OWNERDRAW) << i;
        EXPECT_EQ(0u, info.dwItemData) << i;
    }
    char text[32] = "";
    GetMenuStringA(file, ID_TEST_OPEN, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ("&Open\tCtrl+O", text);
}

// The parent's WM_INITMENUPOPUP check has to land before conversion, or the record's savedState
// would not hold MFS_CHECKED.
TEST_F(CommandBarTest, ParentUpdatesThePopupBeforeItIsConverted)
{
    HMENU edit = GetSubMenu(menu.get(), 1);
    UINT savedState = 0;
    bar.idle = [&](TestBar&, int) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        GetMenuItemInfoA(edit, ID_TEST_CHECK, FALSE, &info);
        auto* record = reinterpret_cast<ui::MenuItemRecord*>(info.dwItemData);
        if (record != nullptr)
            savedState = record->savedState;
        EndMenu();
    };
    bar.trackButton(1);
    // Exactly one popup initialisation, for Edit alone: its submenu is never opened during this
    // tracking.
    EXPECT_EQ(std::vector<HMENU>{edit}, initPopups);
    EXPECT_TRUE(savedState & MFS_CHECKED);
    // The check survives the restoration; the submenu item still opens its submenu.
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), GetMenuState(edit, ID_TEST_CHECK, MF_BYCOMMAND) & MF_CHECKED);
    // The item at position 1 of Edit is a submenu, and restoration keeps its link to it.
    EXPECT_NE(nullptr, GetSubMenu(edit, 1));
}

TEST_F(CommandBarTest, ArrowKeysMoveBetweenTheButtonsPopups)
{
    // Right from File to Edit, Left back to File, Left again wraps to View.
    bar.idle = [&](TestBar& self, int idleCount) {
        // Only the first idle of each popup acts. Later idles of the same popup would post extra
        // keys.
        if (idleCount > 1)
            return;
        // Traced: size 1 (File) posts Right and Edit opens; size 2 posts Left and File opens; size
        // 3 posts Left, which wraps to View; size 4 ends the loop. That gives {0, 1, 0, 2}.
        size_t step = self.opened.size();
        if (step == 1 || step == 3)
            key(self.handle(), step == 1 ? VK_RIGHT : VK_LEFT);
        else if (step == 2)
            key(self.handle(), VK_LEFT);
        else
            EndMenu();
    };
    bar.trackButton(0);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 2}), bar.opened);
    // Once tracking ends, no button counts as open.
    EXPECT_EQ(-1, bar.openButton());
}

TEST_F(CommandBarTest, ChosenCommandGoesToTheParent)
{
    bar.idle = [&](TestBar& self, int idleCount) {
        if (idleCount == 1) {
            // Down selects the first command of File, Open, and Return chooses it.
            key(self.handle(), VK_DOWN);
            key(self.handle(), VK_RETURN);
        }
    };
    bar.trackButton(0);
    // The queue is pumped after tracking, so a command delivered by posted message has arrived
    // before the check.
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(std::vector<WORD>{ID_TEST_OPEN}, commands);
}

TEST_F(CommandBarTest, ContextMenuReturnsTheCommandThroughTheBar)
{
    HMENU popup = GetSubMenu(menu.get(), 2);
    bool contextDuringTracking = false;
    bar.idle = [&](TestBar& self, int idleCount) {
        // Set at every idle, so it holds the value seen during the last idle of the tracking.
        contextDuringTracking = self.isContextMenu();
        if (idleCount == 1) {
            key(self.handle(), VK_DOWN);
            key(self.handle(), VK_RETURN);
        }
    };
    // With TPM_RETURNCMD the chosen id, the first item of View, is the return value.
    EXPECT_EQ(static_cast<int>(ID_TEST_VIEW), bar.trackPopupMenu(popup, TPM_RETURNCMD | TPM_LEFTBUTTON, 50, 50));
    EXPECT_TRUE(contextDuringTracking);
    EXPECT_FALSE(bar.isContextMenu());
    // A context menu records -1. commands stays empty because the command is returned instead of
    // reaching the parent, and isContextMenu is false again once tracking ends.
    EXPECT_EQ(std::vector<int>{-1}, bar.opened);
    EXPECT_TRUE(commands.empty());
}

TEST_F(CommandBarTest, MnemonicsNameTheirButtons)
{
    const struct {
        char letter;
        // Lookup ignores case. A letter with no button answers -1, and so does the ampersand
        // itself.
        int button;
    } cases[] = {{'f', 0}, {'F', 0}, {'e', 1}, {'v', 2}, {'x', -1}, {'&', -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.button, bar.mnemonicButton(c.letter)) << c.letter;
}

// Alt+E typed in any window of the bar's top-level window opens Edit, whichever loop
// takes the keystroke out of the queue.
TEST_F(CommandBarTest, AltAndMnemonicOpenThePopup)
{
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, parent.handle(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, edit);
    bar.idle = [](TestBar&, int) { EndMenu(); };
    // Bit 29 of lParam is the context code that marks Alt as held. 'e' is Edit's mnemonic; 'q'
    // matches no button.
    PostMessageA(edit, WM_SYSCHAR, 'e', 1 << 29);
    PostMessageA(edit, WM_SYSCHAR, 'q', 1 << 29); // no button: the window gets it
    int editSawSysChar = 0;
    MSG msg{};
    // Only messages this loop removes from the queue are counted; a keystroke taken out by another
    // loop is not.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == edit && msg.message == WM_SYSCHAR)
            ++editSawSysChar;
        DispatchMessageA(&msg);
    }
    // Edit (index 1) is opened exactly once, and only one of the two keystrokes reaches the edit
    // control through this loop.
    EXPECT_EQ(std::vector<int>{1}, bar.opened);
    EXPECT_EQ(1, editSawSysChar);
}

TEST_F(CommandBarTest, ParentNotificationsReachTheBar)
{
    NMTOOLBARA dropDown{};
    // hwndFrom is the parent, not the bar, yet the bar still sees the notification.
    dropDown.hdr.hwndFrom = parent.handle();
    dropDown.hdr.code = static_cast<UINT>(TBN_DROPDOWN);
    // The bar's answer becomes the result of the WM_NOTIFY sent to the parent.
    EXPECT_EQ(TBDDRET_DEFAULT, SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&dropDown)));
    // NM_CLICK is declined by the override but still recorded, after TBN_DROPDOWN.
    NMHDR click{parent.handle(), 0, static_cast<UINT>(NM_CLICK)};
    SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ((std::vector<UINT>{static_cast<UINT>(TBN_DROPDOWN), static_cast<UINT>(NM_CLICK)}), bar.notified);
}

} // namespace
