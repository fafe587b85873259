// The typed wrappers of the common controls do what their messages do.
#include "tests/support/TestWindows.h"
#include "ui/CommonControls.h"
#include "ui/ListViewCtrl.h"
#include "ui/ProgressCtrl.h"
#include "ui/ReBarCtrl.h"
#include "ui/StatusBarCtrl.h"
#include "ui/TabCtrl.h"
#include "ui/ToolBarCtrl.h"
#include "ui/TreeViewCtrl.h"

#include <gtest/gtest.h>

namespace {

// Common controls are initialised before each test. area is the rectangle each control is created
// in.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui::initCommonControls());
        ASSERT_NE(nullptr, ui_test::createTopLevel(parent));
    }
    const RECT area{0, 0, 300, 200};
    ui_test::LambdaWindow parent;
};

TEST_F(ControlsTest, StatusBarPartsAndTexts)
{
    ui::StatusBarCtrl status;
    // The last argument becomes the control id, which id() reads back; the text becomes pane 0.
    ASSERT_NE(nullptr, status.create(parent.handle(), "start", WS_CHILD | WS_VISIBLE, 0xE801));
    EXPECT_EQ(0xE801, status.id());
    EXPECT_EQ("start", status.paneText(0));
    // Each value is a part's right edge, and -1 stretches the last part to the bar's right edge:
    // parts end at 100, 200 and the edge.
    ASSERT_TRUE(status.setParts({100, 200, -1}));
    EXPECT_EQ(3, status.partCount());
    EXPECT_TRUE(status.setText(2, "Group: A  "));
    EXPECT_EQ("Group: A  ", status.paneText(2));
    // Bounds are checked with inequalities because borders can pull a part's rectangle in from its
    // edge.
    RECT first = status.partRect(0), second = status.partRect(1);
    EXPECT_LE(first.right, 100);
    EXPECT_LE(first.right, second.left);
    EXPECT_LE(second.right, 200);
    EXPECT_GT(second.right, second.left);
    EXPECT_FALSE(status.isSimple());
    // Simple mode changes only the mode flag here; isSimple reads it back.
    status.setSimple(true);
    EXPECT_TRUE(status.isSimple());
}

TEST_F(ControlsTest, ReBarBands)
{
    ui::ReBarCtrl rebar;
    ASSERT_NE(nullptr, rebar.create(parent.handle(), area, WS_CHILD | WS_VISIBLE | CCS_VERT | RBS_VARHEIGHT));
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, rebar.handle(), nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    REBARBANDINFOA band{};
    // Only the fields named in fMask are set; the others in the zeroed struct are ignored.
    band.fMask = RBBIM_TEXT | RBBIM_CHILD | RBBIM_ID | RBBIM_LPARAM;
    band.lpText = const_cast<char*>("Band");
    band.hwndChild = child;
    band.wID = 5;
    band.lParam = 0x1234;
    // Index -1 appends, so the single band lands at index 0 and idToIndex finds it by wID 5.
    EXPECT_TRUE(rebar.insertBand(-1, band));
    EXPECT_EQ(1u, rebar.bandCount());
    EXPECT_EQ(0, rebar.idToIndex(5));
    REBARBANDINFOA read{};
    // Reading asks for the child and lParam only, which must match what was inserted.
    read.fMask = RBBIM_LPARAM | RBBIM_CHILD;
    ASSERT_TRUE(rebar.bandInfo(0, read));
    EXPECT_EQ(0x1234, read.lParam);
    EXPECT_EQ(child, read.hwndChild);
    // A zeroed REBARINFO sets no image list, and reading it back answers none.
    REBARINFO info{};
    EXPECT_TRUE(rebar.setBarInfo(info));
    EXPECT_TRUE(rebar.barInfo(info));
    EXPECT_EQ(nullptr, info.himl);
}

TEST_F(ControlsTest, ToolBarButtons)
{
    ui::ToolBarCtrl toolbar;
    ASSERT_NE(nullptr, toolbar.create(parent.handle(), area, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST));
    TBBUTTON buttons[2]{};
    // I_IMAGENONE gives a text-only button; iString holds a pointer to the text, not a string
    // index.
    buttons[0].iBitmap = I_IMAGENONE;
    buttons[0].idCommand = 100;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[0].fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT;
    buttons[0].iString = reinterpret_cast<INT_PTR>("One");
    // The second button copies the first, then takes its own id, a drop-down style and its own
    // text.
    buttons[1] = buttons[0];
    buttons[1].idCommand = 200;
    buttons[1].fsStyle = BTNS_DROPDOWN | BTNS_SHOWTEXT;
    buttons[1].iString = reinterpret_cast<INT_PTR>("Two");
    ASSERT_TRUE(toolbar.addButtons(buttons, 2));
    EXPECT_EQ(2, toolbar.buttonCount());
    EXPECT_EQ(1, toolbar.commandToIndex(200));
    // A command with no button answers -1.
    EXPECT_EQ(-1, toolbar.commandToIndex(300));
    // autoSize runs first so the item rectangles reflect the buttons' text widths.
    toolbar.autoSize();
    RECT first = toolbar.itemRect(0), second = toolbar.itemRect(1);
    EXPECT_GT(first.right, first.left);
    EXPECT_GE(second.left, first.right);
    EXPECT_TRUE(toolbar.enableButton(100, false));
    EXPECT_FALSE(toolbar.isButtonEnabled(100));
    EXPECT_TRUE(toolbar.isButtonEnabled(200));
}

TEST_F(ControlsTest, ListViewItemsTextsAndChecks)
{
    ui::ListViewCtrl list;
    ASSERT_NE(nullptr, list.create(parent.handle(), area, WS_CHILD | WS_VISIBLE | LVS_REPORT));
    // Check boxes must be on for setCheck and isChecked to mean anything.
    list.setExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(0, list.insertColumn(0, "Name", 100));
    EXPECT_EQ(1, list.insertColumn(1, "Status", 100));
    // The third argument is the item data, which itemData reads back.
    EXPECT_EQ(0, list.insertItem(0, "alpha", 11));
    EXPECT_EQ(1, list.insertItem(1, "beta", 22));
    EXPECT_TRUE(list.setItemText(1, 1, "Pending"));
    EXPECT_EQ(2, list.itemCount());
    EXPECT_EQ("beta", list.itemText(1, 0));
    EXPECT_EQ("Pending", list.itemText(1, 1));
    EXPECT_EQ(22, list.itemData(1));
    list.setCheck(0, true);
    EXPECT_TRUE(list.isChecked(0));
    EXPECT_FALSE(list.isChecked(1));
    list.setItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(1, list.selectedCount());
    // Start -1 searches from the first item; searching after item 1 finds no other selected item.
    EXPECT_EQ(1, list.nextItem(-1, LVNI_SELECTED));
    EXPECT_EQ(-1, list.nextItem(1, LVNI_SELECTED));
    // Deleting item 0 moves beta up to index 0.
    EXPECT_TRUE(list.deleteItem(0));
    EXPECT_EQ("beta", list.itemText(0, 0));
    EXPECT_TRUE(list.deleteAllItems());
    EXPECT_EQ(0, list.itemCount());
}

TEST_F(ControlsTest, TreeViewItems)
{
    ui::TreeViewCtrl tree;
    ASSERT_NE(nullptr, tree.create(parent.handle(), area, WS_CHILD | WS_VISIBLE | TVS_HASLINES));
    // The last argument is the item data, so itemData(second) answers 3.
    HTREEITEM root = tree.insertItem(TVI_ROOT, TVI_LAST, "Groups", 1);
    ASSERT_NE(nullptr, root);
    HTREEITEM first = tree.insertItem(root, TVI_LAST, "Default", 2);
    HTREEITEM second = tree.insertItem(root, TVI_LAST, "Sales", 3);
    ASSERT_NE(nullptr, second);
    // The count includes the root as well as its two children.
    EXPECT_EQ(3u, tree.count());
    EXPECT_EQ(root, tree.root());
    EXPECT_EQ(first, tree.child(root));
    EXPECT_EQ(second, tree.nextSibling(first));
    EXPECT_EQ("Sales", tree.itemText(second));
    EXPECT_EQ(3, tree.itemData(second));
    EXPECT_TRUE(tree.expand(root));
    EXPECT_TRUE(tree.select(second));
    EXPECT_EQ(second, tree.selection());
    EXPECT_TRUE(tree.deleteAllItems());
    EXPECT_EQ(0u, tree.count());
}

TEST_F(ControlsTest, TabItemsAndSelection)
{
    ui::TabCtrl tabs;
    ASSERT_NE(nullptr, tabs.create(parent.handle(), area, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(0, tabs.insertItem(0, "General"));
    EXPECT_EQ(1, tabs.insertItem(1, "Schedule"));
    EXPECT_EQ(2, tabs.itemCount());
    // The first inserted tab is selected without being asked.
    EXPECT_EQ(0, tabs.currentSelection());
    // setCurrentSelection answers the previous selection, 0, and then selects tab 1.
    EXPECT_EQ(0, tabs.setCurrentSelection(1));
    EXPECT_EQ(1, tabs.currentSelection());
    // The display area computed from the window rectangle lies inside it, below the tabs.
    RECT display = tabs.adjustRect(area);
    EXPECT_GT(display.top, area.top);
    EXPECT_LT(display.bottom, area.bottom);
}

TEST_F(ControlsTest, ProgressRangeAndPosition)
{
    ui::ProgressCtrl progress;
    ASSERT_NE(nullptr, progress.create(parent.handle(), area, WS_CHILD | WS_VISIBLE));
    progress.setRange(0, 50);
    progress.setPosition(20);
    EXPECT_EQ(20, progress.position());
    progress.setStep(5);
    EXPECT_EQ(20, progress.step()); // answers the position before the step
    EXPECT_EQ(25, progress.position());
    // A position past the range is clamped to its top: 80 becomes 50.
    progress.setPosition(80);
    EXPECT_EQ(50, progress.position());
}

} // namespace
