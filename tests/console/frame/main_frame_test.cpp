// The main frame over scripted servers and copies of the sample snap-in: creation
// with the snap-ins, status panes, menus, placement and splitter kept per user, the
// close and log-off questions with the snap-ins' veto, and the watcher's work run
// from the top-level loop only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/app/AppSeams.h"
#include "handles/GdiHandles.h"
#include "console/app/NetworkWatcher.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/VOSFrameWnd.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FrameOverFakesFixture.h"
#include "ui/MessageLoop.h"
#include "ui/StatusBarCtrl.h"

namespace {

// Upper limit, in milliseconds, for every wait in these tests: the watcher thread's end, the
// pending-work event and each turn of the message loop. A hang then fails the test after ten
// seconds instead of blocking the run.
constexpr DWORD kBound = 10000;

// Reads the text through the same AppText lookup the frame uses, so expectations follow the string
// table rather than copies of its wording.
std::string String(int id)
{
    return AppText(id);
}

// Returns the item caption at a position exactly as stored, with ampersands still doubled. The
// zeroed 300-byte buffer makes a missing position come back as an empty string, and longer
// captions are cut at 299 characters.
std::string MenuText(HMENU menu, int position)
{
    char text[300] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// Matches whole log lines only, so "A 1" does not match "A 11 Default".
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// File objects that report the security switch as told.
class SwitchFileObjects : public app_test::FakeFileObjects {
public:
    // The tests flip this between menu opens; it starts true.
    bool securityOn = true;
    // Reads securityOn on each call, so every opening of the File menu sees the latest value.
    HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool* enabled) override
    {
        *enabled = securityOn;
        return S_OK;
    }
};

// The frame with a record of the commands it leaves to its command handlers.
class RecordingFrame : public CVOSFrameWnd {
public:
    using CVOSFrameWnd::CVOSFrameWnd;
    // Ids in the order they arrived, recorded whether or not they are passed on.
    std::vector<WORD> commands;
    // While false, every command is reported as handled and goes no further. Tests can then see
    // which commands reach the handlers without dialogs opening; setting it true lets them run.
    bool passOn = false;

protected:
    // Records the id before deciding, so a command that is passed on still shows in the record.
    bool OnMenuCommand(WORD id, WORD code) override
    {
        commands.push_back(id);
        return passOn ? CVOSFrameWnd::OnMenuCommand(id, code) : true;
    }
};

// The frame, app, samples, files, snapins, privileges and loop members the tests use all come from
// FrameOverFakesTest.
class FrameTest : public frame_test::FrameOverFakesTest<RecordingFrame, SwitchFileObjects> {
protected:
    // The base teardown runs first. After it the process-wide network status target and event name
    // are set back to null, so no later test inherits those set by the watcher tests.
    void TearDown() override
    {
        FrameOverFakesTest::TearDown();
        SetNetworkStatusTarget(nullptr);
        SetNetworkStatusEventName(nullptr);
    }

    // The log is emptied after creation, so each test's log checks only see what happens after the
    // frame exists.
    void Create()
    {
        ASSERT_NE(nullptr, frame.CreateFrame());
        samples.TakeLog();
    }

    // Wraps the status bar handle anew on each call, so it reads whatever pane layout is current.
    std::string PaneText(int pane) const { return ui::StatusBarCtrl(frame.StatusBar()).paneText(pane); }
};

// Creates the frame with one snap-in, then checks the window class, styles, control ids, parent
// chain, title, small icons and the three status panes.
TEST_F(FrameTest, CreationPublishesItsWindowsAndShowsStorageAndGroupInTheStatusBar)
{
    samples.Add("A");
    Create();
    HWND wnd = frame.handle();
    char cls[64] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    EXPECT_STREQ("Dunmarrow", cls);
    // Masking checks that every bit of kStyle is set while allowing extra bits the system adds.
    EXPECT_EQ(CVOSFrameWnd::kStyle, GetWindowLongPtrA(wnd, GWL_STYLE) & CVOSFrameWnd::kStyle);
    EXPECT_EQ(CVOSFrameWnd::kExStyle, GetWindowLongPtrA(wnd, GWL_EXSTYLE) & CVOSFrameWnd::kExStyle);
    EXPECT_EQ(wnd, app.MainWindow());
    EXPECT_EQ(0xE801, GetDlgCtrlID(frame.StatusBar()));
    EXPECT_EQ(0xE900, GetDlgCtrlID(frame.mdiClient()));
    EXPECT_EQ(wnd, GetParent(frame.mdiClient()));
    EXPECT_EQ(frame.SplitterWindow().handle(), GetParent(frame.SideBar().handle()));
    // The caption is the console title followed by the snap-in names.
    EXPECT_EQ("Console title - A", ui::Window(wnd).text());
    EXPECT_EQ(2, ImageList_GetImageCount(frame.SmallIcons()));

    // Pane 0 has its text before any resize, even though the panes are not laid out yet.
    EXPECT_EQ("Ready", PaneText(0));
    // The panes are laid out on the first resize (when the window is shown).
    SendMessageA(wnd, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(3, ui::StatusBarCtrl(frame.StatusBar()).partCount());
    EXPECT_EQ("Quorvane: Not Active", PaneText(1));
    EXPECT_EQ("Group: Default  ", PaneText(2));
}

// Each pane's width must be the measured width of its own text, counted from the right client
// edge. With right = 900, a 180-pixel group text and a 140-pixel server text, the edges are 900,
// 720 and 580, and pane 0 takes everything left of 580.
TEST_F(FrameTest, StatusPanesEndAtTheClientEdgeAndAreAsWideAsTheirTexts)
{
    Create();
    app.SetCurrentGroup("Sales and Marketing");
    app.SetStorageText("server one");
    // Called directly so the panes pick up the group and storage text set just above.
    frame.UpdateStatusPanes();
    EXPECT_EQ("Quorvane: server one", PaneText(1));
    EXPECT_EQ("Group: Sales and Marketing  ", PaneText(2));

    const handles::WindowDC dc(frame.handle());
    SIZE server{}, group{};
    // 20 and 28 are the byte lengths of the two texts; the group text includes its two trailing
    // spaces.
    GetTextExtentPoint32A(dc.get(), "Quorvane: server one", 20, &server);
    GetTextExtentPoint32A(dc.get(), "Group: Sales and Marketing  ", 28, &group);
    int edges[3] = {};
    ASSERT_EQ(3, SendMessageA(frame.StatusBar(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    const int right = frame.clientRect().right;
    EXPECT_EQ(right, edges[2]);
    EXPECT_EQ(right - group.cx, edges[1]);
    EXPECT_EQ(right - group.cx - server.cx, edges[0]);
}

// B answers 0 to "Answer30", which the test expects to leave B without a band. The bar then holds
// two bands in snap-in order, A then C, and each band's lParam is its snap-in's record pointer.
// The title still names all three snap-ins.
TEST_F(FrameTest, SideBarGetsOneBandPerSnapinThatOffersOneCarryingItsRecord)
{
    samples.Add("A");
    samples.Add("B");
    samples.Add("C");
    samples.Set("B", "Answer30", 0);
    Create();
    EXPECT_EQ("Console title - A,  B,  C", ui::Window(frame.handle()).text());
    HWND bar = frame.SideBar().handle();
    ASSERT_EQ(2, SendMessageA(bar, RB_GETBANDCOUNT, 0, 0));
    // GetFirst yields A, the first GetNext yields B, which is skipped, and the second yields C.
    SnapinPosition position = 0;
    SnapinRecord* a = snapins.GetFirst(position);
    snapins.GetNext(position);
    SnapinRecord* c = snapins.GetNext(position);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, c);
    const SnapinRecord* expected[2] = {a, c};
    for (UINT band = 0; band < 2; ++band) {
        REBARBANDINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = RBBIM_LPARAM;
        ASSERT_TRUE(SendMessageA(bar, RB_GETBANDINFOA, band, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(reinterpret_cast<LPARAM>(expected[band]), info.lParam);
    }
}

// The Help popup keeps two fixed items, then adds a separator and the items of each snap-in that
// has a band. Ids step by 0x100 per band and by 1 per item. Here that gives 0x20 for A's item, and
// 0x120 and 0x121 for B's, at positions 3, 5 and 6 with separators at 2 and 4. The popup is opened
// twice to show the second build does not add to the first.
TEST_F(FrameTest, HelpMenuOffersTheItemsOfEachBandsSnapin)
{
    samples.Add("A");
    samples.Add("B");
    samples.SetText("A", "HelpItem1", "A first");
    samples.SetText("B", "HelpItem1", "B first");
    samples.SetText("B", "HelpItem2", "B second");
    Create();
    HMENU help = frame.PopupMenu(CVOSFrameWnd::kHelpPopup);
    for (int open = 0; open < 2; ++open) {
        SendMessageA(frame.handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(help), CVOSFrameWnd::kHelpPopup);
        ASSERT_EQ(2 + 2 + 3, GetMenuItemCount(help));
        EXPECT_EQ(0u, GetMenuItemID(help, 2)); // separator
        EXPECT_EQ(0x20u, GetMenuItemID(help, 3));
        EXPECT_EQ("A first", MenuText(help, 3));
        EXPECT_EQ(0x120u, GetMenuItemID(help, 5));
        EXPECT_EQ("B first", MenuText(help, 5));
        EXPECT_EQ(0x121u, GetMenuItemID(help, 6));
        EXPECT_EQ("B second", MenuText(help, 6));
    }
}

// Group items follow the three fixed items in the server's order, with ids from 50000. Only the
// entry equal to the current group "Default" is checked, and the comparison is case-sensitive, so
// "default" stays unchecked. Each opening frees the listing once, which makes two frees for two
// openings.
TEST_F(FrameTest, GroupMenuListsTheGroupsInServerOrderAndChecksTheExactName)
{
    files.groupManager.groups = {"Sales", "default", "Default", "Zeta"};
    Create();
    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    ASSERT_NE(nullptr, groups);
    for (int open = 0; open < 2; ++open) {
        SendMessageA(frame.handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(groups), CVOSFrameWnd::kGroupPopup);
        ASSERT_EQ(3 + 4, GetMenuItemCount(groups));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(50000u + i, GetMenuItemID(groups, 3 + i));
            EXPECT_EQ(files.groupManager.groups[i], MenuText(groups, 3 + i));
            const UINT state = GetMenuState(groups, 3 + i, MF_BYPOSITION);
            EXPECT_EQ(i == 2, (state & MF_CHECKED) != 0) << files.groupManager.groups[i];
        }
    }
    EXPECT_EQ(2, files.groupManager.freeListCalls);
}

// Out of 1003 groups only 1001 get items: ids run from 50000 up to kLastGroupCommand, so "G1000"
// is the last one and "G1001" and "G1002" are dropped. The listing is still freed once.
TEST_F(FrameTest, GroupMenuOffersOnlyTheGroupsItsCommandsCanChoose)
{
    files.groupManager.groups.clear();
    for (int i = 0; i < 1003; ++i)
        files.groupManager.groups.push_back("G" + std::to_string(i));
    Create();
    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    frame.BuildGroupMenu(groups);
    ASSERT_EQ(3 + 1001, GetMenuItemCount(groups));
    EXPECT_EQ(CVOSFrameWnd::kLastGroupCommand, GetMenuItemID(groups, 3 + 1000));
    EXPECT_EQ("G1000", MenuText(groups, 3 + 1000));
    EXPECT_EQ(1, files.groupManager.freeListCalls);
}

// The default fake lists two groups, so the first build gives 3 + 2 items. A failed listing, or a
// failure to get the group manager at all, rebuilds the popup down to its three fixed items
// instead of leaving the earlier groups.
TEST_F(FrameTest, GroupMenuKeepsOnlyItsFixedItemsWhenTheListingFails)
{
    Create();
    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    frame.BuildGroupMenu(groups);
    ASSERT_EQ(5, GetMenuItemCount(groups));
    files.groupManager.enumResult = E_FAIL;
    frame.BuildGroupMenu(groups);
    EXPECT_EQ(3, GetMenuItemCount(groups));
    files.groupManagerResult = E_FAIL;
    frame.BuildGroupMenu(groups);
    EXPECT_EQ(3, GetMenuItemCount(groups));
}

// With no language module the frame takes its resources from the program file: its
// own English menu, whose Group popup holds one placeholder before the group list.
class ProgramResourcesFrameTest : public FrameTest {
protected:
    // Loads the program file for its resources only and makes it the resource module. The module
    // in use before is kept so TearDown can put it back.
    void SetUp() override
    {
        FrameTest::SetUp();
        program.reset(LoadLibraryExA("VOS.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(program);
        languageModule = ui::resourceModule();
        ui::setResourceModule(program.get());
    }

    // The frame is torn down first while the program's resources are still current. The earlier
    // resource module is then restored, and the program file is released last.
    void TearDown() override
    {
        FrameTest::TearDown();
        ui::setResourceModule(languageModule);
        program.reset();
    }

    // Owns the loaded program image for the length of one test.
    handles::Module program;
    HINSTANCE languageModule = nullptr;
};

// The program's own menu bar has five popups. Its Group popup holds only the grayed placeholder
// with id 40010, followed by the two groups the fake lists by default. Opening it twice shows the
// groups replace each other rather than pile up.
TEST_F(ProgramResourcesFrameTest, ProgramsOwnMenuListsTheGroupsAfterItsSinglePlaceholder)
{
    Create();
    HMENU bar = GetMenu(frame.handle());
    ASSERT_NE(nullptr, bar);
    const char* popups[] = {"&File", "&Group", "&Network", "&Window", "&Help"};
    ASSERT_EQ(5, GetMenuItemCount(bar));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(popups[i], MenuText(bar, i));

    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    ASSERT_NE(nullptr, groups);
    for (int open = 0; open < 2; ++open) {
        SendMessageA(frame.handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(groups), CVOSFrameWnd::kGroupPopup);
        ASSERT_EQ(1 + 2, GetMenuItemCount(groups)) << "open " << open;
        EXPECT_EQ(40010u, GetMenuItemID(groups, 0));
        EXPECT_NE(0u, GetMenuState(groups, 0, MF_BYPOSITION) & MF_GRAYED);
        EXPECT_EQ("Default", MenuText(groups, 1));
        EXPECT_EQ("Sales", MenuText(groups, 2));
    }
    // The keys work without a language module too.
    EXPECT_NE(nullptr, LoadAcceleratorsA(program.get(), MAKEINTRESOURCEA(104)));
}

// The menu is built first, so that id 50001 maps to the second listed group, "Sales". The command
// then sets the app's group, updates pane 2, and leaves a log line in which the snap-in received
// "Sales".
TEST_F(FrameTest, ChoosingAGroupTellsTheSnapinsAndUpdatesThePane)
{
    samples.Add("A");
    Create();
    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    frame.BuildGroupMenu(groups);
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(50001, 0), 0);
    EXPECT_EQ("Sales", app.CurrentGroup());
    EXPECT_EQ("Group: Sales  ", PaneText(2));
    EXPECT_TRUE(Contains(samples.TakeLog(), "A 11 Sales"));
}

// The names are listed at positions 3 to 6, and the current group "R&D" is checked at position 4.
TEST_F(FrameTest, GroupNamesWithAmpersandsShowAndChooseAsTheyAre)
{
    files.groupManager.groups = {"Default", "R&D", "A&&B", "&"};
    app.SetCurrentGroup("R&D");
    samples.Add("A");
    Create();
    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    frame.BuildGroupMenu(groups);
    // Doubled, each ampersand shows as itself rather than underlining the next letter.
    EXPECT_EQ("R&&D", MenuText(groups, 4));
    EXPECT_EQ("A&&&&B", MenuText(groups, 5));
    EXPECT_EQ("&&", MenuText(groups, 6));
    EXPECT_NE(0u, GetMenuState(groups, 4, MF_BYPOSITION) & MF_CHECKED);
    // Each command must choose the stored name, not the doubled menu text. For example, 50002 must
    // give "A&&B" unchanged. The list ends with "R&D" so that the pane check below can follow.
    const struct {
        UINT id;
        const char* name;
    } choices[] = {{50002, "A&&B"}, {50003, "&"}, {50001, "R&D"}};
    for (const auto& choice : choices) {
        SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(choice.id, 0), 0);
        EXPECT_EQ(choice.name, app.CurrentGroup());
        EXPECT_TRUE(Contains(samples.TakeLog(), std::string("A 11 ") + choice.name)) << choice.name;
    }
    // The pane shows the name as stored, with its single ampersand.
    EXPECT_EQ("Group: R&D  ", PaneText(2));
}

// Values of "MainPos2" / "MainPos" and what the frame looks like afterwards.
struct PlacementCase {
    const char* name;
    bool placement;
    UINT showCommand;
    bool rectangle;
    bool maximised;
};

class FramePlacementTest : public FrameTest, public ::testing::WithParamInterface<PlacementCase> {};

// When both values are written, "MainPos" holds a different rectangle. A normal rectangle equal to
// saved then proves "MainPos2" was used. A saved minimised state comes back as a normal window.
TEST_P(FramePlacementTest, RestoresTheSavedPlacement)
{
    const PlacementCase& c = GetParam();
    const RECT saved{40, 30, 740, 530};
    if (c.placement) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        placement.showCmd = c.showCommand;
        placement.rcNormalPosition = saved;
        ASSERT_TRUE(app.WriteUserValue("MainPos2", &placement, sizeof placement));
    }
    if (c.rectangle) {
        const RECT other{60, 50, 660, 450};
        ASSERT_TRUE(app.WriteUserValue("MainPos", c.placement ? &other : &saved, sizeof saved));
    }
    Create();
    EXPECT_FALSE(IsIconic(frame.handle()));
    EXPECT_EQ(c.maximised, IsZoomed(frame.handle()) != FALSE);
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    ASSERT_TRUE(GetWindowPlacement(frame.handle(), &now));
    // A maximised window's normal rectangle is the system's to keep.
    if (!c.maximised) {
        // The normal rectangle matches saved whenever either value exists; with neither, it must
        // differ.
        EXPECT_EQ(c.placement || c.rectangle, EqualRect(&now.rcNormalPosition, &saved) != FALSE);
    }
    // With "MainPos" alone, the window itself must sit exactly on the saved rectangle.
    if (c.rectangle && !c.placement) {
        RECT window{};
        GetWindowRect(frame.handle(), &window);
        EXPECT_TRUE(EqualRect(&window, &saved));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, FramePlacementTest,
    ::testing::Values(PlacementCase{"MinimisedComesBackNormal", true, SW_SHOWMINIMIZED, false, false},
                      PlacementCase{"Maximised", true, SW_SHOWMAXIMIZED, false, true},
                      PlacementCase{"PlacementWinsOverRectangle", true, SW_SHOWNORMAL, true, false},
                      PlacementCase{"RectangleAlone", false, 0, true, false},
                      PlacementCase{"Neither", false, 0, false, false}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// A value shorter than its record counts as missing: never an empty window.
struct ShortPlacementCase {
    const char* name;
    // A full WINDOWPLACEMENT is 44 bytes, as the close test reads back, so 43 is one byte short.
    DWORD placementBytes; // of "MainPos2"; 0: no value
    // A full RECT is 16 bytes, so 8 holds only its left and top.
    DWORD rectangleBytes; // of "MainPos"; 0: no value
    bool rectangleApplies;
};

class ShortPlacementTest : public FrameTest, public ::testing::WithParamInterface<ShortPlacementCase> {};

// Only the first placementBytes or rectangleBytes of each record are written. The window must
// still be more than 100 pixels each way, and it lies on saved only when a full rectangle was left
// to fall back on.
TEST_P(ShortPlacementTest, ShortValuesAreMissing)
{
    const ShortPlacementCase& c = GetParam();
    const RECT saved{40, 30, 740, 530};
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = saved;
    if (c.placementBytes) {
        ASSERT_TRUE(app.WriteUserValue("MainPos2", &placement, c.placementBytes));
    }
    if (c.rectangleBytes) {
        ASSERT_TRUE(app.WriteUserValue("MainPos", &saved, c.rectangleBytes));
    }
    Create();
    RECT window{};
    ASSERT_TRUE(GetWindowRect(frame.handle(), &window));
    EXPECT_GT(window.right - window.left, 100);
    EXPECT_GT(window.bottom - window.top, 100);
    EXPECT_EQ(c.rectangleApplies, EqualRect(&window, &saved) != FALSE);
}

INSTANTIATE_TEST_SUITE_P(Values, ShortPlacementTest,
                         ::testing::Values(ShortPlacementCase{"ShortPlacementAlone", 20, 0, false},
                                           ShortPlacementCase{"OneBytePlacementAlone", 1, 0, false},
                                           ShortPlacementCase{"ShortRectangleAlone", 0, 8, false},
                                           ShortPlacementCase{"ShortPlacementFallsBackToTheRectangle", 43, 16, true}),
                         [](const ::testing::TestParamInfo<ShortPlacementCase>& info) { return info.param.name; });

// A "MainPos" rectangle that no screen shows, or whose size does not fit a window,
// counts as missing: the console never starts where nobody can see it.
struct LostRectangleCase {
    const char* name;
    RECT saved;
};

// Google Test finds this by argument-dependent lookup and prints just the case name in failure
// messages, instead of the struct's raw bytes.
void PrintTo(const LostRectangleCase& c, std::ostream* out)
{
    *out << c.name;
}

class LostRectangleTest : public FrameTest, public ::testing::WithParamInterface<LostRectangleCase> {};

// The window must touch some monitor, because MONITOR_DEFAULTTONULL gives null when it touches
// none. It must also be more than 100 pixels each way and no more than 100 pixels above or left of
// the origin.
TEST_P(LostRectangleTest, TakesTheDefaultPosition)
{
    const LostRectangleCase& c = GetParam();
    ASSERT_TRUE(app.WriteUserValue("MainPos", &c.saved, sizeof c.saved));
    Create();
    RECT window{};
    ASSERT_TRUE(GetWindowRect(frame.handle(), &window));
    EXPECT_NE(nullptr, MonitorFromRect(&window, MONITOR_DEFAULTTONULL));
    EXPECT_GT(window.right - window.left, 100);
    EXPECT_GT(window.bottom - window.top, 100);
    EXPECT_GE(window.left, -100);
    EXPECT_GE(window.top, -100);
}

// In the two last cases the span is 0xfffffffe, or 4294967294, which does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Values, LostRectangleTest,
                         ::testing::Values(LostRectangleCase{"FarLeftAndUp", {-100000, -100000, -99000, -99000}},
                                           LostRectangleCase{"BeyondTheRightEdge", {30000, 100, 30800, 700}},
                                           LostRectangleCase{"BeyondTheBottomEdge", {100, 30000, 900, 30600}},
                                           LostRectangleCase{"WiderThanAnyWindow", {-0x7fffffff, 0, 0x7fffffff, 600}},
                                           LostRectangleCase{"TallerThanAnyWindow", {0, -0x7fffffff, 800, 0x7fffffff}}),
                         [](const ::testing::TestParamInfo<LostRectangleCase>& info) { return info.param.name; });

// The split is the client width divided by three in integers, so a client 901 pixels wide starts
// it at 300.
TEST_F(FrameTest, SplitterStartsAtAThirdOfTheClientWidth)
{
    Create();
    EXPECT_EQ(frame.clientRect().right / 3, frame.SplitterWindow().position());
}

// A saved 123 is used as the starting split. Moving the split to 150 and closing writes 150 back,
// along with a full "MainPos2" record whose length field is sizeof(WINDOWPLACEMENT), 44.
TEST_F(FrameTest, SplitterStartsAtTheSavedPositionAndCloseSavesPositionAndPlacement)
{
    const DWORD saved = 123;
    ASSERT_TRUE(app.WriteUserValue("SplitPos", &saved, sizeof saved));
    Create();
    EXPECT_EQ(123, frame.SplitterWindow().position());
    frame.SplitterWindow().setPosition(150);
    SendMessageA(frame.handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(frame.isWindow());
    DWORD position = 0;
    ASSERT_TRUE(app.ReadUserValue("SplitPos", &position, sizeof position));
    EXPECT_EQ(150u, position);
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(app.ReadUserValue("MainPos2", &placement, sizeof placement));
    EXPECT_EQ(44u, placement.length);
}

// A stored 1 under "RestoreWindows" shows as a check on the Window popup's Restore Open item.
TEST_F(FrameTest, RestoreOpenWindowsCheckFollowsItsValue)
{
    const DWORD on = 1;
    ASSERT_TRUE(app.WriteUserValue("RestoreWindows", &on, sizeof on));
    Create();
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED),
              GetMenuState(frame.PopupMenu(CVOSFrameWnd::kWindowPopup), ID_WINDOW_RESTORE_OPEN, MF_BYCOMMAND) &
                  MF_CHECKED);
}

// The save question at close: the answer, and what follows.
struct CloseCase {
    // The expectations for one box answer: whether the window goes, and whether the snap-in is
    // told to save.
    const char* name;
    int answer;
    bool closes;
    bool saves;
};

class FrameCloseTest : public FrameTest, public ::testing::WithParamInterface<CloseCase> {};

// A answers 1 to "Answer20", which makes a close ask the save question. The box must carry the
// string-table text, the console title as caption, the frame as owner, and Yes/No/Cancel with a
// question icon. Yes saves and closes, No closes without saving, and Cancel leaves everything as
// it was, including no "MainPos2".
TEST_P(FrameCloseTest, AsksToSaveChangesFirst)
{
    const CloseCase& c = GetParam();
    samples.Add("A");
    samples.Set("A", "Answer20", 1);
    privileges.grants[1] = 2;
    Create();
    HWND wnd = frame.handle();
    app_test::User().answers = {c.answer};
    SendMessageA(wnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(1u, app_test::User().told.size());
    // Checking both the table's string and the literal keeps the table and the expected wording in
    // step.
    EXPECT_EQ(String(60), app_test::User().told[0].text);
    EXPECT_EQ("One or more settings have changed.\nWould you like to save these changes?",
              app_test::User().told[0].text);
    EXPECT_EQ("Console title", app_test::User().told[0].caption);
    EXPECT_EQ(wnd, app_test::User().told[0].owner);
    EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION), app_test::User().told[0].type);
    EXPECT_EQ(!c.closes, frame.isWindow());
    const std::vector<std::string> log = samples.TakeLog();
    EXPECT_EQ(c.saves, Contains(log, "A 12"));
    EXPECT_EQ(c.closes, Contains(log, "A 16"));
    EXPECT_EQ(c.closes, Contains(log, "A 3"));
    WINDOWPLACEMENT placement{};
    EXPECT_EQ(c.closes, app.ReadUserValue("MainPos2", &placement, sizeof placement));
}

INSTANTIATE_TEST_SUITE_P(Answers, FrameCloseTest,
                         ::testing::Values(CloseCase{"Yes", IDYES, true, true}, CloseCase{"No", IDNO, true, false},
                                           CloseCase{"Cancel", IDCANCEL, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// A answering 1 to "Answer16" vetoes the close. B is never asked, no box appears, A never gets "A
// 3", and neither the placement nor the split position is saved.
TEST_F(FrameTest, SnapinVetoKeepsTheConsoleOpenWithoutAWordOrASavedPlacement)
{
    samples.Add("A");
    samples.Add("B");
    samples.Set("A", "Answer16", 1);
    Create();
    SendMessageA(frame.handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(frame.isWindow());
    EXPECT_TRUE(app_test::User().told.empty());
    const std::vector<std::string> log = samples.TakeLog();
    EXPECT_TRUE(Contains(log, "A 16"));
    EXPECT_FALSE(Contains(log, "B 16"));
    EXPECT_FALSE(Contains(log, "A 3"));
    WINDOWPLACEMENT placement{};
    EXPECT_FALSE(app.ReadUserValue("MainPos2", &placement, sizeof placement));
    DWORD position = 0;
    EXPECT_FALSE(app.ReadUserValue("SplitPos", &position, sizeof position));
}

// With nothing changed, the log-off query answers TRUE without a box. With changes, Cancel gives
// FALSE and No gives TRUE. Either way the window stays up until WM_ENDSESSION.
TEST_F(FrameTest, LogOffAnswersFalseOnlyWhenTheUserCancels)
{
    samples.Add("A");
    Create();
    EXPECT_EQ(TRUE, SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0));
    EXPECT_TRUE(app_test::User().told.empty());

    samples.Set("A", "Answer20", 1);
    app_test::User().answers = {IDCANCEL, IDNO};
    EXPECT_EQ(FALSE, SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(TRUE, SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(2u, app_test::User().told.size());
    EXPECT_TRUE(frame.isWindow());
    // The close that follows asks again while the snap-in still reports changes.
    app_test::User().answers = {IDNO};
    SendMessageA(frame.handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(3u, app_test::User().told.size());
    EXPECT_FALSE(frame.isWindow());
}

// The fake asks for the main window to close while it is answering request 20. The query still
// answers TRUE and the window survives that request.
TEST_F(FrameTest, CloseAskedForInsideASnapinRequestWaitsForTheTopLevelLoop)
{
    samples.Add("A");
    samples.Set("A", "CloseOn", 20);
    Create();
    HWND wnd = frame.handle();
    // The snap-in closes the main window while it answers whether it has changes.
    EXPECT_EQ(TRUE, SendMessageA(wnd, WM_QUERYENDSESSION, 0, 0));
    EXPECT_TRUE(IsWindow(wnd));
    std::vector<std::string> log = samples.TakeLog();
    EXPECT_TRUE(Contains(log, "A close main window"));
    EXPECT_FALSE(Contains(log, "A 3"));

    // CloseOn is cleared so that the later close does not trigger the fake's own close again. The
    // idle turn must leave a WM_CLOSE for the frame in the queue, and dispatching it ends the
    // window and sends A its "A 3".
    samples.Set("A", "CloseOn", 0);
    loop.onIdle();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, wnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    DispatchMessageA(&msg);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_TRUE(Contains(samples.TakeLog(), "A 3"));
}

// B has changes, yet during A's help request the log-off question reaches no snap-in, shows no box
// and leaves the window up. The log records the answer A's fake saw as 0.
TEST_F(FrameTest, LogOffDuringASnapinRequestAsksNoSnapinAndWaits)
{
    samples.Add("A");
    samples.Add("B");
    samples.Set("B", "Answer20", 1);
    // Windows asks about the log-off while snap-in A is inside its Help item (its own
    // dialog up, say): A is still in that request and may not be asked another.
    samples.Set("A", "LogOffOn", SNAPIN_INVOKE_HELP_ITEM1);
    Create();
    SnapinPosition position = 0;
    ASSERT_TRUE(snapins.InvokeHelpItem1(snapins.GetFirst(position)));
    const std::vector<std::string> log = samples.TakeLog();
    EXPECT_TRUE(Contains(log, "A log-off answered 0"));
    EXPECT_FALSE(Contains(log, "A 20"));
    EXPECT_FALSE(Contains(log, "B 20"));
    EXPECT_TRUE(app_test::User().told.empty());
    EXPECT_TRUE(frame.isWindow());
    // Once the request is over, the snap-ins are asked as always.
    app_test::User().answers = {IDNO};
    EXPECT_EQ(TRUE, SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(1u, app_test::User().told.size());
    const std::vector<std::string> after = samples.TakeLog();
    EXPECT_TRUE(Contains(after, "A 20"));
    EXPECT_TRUE(Contains(after, "B 20"));
}

// The answer the test child gives to kChildCanPrintMessage, held in a global because a window
// procedure has no captures.
LRESULT g_canPrint = 0;

// Answers only the print query itself and hands everything else to DefMDIChildProcA, as an MDI
// child must.
LRESULT CALLBACK PrintableChildProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kChildCanPrintMessage)
        return g_canPrint;
    return DefMDIChildProcA(wnd, msg, wParam, lParam);
}

// The item is grayed by hand so the first check can see that having no active child leaves it
// untouched. The answers 1, 0 and 7 then show that any nonzero answer enables the item and only
// zero grays it.
TEST_F(FrameTest, PrintFollowsWhatTheActiveChildAnswers)
{
    Create();
    HMENU file = frame.PopupMenu(CVOSFrameWnd::kFilePopup);
    EnableMenuItem(file, ID_FILE_PRINT_WINDOW, MF_BYCOMMAND | MF_GRAYED);
    // No active child: the item keeps its state.
    SendMessageA(frame.handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), CVOSFrameWnd::kFilePopup);
    EXPECT_NE(0u, GetMenuState(file, ID_FILE_PRINT_WINDOW, MF_BYCOMMAND) & MF_GRAYED);

    WNDCLASSA wc{};
    wc.lpfnWndProc = PrintableChildProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VOS frame test child";
    RegisterClassA(&wc);
    MDICREATESTRUCTA create{};
    create.szClass = wc.lpszClassName;
    create.szTitle = "child";
    create.hOwner = wc.hInstance;
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    create.style = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
    HWND child = reinterpret_cast<HWND>(
        SendMessageA(frame.mdiClient(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    ASSERT_NE(nullptr, child);
    ASSERT_EQ(child, frame.activeChild());
    for (LRESULT answer : {1, 0, 7}) {
        g_canPrint = answer;
        SendMessageA(frame.handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), CVOSFrameWnd::kFilePopup);
        EXPECT_EQ(answer == 0, (GetMenuState(file, ID_FILE_PRINT_WINDOW, MF_BYCOMMAND) & MF_GRAYED) != 0) << answer;
    }
    // Close All closes it.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_WINDOW_CLOSE_ALL, 0), 0);
    EXPECT_FALSE(IsWindow(child));
}

// The sequence off, on, off checks that the item is set each time the popup opens, in both
// directions.
TEST_F(FrameTest, SecuritySwitchIsCheckedWhileSecurityIsOff)
{
    Create();
    HMENU file = frame.PopupMenu(CVOSFrameWnd::kFilePopup);
    for (bool on : {false, true, false}) {
        files.securityOn = on;
        SendMessageA(frame.handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), CVOSFrameWnd::kFilePopup);
        EXPECT_EQ(!on, (GetMenuState(file, ID_FILE_DISABLE_SECURITY, MF_BYCOMMAND) & MF_CHECKED) != 0);
    }
}

// Where the status bar is clicked: the centre of a pane, its left border, or left
// of the server pane.
struct ClickCase {
    // The pane clicked, the spot within it, and whether the network settings command or the group
    // menu should follow.
    const char* name;
    int pane;
    int where; // 0 centre, 1 the pane's left edge
    bool networkSettings;
    bool groupMenu;
};

class FrameClickTest : public FrameTest, public ::testing::WithParamInterface<ClickCase> {};

// The window is shown and sized so the panes are laid out, and the pane's rectangle is turned into
// screen coordinates. The notice itself carries no point, so the real cursor is placed on the spot
// clicked.
TEST_P(FrameClickTest, StatusBarClickOpensWhatThePaneStandsFor)
{
    const ClickCase& c = GetParam();
    Create();
    ShowWindow(frame.handle(), SW_SHOWNORMAL);
    SendMessageA(frame.handle(), WM_SIZE, SIZE_RESTORED, 0);
    RECT pane = ui::StatusBarCtrl(frame.StatusBar()).partRect(c.pane);
    MapWindowPoints(frame.StatusBar(), nullptr, reinterpret_cast<POINT*>(&pane), 2);
    const int x = c.where == 0 ? (pane.left + pane.right) / 2 : pane.left;
    ASSERT_TRUE(SetCursorPos(x, (pane.top + pane.bottom) / 2));
    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    // Before the click the popup holds only its three fixed items. Reaching 5 afterwards shows the
    // click built the group list, which means it opened the menu.
    ASSERT_EQ(3, GetMenuItemCount(groups));
    // Ends the group menu's own loop as soon as it runs.
    PostMessageA(frame.handle(), WM_CANCELMODE, 0, 0);
    // The fields are the sender, its control id and the notice code.
    NMHDR click{frame.StatusBar(), CVOSFrameWnd::kStatusBarId, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(0, SendMessageA(frame.handle(), WM_NOTIFY, CVOSFrameWnd::kStatusBarId, reinterpret_cast<LPARAM>(&click)));
    // The server pane's centre must send ID_NETWORK_SETTINGS exactly once. Its left border and the
    // status pane send nothing.
    EXPECT_EQ(c.networkSettings, frame.commands == std::vector<WORD>{ID_NETWORK_SETTINGS});
    EXPECT_EQ(c.groupMenu, GetMenuItemCount(groups) == 5);
    MSG msg;
    // Removes the posted cancel when no menu loop took it, so it cannot reach a later test.
    PeekMessageA(&msg, frame.handle(), WM_CANCELMODE, WM_CANCELMODE, PM_REMOVE);
}

INSTANTIATE_TEST_SUITE_P(Panes, FrameClickTest,
                         ::testing::Values(ClickCase{"Group", 2, 0, false, true},
                                           ClickCase{"Server", 1, 0, true, false},
                                           ClickCase{"ServerBorder", 1, 1, false, false},
                                           ClickCase{"Status", 0, 0, false, false}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

// With passOn set, 0x20, A's first help item, reaches A and logs "A 7". Restore Open starts
// unchecked, so the command turns it on, checks it, and stores 1.
TEST_F(FrameTest, OtherCommandsGoOnToTheFrameCommands)
{
    samples.Add("A");
    samples.SetText("A", "HelpItem1", "A first");
    Create();
    frame.passOn = true;
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(0x20, 0), 0);
    EXPECT_TRUE(Contains(samples.TakeLog(), "A 7"));
    HMENU window = frame.PopupMenu(CVOSFrameWnd::kWindowPopup);
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_WINDOW_RESTORE_OPEN, 0), 0);
    EXPECT_NE(0u, GetMenuState(window, ID_WINDOW_RESTORE_OPEN, MF_BYCOMMAND) & MF_CHECKED);
    DWORD restore = 0;
    ASSERT_TRUE(app.ReadUserValue("RestoreWindows", &restore, sizeof restore));
    EXPECT_EQ(1u, restore);
    // The frame's own commands never reach them.
    frame.commands.clear();
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_WINDOW_CASCADE, 0), 0);
    EXPECT_TRUE(frame.commands.empty());
}

// The first command creates the Computer Manager as an MDI child and activates it. A second
// command must leave it the only child of the MDI client, still the same window, and active.
TEST_F(FrameTest, ComputerManagerCommandOpensItInsideTheFrameOnce)
{
    Create();
    frame.passOn = true;
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_NETWORK_COMPUTER_MANAGER, 0), 0);
    HWND manager = frame.ComputerManager().handle();
    ASSERT_TRUE(IsWindow(manager));
    EXPECT_EQ(frame.mdiClient(), GetParent(manager));
    EXPECT_EQ(manager, frame.activeChild());
    EXPECT_EQ("Computer Manager", ui::Window(manager).text());
    // Asked again, the open one comes forward instead of a second one.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_NETWORK_COMPUTER_MANAGER, 0), 0);
    EXPECT_EQ(manager, frame.ComputerManager().handle());
    EXPECT_EQ(manager, frame.activeChild());
    EXPECT_EQ(manager, GetWindow(frame.mdiClient(), GW_CHILD));
    EXPECT_EQ(nullptr, GetWindow(manager, GW_HWNDNEXT));
}

// Exit must destroy the frame, post WM_QUIT and clear the app's main window.
TEST_F(FrameTest, DestroyEndsTheMessageLoop)
{
    Create();
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_FILE_EXIT, 0), 0);
    EXPECT_FALSE(frame.isWindow());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(nullptr, app.MainWindow());
}

// The watcher's work arriving through the frame.
class FrameWatcherTest : public FrameTest {
protected:
    // The event name joins the process id and a counter, so parallel runs and repeated tests never
    // share an event. The name is registered before the auto-reset, unsignalled event is created
    // under it.
    void SetUp() override
    {
        FrameTest::SetUp();
        name = "VOS frame watcher test " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        SetNetworkStatusEventName(name.c_str());
        statusEvent.reset(CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
        ASSERT_TRUE(statusEvent);
    }
    // Shutdown comes first, so the watcher thread can end. The test then waits up to kBound on its
    // own thread handle before closing the event and running the base teardown.
    void TearDown() override
    {
        app.Shutdown();
        if (watcher) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watcher.get(), kBound));
            watcher.reset();
        }
        statusEvent.reset();
        FrameTest::TearDown();
    }
    // The thread handle is duplicated with just SYNCHRONIZE and query rights, so the test keeps a
    // handle of its own to wait on.
    void StartWatcher()
    {
        files.AddRef(); // the reference the console's shutdown lets go of
        ASSERT_TRUE(app.StartNetworkWatcher());
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), app.NetworkWatcherThread(), GetCurrentProcess(),
                                    watcher.receive(), SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0));
    }
    // One message of the queue, as the top-level loop handles it; false when none
    // came within the bound.
    bool TopLevelLoopOnce()
    {
        // With no handles given, WAIT_OBJECT_0 means input has arrived. Every queued message then
        // goes through the frame's filter, and one idle turn follows.
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kBound, QS_ALLINPUT) != WAIT_OBJECT_0)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!loop.preTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        loop.onIdle();
        return true;
    }
    // Runs at most 200 turns, stopping early once count boxes have been shown. It returns false if
    // a turn times out or too few boxes came.
    bool LoopUntilBoxes(size_t count)
    {
        for (int turn = 0; turn < 200 && app_test::User().told.size() < count; ++turn) {
            if (!TopLevelLoopOnce())
                return false;
        }
        return app_test::User().told.size() >= count;
    }
    size_t FullTests() const
    {
        // Counts the fake's "TestConnection(1)" call records.
        return static_cast<size_t>(std::count(files.calls.begin(), files.calls.end(), "TestConnection(1)"));
    }

    // Shared by all the tests in the process, so each test gets a new event name.
    static int counter;
    std::string name;
    handles::KernelHandle statusEvent;
    handles::KernelHandle watcher;
};

int FrameWatcherTest::counter = 0;

// The network starts marked up and the full test fails. Signalling the event must end in an
// ownerless box with text 101, the network marked down, and the snap-in told the group "Default".
TEST_F(FrameWatcherTest, StatusChangeRunsFromTheTopLevelLoopAndReachesTheSnapins)
{
    samples.Add("A");
    Create();
    files.fullTests = {E_FAIL};
    app.SetNetworkUp(true);
    StartWatcher();
    SetEvent(statusEvent.get());
    ASSERT_TRUE(LoopUntilBoxes(1));
    EXPECT_EQ(String(101), app_test::User().told[0].text);
    EXPECT_EQ(nullptr, app_test::User().told[0].owner);
    EXPECT_FALSE(app.NetworkUp());
    EXPECT_TRUE(Contains(samples.TakeLog(), "A 11 Default"));
}

// The pending event is signalled once the work is posted. Dispatching the message directly, as a
// modal loop would, must run no test and show no box while the work stays pending. The next idle
// turn brings the work back, and it then runs one full test and reports text 102 with the network
// up.
TEST_F(FrameWatcherTest, WorkReachingTheFrameInsideAModalLoopWaitsForTheTopLevelLoop)
{
    Create();
    files.fullTests = {S_OK};
    StartWatcher();
    SetEvent(statusEvent.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(NetworkStatusPendingEvent(), kBound));
    // A modal loop dispatches the posted message without the frame's filter.
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, frame.handle(), kNetworkStatusMessage, kNetworkStatusMessage, PM_REMOVE));
    DispatchMessageA(&msg);
    EXPECT_EQ(0u, FullTests());
    EXPECT_TRUE(app_test::User().told.empty());
    EXPECT_TRUE(IsNetworkStatusWorkPending());
    // Back in the top-level loop, the idle turn brings it back.
    loop.onIdle();
    ASSERT_TRUE(LoopUntilBoxes(1));
    EXPECT_EQ(1u, FullTests());
    EXPECT_EQ(String(102), app_test::User().told[0].text);
    EXPECT_TRUE(app.NetworkUp());
}

// While the box is up, the callback sends WM_CLOSE and notes whether the frame survived it.
TEST_F(FrameWatcherTest, ClosingTheConsoleWhileTheBoxIsUpClosesItOnceTheBoxIsGone)
{
    samples.Add("A");
    Create();
    files.fullTests = {E_FAIL};
    // The user closes the main window while the box is still up. The box has no
    // owner, yet it holds the frame as every modal window does: the close waits.
    const HWND window = frame.handle();
    bool stayedUnderTheBox = false;
    app_test::User().whileUp = [window, &stayedUnderTheBox](const vos_test::ToldBox&) {
        SendMessageA(window, WM_CLOSE, 0, 0);
        stayedUnderTheBox = IsWindow(window) != FALSE;
    };
    StartWatcher();
    SetEvent(statusEvent.get());
    ASSERT_TRUE(LoopUntilBoxes(1));
    EXPECT_TRUE(stayedUnderTheBox);
    // The work the box belonged to ends with its group check; back in the top-level
    // loop, the close that waited goes ahead.
    for (int turn = 0; turn < 20 && frame.isWindow(); ++turn) {
        if (!TopLevelLoopOnce())
            break;
    }
    EXPECT_FALSE(frame.isWindow());
    const std::vector<std::string> log = samples.TakeLog();
    EXPECT_TRUE(Contains(log, "A 11 Default"));
    EXPECT_TRUE(Contains(log, "A 3"));

    // Shutdown must release exactly the reference StartWatcher added. The thread must already have
    // ended when Shutdown returns, since the wait here does not wait at all, and no work may be
    // left pending.
    const ULONG refs = files.refs;
    app.Shutdown();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watcher.get(), 0));
    EXPECT_EQ(refs - 1, files.refs);
    EXPECT_FALSE(IsNetworkStatusWorkPending());
}

} // namespace
