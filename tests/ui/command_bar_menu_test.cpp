// The flat command bar under a real menu loop: items owner-drawn while a popup is
// tracked and given back afterwards (submenus included), the flat popup frame with
// its gap under the button, the arrow keys between the bar's popups, and the item
// painting.
#include "ui/commandbar/CommandBarXP.h"

#include "handles/GdiHandles.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Posted to the parent from WM_INITMENUPOPUP, so onProbe runs later from the menu loop's dispatch,
// after the popup has been shown, rather than while it is still being initialised.
constexpr UINT kAppProbe = WM_APP + 1;
constexpr UINT_PTR kSafetyTimer = 77;
// Bound on a menu loop that a test failed to end: the menu is closed after it.
constexpr UINT kSafetyMs = 15000;

// Makes the protected drawItem and measureItem callable, so ItemPaintTest can pass a
// MenuItemRecord directly without running a menu loop.
class TestBar : public CCommandBarXPCtrl {
public:
    using CCommandBarXPCtrl::drawItem;
    using CCommandBarXPCtrl::measureItem;
};

struct ItemSnapshot {
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = nullptr;
    ULONG_PTR data = 0;
    std::string text;

    // The defaulted comparison checks every field, which lets whole menus be compared before and
    // after tracking.
    bool operator==(const ItemSnapshot&) const = default;
};

// MFS_HILITE is masked out because the item under the selection changes during tracking. Text is
// blanked for owner-drawn items because they carry no string. Text longer than 127 characters is
// cut to fit the buffer.
ItemSnapshot Snapshot(HMENU menu, int position)
{
    char text[128] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof(text);
    EXPECT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info));
    ItemSnapshot snapshot;
    snapshot.type = info.fType;
    snapshot.state = info.fState & ~static_cast<UINT>(MFS_HILITE);
    snapshot.id = info.wID;
    snapshot.subMenu = info.hSubMenu;
    snapshot.data = info.dwItemData;
    snapshot.text = (info.fType & MFT_OWNERDRAW) != 0 ? std::string() : std::string(text);
    return snapshot;
}

std::vector<ItemSnapshot> SnapshotAll(HMENU menu)
{
    std::vector<ItemSnapshot> all;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        all.push_back(Snapshot(menu, i));
    return all;
}

// TrackPopupMenu and trackButton block inside a modal menu loop. The parent's handler is where a
// test steers that loop: every WM_INITMENUPOPUP is appended to opened and passed to onOpen, and
// kAppProbe calls onProbe. Tests set these callbacks before tracking and post keys from them to
// drive and end the loop.
class CommandBarXPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.handler = [this](HWND wnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
            switch (msg) {
            case WM_INITMENUPOPUP:
                opened.push_back(reinterpret_cast<HMENU>(wParam));
                if (onOpen)
                    onOpen(reinterpret_cast<HMENU>(wParam));
                result = 0;
                return true;
            case kAppProbe:
                if (onProbe)
                    onProbe(static_cast<int>(wParam));
                result = 0;
                return true;
            case WM_TIMER:
                if (wParam == kSafetyTimer) {
                    // The timer is killed first so it fires only once. EndMenu closes whatever
                    // menu is open, and timedOut makes TearDown report the test as failed.
                    KillTimer(wnd, kSafetyTimer);
                    EndMenu();
                    timedOut = true;
                }
                result = 0;
                return true;
            default:
                // Returning false marks every other message as not handled here.
                return false;
            }
        };
        ASSERT_NE(nullptr, ui_test::createTopLevel(parent, 640, 480, nullptr, false));
        RECT rect{0, 0, 400, 24};
        ASSERT_NE(nullptr, bar.Create(parent.handle(), &rect, CCommandBarXPCtrl::kFlatBarStyle));
        // The XP colours are refreshed before the palette is copied, so pixel checks compare
        // against the same colours the bar paints with.
        CCommandBarXPCtrl::UpdateXPColors();
        palette = CCommandBarXPCtrl::Palette();
        // A menu loop that no posted key ends is closed after kSafetyMs instead of hanging the
        // run.
        SetTimer(parent.handle(), kSafetyTimer, kSafetyMs, nullptr);
    }

    void TearDown() override
    {
        KillTimer(parent.handle(), kSafetyTimer);
        EXPECT_FALSE(timedOut) << "a menu loop had to be ended by the safety timer";
    }

    // Posted, not sent, so each key waits in the thread's queue and the running menu loop reads
    // keys one at a time, in the order they were posted.
    void PostKey(UINT key) { PostMessageA(bar.handle(), WM_KEYDOWN, key, 0); }
    void PostProbe(int which) { PostMessageA(parent.handle(), kAppProbe, static_cast<WPARAM>(which), 0); }

    ui_test::LambdaWindow parent;
    TestBar bar;
    XPPalette palette{};
    std::vector<HMENU> opened;
    std::function<void(HMENU)> onOpen;
    std::function<void(int)> onProbe;
    bool timedOut = false;
};

// A popup of every kind of item: default with accelerator, separator, checked,
// greyed, and one that opens a submenu.
struct SamplePopup {
    handles::Menu popup{CreatePopupMenu()};
    // Once appended under "&More" the submenu belongs to popup, so destroying popup destroys sub
    // too.
    HMENU sub = CreatePopupMenu();

    SamplePopup()
    {
        AppendMenuA(sub, MF_STRING, 200, "&Inner");
        AppendMenuA(popup.get(), MF_STRING, 100, "&Open\tCtrl+O");
        // Makes "&Open" the default item, which carries MFS_DEFAULT in its state.
        SetMenuDefaultItem(popup.get(), 100, FALSE);
        AppendMenuA(popup.get(), MF_SEPARATOR, 0, nullptr);
        AppendMenuA(popup.get(), MF_STRING | MF_CHECKED, 101, "&Checked");
        AppendMenuA(popup.get(), MF_STRING | MF_GRAYED, 102, "&Greyed");
        AppendMenuA(popup.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
    }
};

TEST_F(CommandBarXPTest, ItemsAreOwnerDrawnWhileTrackedAndRestoredAfterwardsWithTheirSubmenus)
{
    SamplePopup menu;
    const std::vector<ItemSnapshot> before = SnapshotAll(menu.popup.get());
    std::vector<ItemSnapshot> during;
    std::vector<UINT32> signatures;
    // Only the top popup triggers the probe, so the snapshot is taken once, while the items are in
    // their tracked form.
    onOpen = [&](HMENU popup) {
        if (popup == menu.popup.get())
            PostProbe(0);
    };
    onProbe = [&](int) {
        during = SnapshotAll(menu.popup.get());
        for (const ItemSnapshot& item : during)
            if (item.data != 0)
                signatures.push_back(reinterpret_cast<const ui::MenuItemRecord*>(item.data)->signature);
        // Escape cancels the loop, so TrackPopupMenu with TPM_RETURNCMD returns 0.
        PostKey(VK_ESCAPE);
    };

    EXPECT_EQ(0, bar.TrackPopupMenu(menu.popup.get(), TPM_RETURNCMD, 100, 100));

    ASSERT_EQ(before.size(), during.size());
    for (const ItemSnapshot& item : during)
        EXPECT_NE(0u, item.type & MFT_OWNERDRAW);
    EXPECT_EQ(std::vector<UINT32>(before.size(), ui::MenuItemRecord::kSignature), signatures);
    // Position 4 is "&More". Its submenu has to stay attached while the item is owner-drawn.
    EXPECT_EQ(menu.sub, during[4].subMenu);
    // Types, states, texts and ids as before, no record left, the submenu in place.
    EXPECT_EQ(before, SnapshotAll(menu.popup.get()));
    EXPECT_EQ(menu.sub, GetSubMenu(menu.popup.get(), 4));
    // With FALSE for by-position, the default is reported as its id, 100.
    EXPECT_EQ(100u, GetMenuDefaultItem(menu.popup.get(), FALSE, 0));
}

TEST_F(CommandBarXPTest, RestoredSubmenuItemStillOpensItsSubmenu)
{
    SamplePopup menu;
    onOpen = [&](HMENU popup) {
        if (popup == menu.popup.get())
            PostKey(VK_ESCAPE);
    };
    // The first loop only converts and restores the items. The second one then checks that a
    // restored submenu item still works.
    EXPECT_EQ(0, bar.TrackPopupMenu(menu.popup.get(), TPM_RETURNCMD, 100, 100));

    // Cleared so that only openings from the second loop are counted.
    opened.clear();
    onOpen = [&](HMENU popup) {
        if (popup == menu.popup.get()) {
            PostKey(VK_UP);    // from no selection to the last item, "More"
            PostKey(VK_RIGHT); // opens its submenu
        } else if (popup == menu.sub) {
            // The submenu has a single item, so Down lands on "&Inner" whether or not it was
            // already selected. Return then ends the loop with 200.
            PostKey(VK_DOWN);
            PostKey(VK_RETURN);
        }
    };
    EXPECT_EQ(200, bar.TrackPopupMenu(menu.popup.get(), TPM_RETURNCMD, 100, 100));
    EXPECT_EQ((std::vector<HMENU>{menu.popup.get(), menu.sub}), opened);
    EXPECT_EQ(menu.sub, GetSubMenu(menu.popup.get(), 4));
    EXPECT_EQ(std::string("&Inner"), Snapshot(menu.sub, 0).text);
}

// Builds a bar menu of three popups, File, Edit and View, each with one item (ids 1000, 1001,
// 1002). File also gets a "&Recent" submenu holding item 2000. The menu is then attached to the
// bar.
class MenuBarTest : public CommandBarXPTest {
protected:
    void SetUp() override
    {
        CommandBarXPTest::SetUp();
        for (const char* name : {"&File", "&Edit", "&View"}) {
            HMENU popup = CreatePopupMenu();
            // name + 1 skips the '&', giving "File item". The id is taken before push_back, so the
            // first popup gets 1000.
            AppendMenuA(popup, MF_STRING, 1000 + popups.size(), (std::string(name + 1) + " item").c_str());
            popups.push_back(popup);
            AppendMenuA(barMenu.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), name);
        }
        fileSub = CreatePopupMenu();
        AppendMenuA(fileSub, MF_STRING, 2000, "Nested");
        AppendMenuA(popups[0], MF_POPUP, reinterpret_cast<UINT_PTR>(fileSub), "&Recent");
        ASSERT_TRUE(bar.attachMenu(barMenu.get()));
    }
    void TearDown() override
    {
        CommandBarXPTest::TearDown();
        // Destroying the bar menu also destroys the popups and fileSub, which is why they are kept
        // as raw handles.
        barMenu.reset();
    }

    int IndexOf(HMENU popup) const
    {
        for (size_t i = 0; i < popups.size(); ++i)
            if (popups[i] == popup)
                return static_cast<int>(i);
        // 10 marks the File submenu with a number no bar position uses. -1 means a menu that was
        // not built here.
        return popup == fileSub ? 10 : -1;
    }

    handles::Menu barMenu{CreateMenu()};
    std::vector<HMENU> popups;
    HMENU fileSub = nullptr;
};

TEST_F(MenuBarTest, LeftAndRightMoveBetweenTheBarsPopupsAndWrapAround)
{
    // Each opening consumes one key: File (0), Right to Edit (1), Right to View (2), Right wraps
    // to File (0), Left wraps to View (2), then Escape.
    std::vector<int> keys{VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_ESCAPE};
    size_t next = 0;
    // Once the list runs out, every further opening gets Escape, so the loop cannot go on forever.
    onOpen = [&](HMENU) { PostKey(next < keys.size() ? static_cast<UINT>(keys[next++]) : VK_ESCAPE); };
    bar.trackButton(0);
    std::vector<int> order;
    for (HMENU popup : opened)
        order.push_back(IndexOf(popup));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2}), order);
    // After Escape no bar button is left marked as open.
    EXPECT_EQ(-1, bar.openButton());
}

// The frame as the popup window would paint it, rendered through WM_PRINT.
std::vector<COLORREF> TopRowOfFrame(HWND menuWindow, int& width)
{
    RECT rect{};
    GetWindowRect(menuWindow, &rect);
    width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    const handles::WindowDC screen(nullptr);
    const handles::MemoryDC dc(CreateCompatibleDC(screen.get()));
    const handles::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    SendMessageA(menuWindow, WM_PRINT, reinterpret_cast<WPARAM>(dc.get()), PRF_NONCLIENT);
    std::vector<COLORREF> row;
    for (int x = 0; x < width; ++x)
        row.push_back(GetPixel(dc.get(), x, 0));
    SelectObject(dc.get(), old);
    return row;
}

// The whole popup through WM_PRINT: frame and items; the colour near the right end of
// the first item, in the middle of its height.
COLORREF FirstItemBackground(HWND menuWindow)
{
    RECT rect{};
    GetWindowRect(menuWindow, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    RECT client{};
    GetClientRect(menuWindow, &client);
    const handles::WindowDC screen(nullptr);
    const handles::MemoryDC dc(CreateCompatibleDC(screen.get()));
    const handles::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    SendMessageA(menuWindow, WM_PRINT, reinterpret_cast<WPARAM>(dc.get()), PRF_NONCLIENT | PRF_CLIENT);
    const int left = (width - client.right) / 2;
    const int top = (height - client.bottom) / 2;
    const COLORREF colour = GetPixel(dc.get(), left + client.right - 12, top + 12);
    SelectObject(dc.get(), old);
    return colour;
}

TEST_F(MenuBarTest, DroppedPopupJoinsItsButtonAndItsSubmenuHasAClosedBorder)
{
    RECT button{};
    SendMessageA(bar.handle(), TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
    // The dropped popup's top edge is expected to stay open over the button's full width: frame
    // colour at x = 0, margin colour from 1 to gap - 1, frame again at gap.
    const int gap = button.right - button.left;
    ASSERT_GT(gap, 2);

    std::vector<COLORREF> popupRow;
    std::vector<COLORREF> subRow;
    int popupWidth = 0;
    int subWidth = 0;
    size_t windowsDuringPopup = 0;
    size_t windowsDuringSub = 0;
    COLORREF popupItemColour = CLR_INVALID;
    // Probe 1 marks the File submenu and probe 0 everything else, so each window is sampled once.
    onOpen = [&](HMENU popup) { PostProbe(popup == fileSub ? 1 : 0); };
    onProbe = [&](int which) {
        const std::vector<HWND>& windows = bar.MenuWindows();
        if (which == 0) {
            windowsDuringPopup = windows.size();
            if (!windows.empty()) {
                popupRow = TopRowOfFrame(windows.back(), popupWidth);
                popupItemColour = FirstItemBackground(windows.back());
            }
            // Up goes from no selection to "&Recent", File's last item, and Right opens its
            // submenu, which then triggers probe 1.
            PostKey(VK_UP);
            PostKey(VK_RIGHT);
        } else {
            windowsDuringSub = windows.size();
            if (!windows.empty())
                subRow = TopRowOfFrame(windows.back(), subWidth);
            // The first Escape closes the submenu and the second closes File, which ends the loop.
            PostKey(VK_ESCAPE);
            PostKey(VK_ESCAPE);
        }
    };
    bar.trackButton(0);

    ASSERT_EQ(1u, windowsDuringPopup);
    ASSERT_EQ(2u, windowsDuringSub);
    // After the loop the bar keeps no popup windows.
    EXPECT_TRUE(bar.MenuWindows().empty());
    ASSERT_GT(popupWidth, gap);
    EXPECT_EQ(palette[kXPFrame], popupRow[0]);
    for (int x = 1; x < gap; ++x)
        EXPECT_EQ(palette[kXPMargin], popupRow[static_cast<size_t>(x)]) << x;
    EXPECT_EQ(palette[kXPFrame], popupRow[static_cast<size_t>(gap)]);
    // The items inside the frame are the bar's own drawing.
    EXPECT_EQ(palette[kXPMenuBack], popupItemColour);
    // A submenu has no button beneath it, so its whole top row must be frame colour.
    ASSERT_GT(subWidth, 2);
    for (int x = 0; x < subWidth; ++x)
        EXPECT_EQ(palette[kXPFrame], subRow[static_cast<size_t>(x)]) << x;
}

// Item painting into a bitmap.
class ItemPaintTest : public CommandBarXPTest {
protected:
    // Each test paints into a 200 x 30 bitmap. Items are 24 high, so rows 24 to 29 stay white.
    void SetUp() override
    {
        CommandBarXPTest::SetUp();
        const handles::WindowDC screen(nullptr);
        dc.reset(CreateCompatibleDC(screen.get()));
        bitmap.reset(CreateCompatibleBitmap(screen.get(), kWidth, kHeight));
        // The original bitmap is kept so TearDown can select it back before deleting the bitmap,
        // which must not be selected into the DC when it is deleted.
        old = SelectObject(dc.get(), bitmap.get());
        AppendMenuA(menu.get(), MF_STRING, 100, "&Open\tCtrl+O");
    }
    void TearDown() override
    {
        SelectObject(dc.get(), old);
        bitmap.reset();
        dc.reset();
        menu.reset();
        CommandBarXPTest::TearDown();
    }

    void Paint(const char* text, UINT itemState, UINT type = MFT_STRING, int image = -1)
    {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ui::MenuItemRecord record;
        // record.text points into copy, which lives until drawItem returns.
        std::string copy = text;
        record.text = copy.data();
        record.savedType = type;
        record.image = image;
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = 100;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = itemState;
        // For ODT_MENU the hwndItem field carries the menu handle.
        draw.hwndItem = reinterpret_cast<HWND>(menu.get());
        draw.hDC = dc.get();
        draw.rcItem = RECT{0, 0, kWidth, kItemHeight};
        bar.drawItem(&draw, record);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc.get(), x, y); }
    // Dark means the channel sum is below 384, an average under 128.
    static bool Dark(COLORREF colour) { return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 384; }

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 30;
    static constexpr int kItemHeight = 24;
    handles::MemoryDC dc;
    handles::Bitmap bitmap;
    HGDIOBJ old = nullptr;
    handles::Menu menu{CreatePopupMenu()};
};

TEST_F(ItemPaintTest, SelectedItemIsFramedAndFilled)
{
    Paint("&Open", ODS_SELECTED);
    EXPECT_EQ(palette[kXPSelectBorder], At(0, 0));
    EXPECT_EQ(palette[kXPSelectBorder], At(kWidth - 1, kItemHeight - 1));
    // Sampled inside the one-pixel border, away from the text, so the fill colour shows.
    EXPECT_EQ(palette[kXPSelectFill], At(kWidth - 5, 3));
}

TEST_F(ItemPaintTest, GreyedItemUnderTheMouseKeepsThePlainBackground)
{
    Paint("&Open", ODS_SELECTED | ODS_GRAYED);
    // A greyed item under the mouse gets neither fill nor border.
    EXPECT_EQ(palette[kXPMenuBack], At(kWidth - 5, 3));
    EXPECT_EQ(palette[kXPMenuBack], At(kWidth - 1, 0));
    EXPECT_NE(palette[kXPSelectBorder], At(0, 0));
}

TEST_F(ItemPaintTest, AcceleratorIsRightAlignedOneButtonWidthFromTheEdge)
{
    Paint("&Open\tCtrl+O", 0);
    const int buttonWidth = bar.buttonSize().cx;
    // With a button 23 wide, textEnd is 177: columns 177 to 199 must stay light, and some pixel in
    // 169 to 176 must be dark.
    const int textEnd = kWidth - buttonWidth;
    bool darkInLastButtonWidth = false;
    bool darkJustBefore = false;
    for (int y = 0; y < kItemHeight; ++y) {
        for (int x = textEnd; x < kWidth; ++x)
            darkInLastButtonWidth = darkInLastButtonWidth || Dark(At(x, y));
        for (int x = textEnd - 8; x < textEnd; ++x)
            darkJustBefore = darkJustBefore || Dark(At(x, y));
    }
    EXPECT_FALSE(darkInLastButtonWidth);
    EXPECT_TRUE(darkJustBefore);
}

TEST_F(ItemPaintTest, CheckedItemGetsACheckBoxButAnItemWithAnImageNever)
{
    const SIZE button = bar.buttonSize();
    // Centres the button height on the 24-pixel item and moves 3 down. With a height of 22, for
    // example, boxTop = 1 + 3 = 4, so the border is sampled at (3, 4) and the fill at (4, 5).
    const int boxTop = (kItemHeight - button.cy) / 2 + 3;
    Paint("&Checked", ODS_CHECKED);
    EXPECT_EQ(palette[kXPSelectBorder], At(3, boxTop));
    EXPECT_EQ(palette[kXPSelectFill], At(4, boxTop + 1));

    // The same checked item with image 0 must leave the box's top edge free of border colour.
    Paint("&Checked", ODS_CHECKED, MFT_STRING, 0);
    for (int x = 3; x < button.cx - 3; ++x)
        EXPECT_NE(palette[kXPSelectBorder], At(x, boxTop)) << x;
}

TEST_F(ItemPaintTest, SeparatorIsALineInTheMarginsDarkColour)
{
    Paint("", 0, MFT_SEPARATOR);
    const int y = kItemHeight / 2;
    // The line starts nine pixels past the margin, which is buttonSize().cx + 1 wide. The pixel
    // before it stays the menu background.
    const int left = bar.buttonSize().cx + 1 + 9;
    // kXPMarginDark is compared as a colour itself, not looked up in the palette.
    EXPECT_EQ(kXPMarginDark, At(left, y));
    EXPECT_EQ(kXPMarginDark, At(kWidth - 1, y));
    EXPECT_EQ(palette[kXPMenuBack], At(left - 1, y));
}

TEST_F(ItemPaintTest, SeparatorIsFivePixelsHighAndAnItemAtLeastTheButtonHeightPlusTwo)
{
    ui::MenuItemRecord record;
    char empty[] = "";
    char text[] = "&Open\tCtrl+O";
    record.text = empty;
    record.savedType = MFT_SEPARATOR;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    bar.measureItem(&measure, record);
    EXPECT_EQ(5u, measure.itemHeight);
    EXPECT_EQ(0u, measure.itemWidth);

    record.text = text;
    record.savedType = MFT_STRING;
    bar.measureItem(&measure, record);
    EXPECT_GE(measure.itemHeight, 23u);
    UINT plainWidth = measure.itemWidth;
    record.savedState = MFS_DEFAULT;
    bar.measureItem(&measure, record);
    // The same record gains MFS_DEFAULT, so only the bold font can make it wider.
    EXPECT_GT(measure.itemWidth, plainWidth); // the default item measures in bold
}

} // namespace

namespace {

// A toolbar of the parent that drops a menu from a button, as the Group Manager's.
TEST_F(CommandBarXPTest, ContextMenuAfterAToolbarDropDownJoinsThatToolbarsButton)
{
    // A toolbar of the parent with a plain button and a drop-down button, each 57 x 22. The
    // drop-down button's width is the gap expected to stay open in the popup's top edge.
    HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | TBSTYLE_FLAT | CCS_NOPARENTALIGN | CCS_NORESIZE,
                                   0, 40, 300, 30, parent.handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, toolbar);
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(57, 22));
    TBBUTTON buttons[2] = {};
    buttons[0].iBitmap = I_IMAGENONE;
    buttons[0].idCommand = 500;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[0].fsStyle = BTNS_BUTTON;
    buttons[1] = buttons[0];
    buttons[1].idCommand = 501;
    buttons[1].fsStyle = BTNS_DROPDOWN;
    ASSERT_TRUE(SendMessageA(toolbar, TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(buttons)));
    RECT dropped{};
    SendMessageA(toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&dropped));
    const int gap = dropped.right - dropped.left;
    ASSERT_GT(gap, 2);

    handles::Menu popup{CreatePopupMenu()};
    AppendMenuA(popup.get(), MF_STRING, 600, "A fairly long item so the popup is wider than the button");
    std::vector<COLORREF> row;
    int width = 0;
    onOpen = [&](HMENU) { PostProbe(0); };
    onProbe = [&](int) {
        if (!bar.MenuWindows().empty())
            row = TopRowOfFrame(bar.MenuWindows().back(), width);
        PostKey(VK_ESCAPE);
    };

    // The drop-down notice is sent to the parent by hand. Only the first TrackPopupMenu after it
    // is expected to join the button. The second call gets the full frame.
    NMTOOLBARA notice{};
    notice.hdr.hwndFrom = toolbar;
    notice.hdr.idFrom = 0;
    notice.hdr.code = static_cast<UINT>(TBN_DROPDOWN);
    notice.iItem = 501;
    SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(0, bar.TrackPopupMenu(popup.get(), TPM_RETURNCMD, 100, 100));
    ASSERT_GT(width, gap);
    for (int x = 1; x < gap; ++x)
        EXPECT_EQ(palette[kXPMargin], row[static_cast<size_t>(x)]) << x;
    EXPECT_EQ(palette[kXPFrame], row[static_cast<size_t>(gap)]);

    // Without a drop-down before it, a context menu has its full frame.
    row.clear();
    EXPECT_EQ(0, bar.TrackPopupMenu(popup.get(), TPM_RETURNCMD, 100, 100));
    ASSERT_GT(width, 2);
    for (int x = 0; x < width; ++x)
        EXPECT_EQ(palette[kXPFrame], row[static_cast<size_t>(x)]) << x;
    // The menu is destroyed before the toolbar window.
    popup.reset();
    DestroyWindow(toolbar);
}

// The bar's own buttons, painted through the custom-draw notification it sends.
class ButtonPaintTest : public MenuBarTest {
protected:
    // Builds the item-prepaint notification the toolbar would send for button index (id
    // kFirstButtonId + index) and sends it to the parent. The rect is shifted to the origin so the
    // button paints at the bitmap's top-left. It is also stored in rect for the pixel checks.
    LRESULT PaintButton(int index, UINT itemState, HDC dc)
    {
        NMTBCUSTOMDRAW draw{};
        draw.nmcd.hdr.hwndFrom = bar.handle();
        draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(bar.handle()));
        draw.nmcd.hdr.code = static_cast<UINT>(NM_CUSTOMDRAW);
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.hdc = dc;
        draw.nmcd.dwItemSpec = ui::CommandBar::kFirstButtonId + static_cast<UINT>(index);
        draw.nmcd.uItemState = itemState;
        SendMessageA(bar.handle(), TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&draw.nmcd.rc));
        OffsetRect(&draw.nmcd.rc, -draw.nmcd.rc.left, -draw.nmcd.rc.top);
        rect = draw.nmcd.rc;
        return SendMessageA(parent.handle(), WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
    }

    RECT rect{};
};

TEST_F(ButtonPaintTest, HotButtonIsFramedAndAnOpenButtonJoinsItsPopup)
{
    const handles::WindowDC screen(nullptr);
    const handles::MemoryDC dc(CreateCompatibleDC(screen.get()));
    const handles::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), 200, 40));
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, 200, 40};

    NMHDR prepaint{bar.handle(), 0, static_cast<UINT>(NM_CUSTOMDRAW)};
    NMTBCUSTOMDRAW first{};
    first.nmcd.hdr = prepaint;
    first.nmcd.dwDrawStage = CDDS_PREPAINT;
    first.nmcd.hdc = dc.get();
    // The prepaint stage must ask for per-item notifications, otherwise the item stages tested
    // below would never arrive.
    EXPECT_EQ(CDRF_NOTIFYITEMDRAW, SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&first)));

    // A drop-down reported by a toolbar of the parent gives the next highlighted
    // button the open look once.
    NMTOOLBARA notice{};
    notice.hdr.hwndFrom = bar.handle();
    notice.hdr.code = static_cast<UINT>(TBN_DROPDOWN);
    notice.iItem = static_cast<int>(ui::CommandBar::kFirstButtonId + 1);
    SendMessageA(parent.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The first hot paint after the drop-down gets the open look: margin colour near the top and
    // at the bottom row, not the selection fill.
    EXPECT_EQ(CDRF_SKIPDEFAULT, PaintButton(1, CDIS_HOT, dc.get()));
    EXPECT_EQ(palette[kXPMargin], GetPixel(dc.get(), rect.left + 2, rect.top + 2));
    EXPECT_EQ(palette[kXPMargin], GetPixel(dc.get(), rect.left + 2, rect.bottom - 1));

    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The open look is used once, so the next hot paint is the usual selection border and fill.
    EXPECT_EQ(CDRF_SKIPDEFAULT, PaintButton(1, CDIS_HOT, dc.get()));
    EXPECT_EQ(palette[kXPSelectBorder], GetPixel(dc.get(), rect.left, rect.top));
    EXPECT_EQ(palette[kXPSelectFill], GetPixel(dc.get(), rect.left + 2, rect.top + 2));

    // The base's buttons drop their popups; pressed, one looks open at the bottom.
    SendMessageA(bar.handle(), TB_PRESSBUTTON, ui::CommandBar::kFirstButtonId + 1, TRUE);
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PaintButton(1, 0, dc.get());
    EXPECT_EQ(palette[kXPMargin], GetPixel(dc.get(), rect.left + 2, rect.bottom - 1));
    EXPECT_EQ(palette[kXPMargin], GetPixel(dc.get(), rect.left + 2, rect.top + 2));
    SendMessageA(bar.handle(), TB_PRESSBUTTON, ui::CommandBar::kFirstButtonId + 1, FALSE);

    // A plain button gets no background at all.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PaintButton(1, 0, dc.get());
    // Neither hot nor pressed: the white background is left untouched.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.get(), rect.left, rect.top));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.get(), rect.left + 2, rect.top + 2));

    SelectObject(dc.get(), old);
}

} // namespace

namespace {

TEST_F(ButtonPaintTest, ImagesOfDisabledHotAndPlainButtons)
{
    // A 16 x 15 image that is red all over.
    const handles::ImageList images(ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 1, 1));
    ASSERT_TRUE(images);
    const handles::WindowDC screen(nullptr);
    handles::MemoryDC source(CreateCompatibleDC(screen.get()));
    const handles::Bitmap red(CreateCompatibleBitmap(screen.get(), 16, 15));
    const handles::Bitmap mask(CreateBitmap(16, 15, 1, 1, nullptr));
    HGDIOBJ oldSource = SelectObject(source.get(), red.get());
    RECT square{0, 0, 16, 15};
    const handles::Brush redBrush(CreateSolidBrush(RGB(255, 0, 0)));
    FillRect(source.get(), &square, redBrush.get());
    SelectObject(source.get(), mask.get());
    PatBlt(source.get(), 0, 0, 16, 15, BLACKNESS); // opaque everywhere
    SelectObject(source.get(), oldSource);
    // Both bitmaps are deselected and the DC is deleted before ImageList_Add, which needs bitmaps
    // that are not selected into any DC.
    source.reset();
    ASSERT_EQ(0, ImageList_Add(images.get(), red.get(), mask.get()));
    // The list stays owned by images and is removed from the bar at the end, before images
    // destroys it.
    SendMessageA(bar.handle(), TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.get()));
    TBBUTTONINFOA info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_IMAGE;
    info.iImage = 0;
    ASSERT_TRUE(SendMessageA(bar.handle(), TB_SETBUTTONINFOA, ui::CommandBar::kFirstButtonId + 1,
                             reinterpret_cast<LPARAM>(&info)));

    const handles::MemoryDC dc(CreateCompatibleDC(screen.get()));
    const handles::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), 200, 40));
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, 200, 40};
    const COLORREF shadow = palette[kXPImageShadow];

    // List layout with text: the image sits 4 pixels in from the left and the top.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PaintButton(1, 0, dc.get());
    const int x = rect.left + 4;
    const int y = rect.top + 4;
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc.get(), x, y));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc.get(), x + 15, y + 14));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.get(), x - 1, y - 1));

    // Hot: lifted one pixel up and left over a shadow one pixel down and right.
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PaintButton(1, CDIS_HOT, dc.get());
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc.get(), x - 1, y - 1));
    // Lifted, the image covers x - 1 to x + 14, and the shadow extends one pixel beyond at x + 16,
    // y + 15.
    EXPECT_EQ(shadow, GetPixel(dc.get(), x + 16, y + 15));

    // Disabled: only the silhouette, where the image would be.
    SendMessageA(bar.handle(), TB_ENABLEBUTTON, ui::CommandBar::kFirstButtonId + 1, FALSE);
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PaintButton(1, CDIS_HOT, dc.get());
    EXPECT_EQ(shadow, GetPixel(dc.get(), x, y));
    EXPECT_EQ(shadow, GetPixel(dc.get(), x + 15, y + 14));
    // The silhouette covers exactly the image's 16 x 15 area and no more.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.get(), x + 16, y + 15));
    for (int dy = 0; dy < 15; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            ASSERT_NE(RGB(255, 0, 0), GetPixel(dc.get(), x + dx, y + dy)) << dx << "," << dy;
    // Re-enabled so the button goes back to its normal state.
    SendMessageA(bar.handle(), TB_ENABLEBUTTON, ui::CommandBar::kFirstButtonId + 1, TRUE);

    SendMessageA(bar.handle(), TB_SETIMAGELIST, 0, 0);
    SelectObject(dc.get(), old);
}

} // namespace
