// The window's shell and its computer view over the real store.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <algorithm>
#include <cstring>

#include "console/computers/BuiltInSchemaItems.h"
#include "handles/GdiHandles.h"
#include "tests/console/computers/ForwardingComputerList.h"
#include "tests/support/PrintedClient.h"
#include "ui/ToolBarCtrl.h"

namespace computers_test {
namespace {

constexpr long kServer = kServerApplicationId;

// Asks the rebar for only the style of band `index` (RBBIM_STYLE) and reports whether RBBS_HIDDEN
// is set, so other band fields are neither read nor needed.
bool BandHidden(const ui::ReBarCtrl& rebar, int index)
{
    REBARBANDINFOA band{};
    band.fMask = RBBIM_STYLE;
    rebar.bandInfo(static_cast<UINT>(index), band);
    return (band.fStyle & RBBS_HIDDEN) != 0;
}

// How wide the drawing in a row of the view is, from its first to its last pixel
// that is not the window colour, above the rule along the row's bottom.
int DrawnWidth(const ui::ListViewCtrl& view, int row, int ruleHeight)
{
    RECT bounds{};
    // LVM_GETITEMRECT takes the part to measure in `left` on input; LVIR_BOUNDS asks for the whole
    // row, icon and all sub-items included.
    bounds.left = LVIR_BOUNDS;
    view.send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    const ui_test::PrintedClient printed = ui_test::printClient(view.handle());
    const DWORD background = ui_test::pixelOf(GetSysColor(COLOR_WINDOW));
    // Starting `first` at the image width and `last` at -1 means a row with no drawn pixel returns
    // -1 - width + 1, e.g. -199 for a 200-pixel-wide client, which is never a plausible text
    // width.
    int first = printed.width;
    int last = -1;
    // Rows are clipped to the printed image and stop `ruleHeight` pixels above the row's bottom
    // edge, so the rule drawn under a heading row is not counted as text.
    for (int y = std::max(0L, bounds.top); y < std::min<long>(printed.height, bounds.bottom - ruleHeight); ++y) {
        for (int x = std::max(0L, bounds.left); x < std::min<long>(printed.width, bounds.right); ++x) {
            if (printed.at(x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    // Width is inclusive of both end pixels: drawing from x = 10 to x = 49 gives 49 - 10 + 1 = 40.
    return last - first + 1;
}

// Measures `text` in a bold copy of the stock ANSI_VAR_FONT, selected into a memory DC compatible
// with the screen, so the result can be compared with what a heading row draws.
int BoldTextWidth(const char* text)
{
    LOGFONTA face{};
    GetObjectA(GetStockObject(ANSI_VAR_FONT), sizeof(face), &face);
    face.lfWeight = FW_BOLD;
    const handles::Font bold(CreateFontIndirectA(&face));
    const handles::MemoryDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), bold.get());
    SIZE size{};
    // GetTextExtentPoint32A does no prefix processing, so an "&" is measured as a visible
    // character rather than as an underline marker.
    GetTextExtentPoint32A(dc.get(), text, static_cast<int>(strlen(text)), &size);
    // The DC's original object is put back before `dc` and `bold` go out of scope, so the bold
    // font is no longer selected when its handle object is destroyed.
    SelectObject(dc.get(), old);
    return static_cast<int>(size.cx);
}

// Collects one column's texts from row 0 down, in the order the list currently displays them, so a
// sorted view yields its sorted order.
std::vector<std::string> Column(const ui::ListViewCtrl& view, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < view.itemCount(); ++row)
        texts.push_back(view.itemText(row, column));
    return texts;
}

// Opening with one stored computer must bind the list, pick tab 0 and the computer view, and show
// only the first of three bands.
TEST_F(ComputerMgrTest, OpensOnTheComputerViewWithItsBandAndFirstTab)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = Open();
    EXPECT_TRUE(wnd.Binding().IsBound());
    EXPECT_EQ(0, wnd.Tabs().currentSelection());
    EXPECT_EQ(CComputerMgrWnd::kComputersView, wnd.Views().Visible());
    ASSERT_EQ(3u, wnd.Bands().ReBar().bandCount());
    EXPECT_FALSE(BandHidden(wnd.Bands().ReBar(), 0));
    EXPECT_TRUE(BandHidden(wnd.Bands().ReBar(), 1));
    EXPECT_TRUE(BandHidden(wnd.Bands().ReBar(), 2));
    EXPECT_EQ(1, wnd.Views().Computers().List().itemCount());
    // The whole vector is compared, so the window must query exactly these three privileges in
    // this order while opening; an extra or reordered check fails.
    EXPECT_EQ((std::vector<std::string>{"10/12/4/0", "10/13/4/0", "10/14/4/0"}), privileges.checks);
    // With the list bound, no status line window is created at all (its handle stays null), unlike
    // the unbound case further down.
    EXPECT_EQ(nullptr, wnd.StatusLine().handle());
    // Only Refresh is enabled until a row is selected.
    const ui::ToolBarCtrl toolbar(wnd.Bands().Toolbar(0));
    EXPECT_TRUE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdRefresh));
    EXPECT_FALSE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdDeleteComputer));
    // commandToIndex returns -1 for a button that is not on the toolbar: Assign Operation is
    // absent from band zero here, unlike the snap-in test at the end.
    EXPECT_EQ(-1, toolbar.commandToIndex(CComputerMgrWnd::kCmdAssignOperation));
}

// A second Show must reuse the open window: the same handle comes back, it becomes the active MDI
// child and it is maximised.
TEST_F(ComputerMgrTest, SecondShowBringsTheSameWindowForward)
{
    CComputerMgrWnd& wnd = Open();
    HWND first = wnd.handle();
    EXPECT_EQ(first, wnd.Show(frame.mdiClient()));
    EXPECT_EQ(first, frame.activeChild());
    EXPECT_NE(FALSE, IsZoomed(first));
}

// Binding twice must not store the built-in items again; both bindings must report the same items
// with the same store ids and names, in the same order.
TEST_F(ComputerMgrTest, BindingAgainKeepsOneStoredItemPerBuiltInRecord)
{
    CComputerMgrWnd& wnd = Open();
    const std::vector<SchemaItem> first = wnd.Binding().SchemaItems();
    ASSERT_EQ(S_OK, wnd.BindComputerList());
    const std::vector<SchemaItem> second = wnd.Binding().SchemaItems();
    ASSERT_EQ(first.size(), second.size());
    // The fifteen built-in items and the store's own "Last Checkin".
    EXPECT_EQ(16u, second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].schema_id, second[i].schema_id);
        EXPECT_STREQ(first[i].name, second[i].name);
    }
    // A nonzero id proves the store assigned its own id to a built-in operation item, since the
    // built-in records carry 0.
    EXPECT_NE(0, SchemaIdOf("Restart Computer"));
}

TEST_F(ComputerMgrTest, BindingStoresEveryBuiltInRecordWhole)
{
    CComputerMgrWnd& wnd = Open();
    const SchemaItem* builtIn = BuiltInSchemaItems();
    for (int i = 0; i < kBuiltInSchemaItemCount; ++i) {
        SCOPED_TRACE(builtIn[i].name);
        const SchemaItem* stored = nullptr;
        for (const SchemaItem& item : wnd.Binding().SchemaItems()) {
            // The inner loop does not stop at a match, so if the store held duplicates the last
            // matching item is the one checked.
            if (item.type == builtIn[i].type && item.app_id == builtIn[i].app_id && item.id == builtIn[i].id)
                stored = &item;
        }
        ASSERT_NE(nullptr, stored);
        EXPECT_NE(0, stored->schema_id);
        // Zeroing the copy's store id lets a single memcmp over the whole record prove that every
        // other byte, names, description and reserved bytes included, was stored exactly as built
        // in.
        SchemaItem withoutId = *stored;
        withoutId.schema_id = 0;
        EXPECT_EQ(0, std::memcmp(&withoutId, &builtIn[i], sizeof(SchemaItem)));
    }
}

// The store answers a value it does not hold with an empty text (S_FALSE), so "N/A"
// stands only for a value that could not be read at all.
TEST_F(ComputerMgrTest, ComputerViewShowsValuesAndEmptyCells)
{
    // WKS-1 gets one value with text and one stored as empty text, WKS-2 gets none, so each row
    // mixes read, empty and absent values.
    SetValue("WKS-1", kServer, 5, "Windows 11");
    SetValue("WKS-1", kServer, 4, "");
    ASSERT_EQ(S_OK, list->AddComputer("WKS-2"));
    CComputerMgrWnd& wnd = Open();

    // The expected headings are "Computer" followed by the name of each SysInfo item in the
    // binding's order; operation items get no column.
    std::vector<std::string> headings{"Computer"};
    for (const SchemaItem& item : wnd.Binding().SchemaItems()) {
        if (item.type == SchemaItemSysInfo)
            headings.emplace_back(item.name);
    }
    EXPECT_EQ(9u, headings.size());
    EXPECT_EQ(headings, Headings(wnd.Views().Computers().List()));

    // Maps a heading text to its column index, or -1 when the heading is not there.
    const auto column = [&](const char* heading) {
        for (size_t i = 0; i < headings.size(); ++i) {
            if (headings[i] == heading)
                return static_cast<int>(i);
        }
        return -1;
    };
    const auto rows = Rows(wnd.Views().Computers().List());
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("WKS-1", rows[0][0]);
    EXPECT_EQ("Windows 11", rows[0][static_cast<size_t>(column("Operating System"))]);
    // A value stored as empty text and one never stored both show an empty cell, not "N/A".
    EXPECT_EQ("", rows[0][static_cast<size_t>(column("IP Address"))]);
    EXPECT_EQ("", rows[0][static_cast<size_t>(column("MAC Address"))]);
    EXPECT_EQ("", rows[1][static_cast<size_t>(column("Operating System"))]);
}

TEST_F(ComputerMgrTest, ValueWithoutNulIsReadOnlyAsFarAsItsSize)
{
    // The array has no terminating NUL, so reading beyond the stated size of 3 would run past the
    // array; the expected "ABC" proves the stored size bounds the text.
    const char value[4] = {'A', 'B', 'C', 'D'};
    ASSERT_EQ(S_OK, list->SetSysInfo("WKS-1", kServer, 10, reinterpret_cast<const BYTE*>(value), 3));
    CComputerMgrWnd& wnd = Open();
    const auto headings = Headings(wnd.Views().Computers().List());
    const auto at = std::find(headings.begin(), headings.end(), "Computer Make") - headings.begin();
    EXPECT_EQ("ABC", wnd.Views().Computers().List().itemText(0, static_cast<int>(at)));
}

// A computer list that cannot read the values of one computer.
class OneComputerUnreadable : public ForwardingComputerList {
public:
    using ForwardingComputerList::ForwardingComputerList;
    // Fails every value read for WKS-2 only (exact, case-sensitive name match) and passes all
    // other calls through to the wrapped list unchanged.
    HRESULT GetSysInfo(const char* name, long appId, long id, BYTE** data, long* size) override
    {
        if (std::string(name) == "WKS-2")
            return E_FAIL;
        return m_inner.GetSysInfo(name, appId, id, data, size);
    }
};

// A value that cannot be read shows "N/A", in both modes; a value that is not stored
// shows an empty cell. The plain view reads row by row, so the computer before the
// failure shows its values as read. The snap-in mode reads cells as the list asks for
// them and stops at the first failure until Refresh (a locked store would otherwise
// cost a busy timeout per cell), so there the other computer's cells show either
// what was read or "N/A", never anything else.
class UnreadableValueTable : public ComputerMgrTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnreadableValueTable, UnreadableValueShowsNA)
{
    // Runs once with the plain view and once in snap-in mode, as the suite instantiation below
    // supplies.
    site.snapinMode = GetParam();
    SetValue("WKS-1", kServer, 5, "Windows 11");
    SetValue("WKS-2", kServer, 5, "Windows 10");
    // The wrapper is handed out through the console's file objects, so the window reads every
    // value through it instead of the fixture's own list.
    OneComputerUnreadable unreadable(*list);
    FilesHandingOut handing(unreadable);
    console.files = &handing;
    CComputerMgrWnd& wnd = Open();
    const auto headings = Headings(wnd.Views().Computers().List());
    ASSERT_EQ(9u, headings.size());
    const size_t os = static_cast<size_t>(std::find(headings.begin(), headings.end(), "Operating System") -
                                          headings.begin());
    // Twice: a cell the snap-in mode could not read stays "N/A" when asked again.
    for (int pass = 0; pass < 2; ++pass) {
        const auto rows = Rows(wnd.Views().Computers().List());
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ("WKS-1", rows[0][0]);
        EXPECT_EQ("WKS-2", rows[1][0]);
        for (size_t column = 1; column < headings.size(); ++column) {
            // For WKS-1 only the Operating System column holds text; every other value column was
            // never stored and must be empty.
            const std::string asRead = column == os ? "Windows 11" : "";
            // In snap-in mode a WKS-1 cell asked for after the first WKS-2 failure may show "N/A";
            // that cell is skipped, while any other text is still checked.
            if (site.snapinMode && rows[0][column] == "N/A")
                continue;
            EXPECT_EQ(asRead, rows[0][column]) << headings[column];
        }
        // Every value column of WKS-2 must show "N/A", in both modes and on both passes.
        for (size_t column = 1; column < headings.size(); ++column)
            EXPECT_EQ("N/A", rows[1][column]) << headings[column];
    }
    // Gone before the list it was given.
    SendMessageA(frame.mdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(wnd.handle()), 0);
}

// Instantiates the table test twice, with snap-in mode off and on.
INSTANTIATE_TEST_SUITE_P(Modes, UnreadableValueTable, ::testing::Values(false, true));

TEST_F(ComputerMgrTest, SortingByColumnsAndDirections)
{
    SetValue("b-wks", kServer, 5, "Linux");
    SetValue("A-wks", kServer, 5, "windows");
    SetValue("c-wks", kServer, 5, "Windows");
    CComputerMgrWnd& wnd = Open();
    const auto headings = Headings(wnd.Views().Computers().List());
    const int os = static_cast<int>(std::find(headings.begin(), headings.end(), "Operating System") - headings.begin());

    struct Step {
        // Values of 0 or more are the column whose heading is clicked; -2 neither clicks nor
        // refreshes and only checks the state as opened.
        int click; // -1: a refresh
        int column;
        bool descending;
        std::vector<std::string> names;
    };
    // The steps show the rule: clicking the current sort column flips its direction, clicking
    // another column starts it ascending, and names compare without case, so "A-wks" sorts before
    // "b-wks".
    const Step steps[] = {
        {-2, 0, false, {"A-wks", "b-wks", "c-wks"}}, // as opened
        {0, 0, true, {"c-wks", "b-wks", "A-wks"}},
        {0, 0, false, {"A-wks", "b-wks", "c-wks"}},
        {os, os, false, {"b-wks", "A-wks", "c-wks"}}, // "windows" and "Windows" compare equal
        {os, os, true, {"A-wks", "c-wks", "b-wks"}},
        {-1, os, true, {"A-wks", "c-wks", "b-wks"}}, // the sort survives a refresh
    };
    for (const Step& step : steps) {
        if (step.click >= 0) {
            // Builds the LVN_COLUMNCLICK notification the list would send and delivers it through
            // the window's WM_NOTIFY handler, as a real header click would.
            NMLISTVIEW click{};
            click.hdr.hwndFrom = wnd.Views().Computers().List();
            click.hdr.idFrom = CComputerMgrWnd::kComputersListId;
            click.hdr.code = LVN_COLUMNCLICK;
            click.iItem = -1;
            click.iSubItem = step.click;
            wnd.send(WM_NOTIFY, CComputerMgrWnd::kComputersListId, reinterpret_cast<LPARAM>(&click));
        } else if (step.click == -1) {
            wnd.Views().Computers().Refresh();
        }
        EXPECT_EQ(step.column, wnd.Views().Computers().SortColumn());
        EXPECT_EQ(step.descending, wnd.Views().Computers().SortDescending());
        std::vector<std::string> names = Column(wnd.Views().Computers().List(), 0);
        // Sorted by Operating System, "Linux" precedes both Windows rows, so only b-wks has a
        // fixed position: first ascending, last descending.
        if (step.column == os && !step.descending) {
            // Equal texts keep no defined order between them.
            EXPECT_EQ("b-wks", names[0]);
        } else if (step.column == os) {
            EXPECT_EQ("b-wks", names[2]);
        } else {
            EXPECT_EQ(step.names, names);
        }
    }
}

TEST_F(ComputerMgrTest, DeleteAsksWithTheNamesThenDeletesOnYesOnly)
{
    for (const char* name : {"WKS-1", "WKS-2", "WKS-3"})
        ASSERT_EQ(S_OK, list->AddComputer(name));
    CComputerMgrWnd& wnd = Open();
    // Selects the first and third rows; the confirmation names them in row order, joined by ", ".
    Select(wnd.Views().Computers().List(), {0, 2});

    // The answer queued for the next message box; answering No must leave all three rows in place.
    site.user.answer = IDNO;
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdDeleteComputer, wnd.Bands().Toolbar(0));
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ("This will remove the following computer(s) from the Computer Manager, including any Pending "
              "Operations and Disabled Security Schedules:\n\nWKS-1, WKS-3\n\nAre you sure you want to continue?",
              site.user.told[0].text);
    EXPECT_EQ("Computer Manager", site.user.told[0].caption);
    // The question uses Yes/No buttons with the question icon.
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), site.user.told[0].type);
    EXPECT_EQ(3, wnd.Views().Computers().List().itemCount());

    site.user.answer = IDYES;
    // The same command answered Yes removes both selected computers from the view and from the
    // store.
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdDeleteComputer, wnd.Bands().Toolbar(0));
    EXPECT_EQ((std::vector<std::string>{"WKS-2"}), Column(wnd.Views().Computers().List(), 0));
    // Enumerates the store directly: the first computer is WKS-2 and asking for the next one
    // fails, so exactly one computer remains.
    long handle = 0;
    ASSERT_EQ(S_OK, list->BeginComputers(&handle));
    char name[260] = "";
    EXPECT_EQ(S_OK, list->FirstComputer(handle, name, sizeof(name)));
    EXPECT_STREQ("WKS-2", name);
    EXPECT_FALSE(SUCCEEDED(list->NextComputer(handle, name, sizeof(name))));
    list->EndComputers(handle);
}

TEST_F(ComputerMgrTest, DeleteWithNothingSelectedAsksAndDeletesNothing)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = Open();
    // Runs deletion straight on the list with no row selected; it still asks, but the list of
    // names is empty.
    wnd.Deletion().Run(wnd.Views().Computers().List());
    ASSERT_EQ(1u, site.user.told.size());
    // With no names, the colon's two line breaks run straight into the two before "Are you sure".
    EXPECT_NE(std::string::npos, site.user.told[0].text.find(":\n\n\n\nAre you sure"));
    EXPECT_EQ(1, wnd.Views().Computers().List().itemCount());
}

// One privilege number to refuse and which of the three command groups should stay enabled
// afterwards.
struct PrivilegeCase {
    LONG refused;
    bool deleteEnabled;
    bool operationsEnabled;
    bool schedulesEnabled;
};

class PrivilegeTable : public ComputerMgrTest, public ::testing::WithParamInterface<PrivilegeCase> {};

TEST_P(PrivilegeTable, RefusedPrivilegeDisablesItsCommands)
{
    const PrivilegeCase& c = GetParam();
    // Only the privilege named by the case is refused; all others stay as the fixture grants them.
    privileges.granted[c.refused] = false;
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    EXPECT_EQ(c.deleteEnabled,
              ui::ToolBarCtrl(wnd.Bands().Toolbar(0)).isButtonEnabled(CComputerMgrWnd::kCmdDeleteComputer));
    EXPECT_EQ(c.operationsEnabled, IsWindowEnabled(wnd.Views().Operations().List()) != FALSE);
    EXPECT_EQ(c.schedulesEnabled, IsWindowEnabled(wnd.Views().Schedules().List()) != FALSE);

    // The computers context menu is built separately from the toolbar, and its delete item must be
    // grayed exactly when the toolbar button is disabled.
    handles::Menu menu(wnd.Menus().BuildComputersMenu());
    const UINT state = GetMenuState(menu.get(), CComputerMgrWnd::kMenuDeleteComputers, MF_BYCOMMAND);
    EXPECT_EQ(!c.deleteEnabled, (state & MF_GRAYED) != 0);
    // The menu is released before deletion runs, so it is not held while the message box is shown.
    menu.reset();

    // Even when asked directly, a refused delete asks nothing and deletes nothing.
    wnd.Deletion().Run(wnd.Views().Computers().List());
    // Deletion asks one question when the privilege allows it and none at all when refused, even
    // though a row is selected.
    EXPECT_EQ(c.deleteEnabled ? 1u : 0u, site.user.told.size());
}

// Each case refuses one of three privilege numbers and expects exactly one of delete, operations
// or schedules to be disabled.
INSTANTIATE_TEST_SUITE_P(Privileges, PrivilegeTable,
                         ::testing::Values(PrivilegeCase{12, false, true, true}, PrivilegeCase{13, true, false, true},
                                           PrivilegeCase{14, true, true, false}));

TEST_F(ComputerMgrTest, StorageSettingsChangeInAnyCaseReloadsAllViews)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = Open();
    // Both other views are shown so that a reload can be seen in all three; with one computer each
    // of them lists two rows.
    wnd.ShowView(CComputerMgrWnd::kOperationsView, true);
    wnd.ShowView(CComputerMgrWnd::kSchedulesView, true);
    ASSERT_EQ(1, wnd.Views().Computers().List().itemCount());
    ASSERT_EQ(2, wnd.Views().Operations().List().itemCount());
    ASSERT_EQ(2, wnd.Views().Schedules().List().itemCount());
    ASSERT_EQ(S_OK, list->AddComputer("WKS-2"));

    // Neither an unrelated setting name nor a null name reloads anything: the second computer
    // added above stays unseen.
    wnd.send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("OtherSettings"));
    wnd.send(WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(1, wnd.Views().Computers().List().itemCount());

    // The all-lowercase name reloads every view, and the mixed-case name used further down does
    // too, so the name is matched without case.
    wnd.send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("krcstoragesettings"));
    EXPECT_EQ(2, wnd.Views().Computers().List().itemCount());
    EXPECT_EQ(4, wnd.Views().Operations().List().itemCount());
    EXPECT_EQ(4, wnd.Views().Schedules().List().itemCount());
}

TEST_F(ComputerMgrTest, WithoutAComputerListTheWindowOpensEmptyAndSaysWhy)
{
    // With no file objects the window cannot get a computer list, so it opens unbound and shows
    // the reason in its status line.
    console.files = nullptr;
    CComputerMgrWnd& wnd = Open();
    EXPECT_FALSE(wnd.Binding().IsBound());
    ASSERT_NE(nullptr, wnd.StatusLine().handle());
    EXPECT_NE(FALSE, IsWindowVisible(wnd.StatusLine().handle()));
    char text[200] = "";
    GetWindowTextA(wnd.StatusLine().handle(), text, sizeof(text));
    EXPECT_STREQ("The computer list could not be opened (error 0x80004003). Check the storage location, then refresh.",
                 text);
    EXPECT_EQ(0, wnd.Views().Computers().List().itemCount());
    // Shows each view in turn, ending on the computer view, so that every view's loading is tried
    // without a list.
    for (int view : {1, 2, 0})
        wnd.ShowView(view, true);
    // Each toolbar command runs with no list bound; none may add rows, as the Operations count of
    // 0 afterwards checks.
    for (WORD command : {CComputerMgrWnd::kCmdRefresh, CComputerMgrWnd::kCmdDeleteComputer,
                         CComputerMgrWnd::kCmdDeleteOperation, CComputerMgrWnd::kCmdDeleteSchedule,
                         CComputerMgrWnd::kCmdCreateSchedule, CComputerMgrWnd::kCmdModifySchedule})
        wnd.RunToolbarCommand(command);
    EXPECT_EQ(0, wnd.Views().Operations().List().itemCount());

    // The storage comes back: the next reload finds it and the note goes.
    console.files = files;
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    wnd.send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("KRCStorageSettings"));
    EXPECT_TRUE(wnd.Binding().IsBound());
    EXPECT_EQ(FALSE, IsWindowVisible(wnd.StatusLine().handle()));
    EXPECT_EQ(1, wnd.Views().Computers().List().itemCount());
}

TEST_F(ComputerMgrTest, EveryRefreshAsksAgainForAComputerListThatWasAway)
{
    console.files = nullptr;
    CComputerMgrWnd& wnd = Open();
    ASSERT_FALSE(wnd.Binding().IsBound());
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));

    // The storage is back without a change of its settings: the note says to refresh.
    console.files = files;
    // Sends the Refresh button's click as the computer band's toolbar would; each refresh tries to
    // bind again even though no setting changed.
    wnd.send(WM_COMMAND, MAKEWPARAM(CComputerMgrWnd::kCmdRefresh, BN_CLICKED),
             reinterpret_cast<LPARAM>(wnd.Bands().Toolbar(CComputerMgrWnd::kComputersView)));
    EXPECT_TRUE(wnd.Binding().IsBound());
    EXPECT_EQ(FALSE, IsWindowVisible(wnd.StatusLine().handle()));
    EXPECT_EQ(1, wnd.Views().Computers().List().itemCount());
    EXPECT_NE(0, SchemaIdOf("Restart Computer"));

    // The Refresh of each context menu as well.
    const auto lose = [&] {
        console.files = nullptr;
        wnd.BindComputerList();
        ASSERT_FALSE(wnd.Binding().IsBound());
        console.files = files;
    };
    lose();
    // The queued answer makes the popup menu opened by the right-click return the Refresh command.
    site.popupAnswers = {CComputerMgrWnd::kMenuRefreshComputers};
    // NMHDR's fields in order: sending window, control id and the NM_RCLICK code.
    NMHDR click{wnd.Views().Computers().List().handle(), CComputerMgrWnd::kComputersListId,
                static_cast<UINT>(NM_RCLICK)};
    wnd.send(WM_NOTIFY, CComputerMgrWnd::kComputersListId, reinterpret_cast<LPARAM>(&click));
    EXPECT_TRUE(wnd.Binding().IsBound());

    wnd.ShowView(CComputerMgrWnd::kOperationsView, true);
    lose();
    wnd.Menus().RunOperationsMenuCommand(wnd.Views().Operations().List(), CComputerMgrWnd::kMenuRefreshOperations);
    EXPECT_TRUE(wnd.Binding().IsBound());
    EXPECT_EQ(2, wnd.Views().Operations().List().itemCount());

    wnd.ShowView(CComputerMgrWnd::kSchedulesView, true);
    lose();
    // This schedules menu command must rebind the list and reload two schedule rows, as the
    // assertions below show.
    wnd.Menus().RunSchedulesMenuCommand(4);
    EXPECT_TRUE(wnd.Binding().IsBound());
    EXPECT_EQ(2, wnd.Views().Schedules().List().itemCount());
}

TEST_F(ComputerMgrTest, RefreshButtonRefreshesTheViewOfItsBand)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = Open();
    wnd.ShowView(CComputerMgrWnd::kOperationsView, true);
    ASSERT_EQ(2, wnd.Views().Operations().List().itemCount());
    ASSERT_EQ(S_OK, list->AddComputer("WKS-2"));

    // The button's lParam names the operations band's toolbar, so only the operations view
    // reloads: it grows to four rows while the computer view stays at one.
    wnd.send(WM_COMMAND, MAKEWPARAM(CComputerMgrWnd::kCmdRefresh, BN_CLICKED),
             reinterpret_cast<LPARAM>(wnd.Bands().Toolbar(CComputerMgrWnd::kOperationsView)));
    EXPECT_EQ(4, wnd.Views().Operations().List().itemCount());
    EXPECT_EQ(1, wnd.Views().Computers().List().itemCount());
}

TEST_F(ComputerMgrTest, EveryViewDeletesItsRowsWithoutANotificationPerRow)
{
    CComputerMgrWnd& wnd = Open();
    for (const ui::ListViewCtrl* view :
         {&wnd.Views().Computers().List(), &wnd.Views().Operations().List(), &wnd.Views().Schedules().List()}) {
        NMLISTVIEW note{};
        note.hdr.hwndFrom = view->handle();
        note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(view->handle()));
        note.hdr.code = LVN_DELETEALLITEMS;
        note.iItem = -1;
        // Returning TRUE to LVN_DELETEALLITEMS tells the list view not to send a LVN_DELETEITEM
        // notification for every row; each of the three lists must get TRUE.
        EXPECT_EQ(TRUE, wnd.send(WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note)))
            << "list " << note.hdr.idFrom;
    }
}

TEST_F(ComputerMgrTest, HeadingRowsDrawAnAmpersandOfTheComputerName)
{
    ASSERT_EQ(S_OK, list->AddComputer("W&W"));
    CComputerMgrWnd& wnd = Open();
    const int whole = BoldTextWidth("W&W");
    // Guards that in the bold font "&" adds visible width, so drawing it as a prefix underline
    // instead of a character would show up in the measurement.
    ASSERT_GT(whole, BoldTextWidth("WW") + 2);
    for (int view : {CComputerMgrWnd::kOperationsView, CComputerMgrWnd::kSchedulesView}) {
        wnd.ShowView(view, true);
        const ui::ListViewCtrl& grouped = view == CComputerMgrWnd::kOperationsView ? wnd.Views().Operations().List()
                                                                                   : wnd.Views().Schedules().List();
        ASSERT_EQ("W&W", grouped.itemText(0, 0));
        // Measures row 0, the computer's heading row, leaving out a 2-pixel rule at its bottom;
        // the drawn width must lie within one pixel below to three above the full "W&W" width.
        const int drawn = DrawnWidth(grouped, 0, 2);
        EXPECT_GE(drawn, whole - 1) << "view " << view;
        EXPECT_LE(drawn, whole + 3) << "view " << view;
    }
}

TEST_F(ComputerMgrTest, SnapinModeAsksForCellsAndOffersAssignOnBandZero)
{
    // In snap-in mode band zero's toolbar offers Assign Operation and the computer view fetches
    // cell texts only when the list asks for them.
    site.snapinMode = true;
    SetValue("WKS-1", kServer, 5, "Windows 11");
    CComputerMgrWnd& wnd = Open();
    const ui::ToolBarCtrl toolbar(wnd.Bands().Toolbar(0));
    EXPECT_EQ(0, toolbar.commandToIndex(CComputerMgrWnd::kCmdAssignOperation));
    // Band zero's toolbar carries the operations toolbar id in this mode.
    EXPECT_EQ(CComputerMgrWnd::kOperationsToolbarId, static_cast<UINT>(toolbar.id()));
    // Assign Operation stays disabled until a computer row is selected.
    EXPECT_FALSE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdAssignOperation));
    Select(wnd.Views().Computers().List(), {0});
    EXPECT_TRUE(toolbar.isButtonEnabled(CComputerMgrWnd::kCmdAssignOperation));

    const auto headings = Headings(wnd.Views().Computers().List());
    ASSERT_FALSE(headings.empty());
    // The name column is headed "Computer Name" here, not "Computer" as in the plain view.
    EXPECT_EQ("Computer Name", headings[0]);
    const int os = static_cast<int>(std::find(headings.begin(), headings.end(), "Operating System") - headings.begin());
    const int mac = static_cast<int>(std::find(headings.begin(), headings.end(), "MAC Address") - headings.begin());
    EXPECT_EQ("Windows 11", wnd.Views().Computers().List().itemText(0, os));
    EXPECT_EQ("", wnd.Views().Computers().List().itemText(0, mac));
}

} // namespace
} // namespace computers_test
