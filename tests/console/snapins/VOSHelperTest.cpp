// The console's services for snap-ins over real common controls.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "console/snapins/SnapinMgr.h"
#include "console/snapins/VOSHelper.h"
#include "handles/GdiHandles.h"

namespace {

// Each test gets a fresh host block, snap-in manager and helper bound to both by Init. Later tests
// fill the block's windows only after Init and the helper still sees them, so it reads the block
// when called rather than copying it.
class VOSHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bar classes are needed for the status bar and the tree-view classes for the tree.
        // Without this registration, creating those windows in later tests would fail.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&controls));
        frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, frame);
        helper.Init(&host, &snapins);
    }
    void TearDown() override
    {
        // The image list is released here because the host block's smallIcons points at it and
        // nothing else owns it.
        icons.reset();
        // Destroying the frame also destroys the status bar, tree and client windows the tests
        // created as its children.
        DestroyWindow(frame);
    }

    HWND frame = nullptr;
    handles::ImageList icons;
    SnapinHostData host;
    CSnapinMgr snapins;
    CVOSHelper helper;
};

TEST_F(VOSHelperTest, WindowsAreNullUntilTheFrameFillsTheBlock)
{
    EXPECT_EQ(nullptr, helper.GetMainWindow());
    EXPECT_EQ(nullptr, helper.GetMDIClient());
    EXPECT_EQ(nullptr, helper.GetTreeWindow());
    EXPECT_FALSE(helper.SetStatusText("text"));
    // With no image list in the block there is nowhere to put the icon, so the answer is -1.
    EXPECT_EQ(-1, helper.AddIcon(LoadIcon(nullptr, IDI_APPLICATION)));

    // Only mainFrame and mdiClient are filled in, so the tree window must stay null.
    HWND client = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    host.mainFrame = frame;
    host.mdiClient = client;
    EXPECT_EQ(frame, helper.GetMainWindow());
    EXPECT_EQ(client, helper.GetMDIClient());
    EXPECT_EQ(nullptr, helper.GetTreeWindow());
}

TEST_F(VOSHelperTest, HelperWithoutABlockAnswersNothing)
{
    CVOSHelper unbound;
    EXPECT_EQ(nullptr, unbound.GetMainWindow());
    EXPECT_EQ(0u, unbound.GetSnapinCookie(GetModuleHandleA(nullptr)));
    EXPECT_EQ(nullptr, unbound.AddTreeItem(TVI_ROOT, "x", 0, 0));
}

TEST_F(VOSHelperTest, StatusTextNullShowsReady)
{
    host.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "start", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(nullptr, host.statusBar);
    char text[64] = {};

    EXPECT_TRUE(helper.SetStatusText("Loading settings"));
    SendMessageA(host.statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("Loading settings", text);

    // Null and empty text differ: null puts the word "Ready" back, while an empty string leaves
    // the bar blank.
    EXPECT_TRUE(helper.SetStatusText(nullptr));
    SendMessageA(host.statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("Ready", text);

    EXPECT_TRUE(helper.SetStatusText(""));
    SendMessageA(host.statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("", text);
}

TEST_F(VOSHelperTest, SameIconTwiceGivesConsecutiveIndexes)
{
    // The list starts with two icons, so the helper's first index is 2, not 0. Adding the same
    // icon again is not looked up: it appends and gets 3, leaving four images.
    icons.reset(ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, 1000));
    ASSERT_TRUE(icons.valid());
    HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
    ImageList_AddIcon(icons.get(), icon);
    ImageList_AddIcon(icons.get(), icon);
    host.smallIcons = icons.get();

    const int first = helper.AddIcon(icon);
    EXPECT_EQ(2, first);
    EXPECT_EQ(first + 1, helper.AddIcon(icon));
    EXPECT_EQ(4, ImageList_GetImageCount(icons.get()));
    EXPECT_EQ(-1, helper.AddIcon(nullptr));
}

TEST_F(VOSHelperTest, TreeItemWithoutATreeIsNull)
{
    EXPECT_EQ(nullptr, helper.AddTreeItem(TVI_ROOT, "Settings", 7, 1));
}

TEST_F(VOSHelperTest, TreeItemGoesLastUnderItsParent)
{
    host.treeWindow = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, frame, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(nullptr, host.treeWindow);
    HTREEITEM parent = helper.AddTreeItem(TVI_ROOT, "Programs", 1, 0);
    ASSERT_NE(nullptr, parent);
    // The arguments after the text are the item's lParam and then one image index, as the checks
    // on the second item show.
    HTREEITEM first = helper.AddTreeItem(parent, "First", 10, 3);
    HTREEITEM second = helper.AddTreeItem(parent, "Second", 20, 4);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);

    EXPECT_EQ(first, TreeView_GetChild(host.treeWindow, parent));
    EXPECT_EQ(second, TreeView_GetNextSibling(host.treeWindow, first));

    char text[32] = {};
    TVITEMA item = {};
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    item.hItem = second;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessageA(host.treeWindow, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ("Second", text);
    // The one index given is used for both the normal and the selected image.
    EXPECT_EQ(4, item.iImage);
    EXPECT_EQ(4, item.iSelectedImage);
    EXPECT_EQ(20, item.lParam);

    TVITEMA parentItem = {};
    parentItem.mask = TVIF_CHILDREN;
    parentItem.hItem = parent;
    ASSERT_TRUE(SendMessageA(host.treeWindow, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&parentItem)));
    // Adding a child marks the parent as having children.
    EXPECT_EQ(1, parentItem.cChildren);
}

TEST_F(VOSHelperTest, CookieOfAModuleNoSnapinHasIsZero)
{
    // The test executable's own module belongs to no snap-in, and neither does a null module, so
    // both give 0.
    EXPECT_EQ(0u, helper.GetSnapinCookie(GetModuleHandleA(nullptr)));
    EXPECT_EQ(0u, helper.GetSnapinCookie(nullptr));
}

} // namespace
