// The Computer Manager's lists at the size users have: thousands of computers sorted
// by every column in both directions, the buttons that follow a selection of
// thousands of rows, a delete question that fits the screen, and a column that one
// long value does not stretch across it.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "console/computers/BuiltInSchemaItems.h"
#include "handles/GdiHandles.h"
#include "tests/support/LoadComputers.h"
#include "ui/ToolBarCtrl.h"

namespace computers_test {
namespace {

constexpr char kDatabaseName[] = "complist.db";

// The columns of the plain view after "Computer", by heading: the store's own item
// and the built-in ones.
struct ValueColumn {
    const char* heading;
    long appId;
    long id;
};
constexpr ValueColumn kValueColumns[] = {
    {"Last Checkin", 4, 9}, {"Current User", 4, 6}, {"VTRN Version", 11, 2},  {"Operating System", 4, 5},
    {"IP Address", 4, 4},   {"MAC Address", 4, 8},  {"Computer Make", 4, 10}, {"Computer Model", 4, 11},
};

// Names that are no host names and look like paths and devices, among ordinary ones.
constexpr const char* kHostileNames[] = {"C:\\Windows", "..\\..\\x", "NUL", "a&b", " lead", "~tilde", "ZZ-last"};

// A value of one computer in one column: a few spellings that differ only in letter
// case, numbers that do not sort as numbers, empty texts, many equal texts.
std::string ValueOf(size_t computer, size_t column)
{
    static constexpr const char* kStems[] = {"Windows 10", "windows 10", "Linux", "", "10.0.0.", "WINDOWS 11", "beta"};
    const size_t mixed = (computer * 2654435761u + column * 40503u) % 9973u;
    std::string text = kStems[mixed % std::size(kStems)];
    if (mixed % 3 != 0)
        text += std::to_string(mixed % 257);
    return text;
}

class ListsAtScaleTest : public ComputerMgrTest {
protected:
    // Puts `count` computers straight into the store's database, in an order that is
    // no sort order, each with a value in every column; answers the rows the view
    // must show, by computer name, in column order.
    std::map<std::string, std::vector<std::string>> LoadMany(size_t count, bool values = true)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < count; ++i) {
            const size_t scrambled = (i * 7919u) % count;
            char name[32];
            std::snprintf(name, sizeof(name), scrambled % 2 ? "PC-%05lu" : "pc-%05lu",
                          static_cast<unsigned long>(scrambled));
            names.push_back(scrambled < std::size(kHostileNames) ? kHostileNames[scrambled] : name);
        }
        std::map<std::string, size_t> numbers;
        for (size_t i = 0; i < names.size(); ++i)
            numbers[names[i]] = i;
        const bool loaded = LoadComputers(storage.file(kDatabaseName), names, [&](const std::string& name) {
            std::vector<LoadedValue> row;
            if (values) {
                for (size_t column = 0; column < std::size(kValueColumns); ++column)
                    row.push_back(
                        {kValueColumns[column].appId, kValueColumns[column].id, ValueOf(numbers[name], column)});
            }
            return row;
        });
        EXPECT_TRUE(loaded);
        std::map<std::string, std::vector<std::string>> expected;
        for (size_t i = 0; i < names.size(); ++i) {
            std::vector<std::string> row{names[i]};
            for (size_t column = 0; column < std::size(kValueColumns); ++column)
                row.push_back(values ? ValueOf(i, column) : "");
            expected[names[i]] = row;
        }
        return expected;
    }

    // The row texts in the order the test expects them: "Computer", then kValueColumns.
    std::vector<std::vector<std::string>> RowsInValueOrder(const ui::ListViewCtrl& view)
    {
        const std::vector<std::string> headings = Headings(view);
        std::vector<int> at{0};
        for (const ValueColumn& column : kValueColumns)
            at.push_back(
                static_cast<int>(std::find(headings.begin(), headings.end(), column.heading) - headings.begin()));
        std::vector<std::vector<std::string>> rows;
        for (const auto& texts : Rows(view)) {
            std::vector<std::string> row;
            for (int column : at)
                row.push_back(static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : "?");
            rows.push_back(row);
        }
        return rows;
    }

    // A key, then the loop's turn.
    static void Press(const ui::ListViewCtrl& view, WPARAM key, std::initializer_list<int> held = {})
    {
        PressKey(view, key, held);
        Settle();
    }

    // Every row selected from the keyboard: the first row, then Shift+End.
    static void SelectEveryRow(const ui::ListViewCtrl& view)
    {
        SetFocus(view);
        Press(view, VK_HOME);
        Press(view, VK_END, {VK_SHIFT});
    }

    static std::set<std::string> SelectedNames(const ui::ListViewCtrl& view)
    {
        std::set<std::string> names;
        for (int row = view.nextItem(-1, LVNI_SELECTED); row >= 0; row = view.nextItem(row, LVNI_SELECTED))
            names.insert(view.itemText(row, 0));
        return names;
    }
};

// Every neighbouring pair in order, compared as the view compares (letter case aside).
::testing::AssertionResult InOrder(const std::vector<std::vector<std::string>>& rows, size_t column, bool descending)
{
    for (size_t row = 1; row < rows.size(); ++row) {
        const int compared = _stricmp(rows[row - 1][column].c_str(), rows[row][column].c_str());
        if (descending ? compared < 0 : compared > 0) {
            return ::testing::AssertionFailure()
                << "rows " << row - 1 << " and " << row << ": \"" << rows[row - 1][column] << "\" before \""
                << rows[row][column] << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ListsAtScaleTest, ThousandsOfComputersSortByEveryColumnBothWays)
{
    const auto expected = LoadMany(3012);
    CComputerMgrWnd& wnd = Open();
    const ui::ListViewCtrl& view = wnd.Views().Computers().List();
    ASSERT_EQ(3012, view.itemCount());
    ASSERT_TRUE(InOrder(RowsInValueOrder(view), 0, false)) << "as opened";

    // Three rows picked by the user keep their selection wherever the sort puts them.
    Press(view, VK_HOME);
    Press(view, VK_DOWN, {VK_SHIFT});
    Press(view, VK_DOWN, {VK_SHIFT});
    const std::set<std::string> picked = SelectedNames(view);
    ASSERT_EQ(3u, picked.size());

    const std::vector<std::string> headings = Headings(view);
    for (size_t column = 0; column <= std::size(kValueColumns); ++column) {
        const int shown = column == 0
            ? 0
            : static_cast<int>(std::find(headings.begin(), headings.end(), kValueColumns[column - 1].heading) -
                               headings.begin());
        // Column 0 is the sort column at first: its first click turns it round.
        for (const bool descending : column == 0 ? std::vector<bool>{true, false} : std::vector<bool>{false, true}) {
            ClickHeading(view, shown);
            Settle();
            SCOPED_TRACE(headings[static_cast<size_t>(shown)] + (descending ? " descending" : " ascending"));
            EXPECT_EQ(shown, wnd.Views().Computers().SortColumn());
            EXPECT_EQ(descending, wnd.Views().Computers().SortDescending());
            const auto rows = RowsInValueOrder(view);
            ASSERT_EQ(expected.size(), rows.size());
            EXPECT_TRUE(InOrder(rows, column, descending));
            // Each row still holds its own computer's texts, and each computer is there once.
            std::set<std::string> seen;
            for (const auto& row : rows) {
                auto found = expected.find(row[0]);
                ASSERT_NE(expected.end(), found) << row[0];
                ASSERT_EQ(found->second, row);
                seen.insert(row[0]);
            }
            EXPECT_EQ(expected.size(), seen.size());
            EXPECT_EQ(picked, SelectedNames(view));
        }
    }
    // The order holds through a refresh.
    wnd.Views().Computers().Refresh();
    EXPECT_TRUE(InOrder(RowsInValueOrder(view), std::size(kValueColumns), true));
}

TEST_F(ListsAtScaleTest, SnapinModeSortsThousandsByTheValuesItReads)
{
    site.snapinMode = true;
    const auto expected = LoadMany(2000);
    CComputerMgrWnd& wnd = Open();
    const ui::ListViewCtrl& view = wnd.Views().Computers().List();
    ASSERT_EQ(2000, view.itemCount());
    const std::vector<std::string> headings = Headings(view);
    const int os = static_cast<int>(std::find(headings.begin(), headings.end(), "Operating System") - headings.begin());
    const size_t osValue = 4; // its place in kValueColumns, after the name
    for (const int column : {os, 0}) {
        for (int click = 0; click < 2; ++click) {
            ClickHeading(view, column);
            Settle();
            const bool descending = wnd.Views().Computers().SortDescending();
            SCOPED_TRACE(headings[static_cast<size_t>(column)] + (descending ? " descending" : " ascending"));
            std::vector<std::vector<std::string>> rows;
            for (int row = 0; row < view.itemCount(); ++row) {
                const std::string name = view.itemText(row, 0);
                const std::string value = view.itemText(row, os);
                ASSERT_EQ(expected.at(name)[osValue], value) << name;
                rows.push_back({name, value});
            }
            EXPECT_TRUE(InOrder(rows, column == 0 ? 0 : 1, descending));
        }
    }
}

// Counts how often a toolbar is told to enable or disable a button.
LRESULT CALLBACK CountEnabling(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR count)
{
    if (msg == TB_ENABLEBUTTON)
        ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(wnd, msg, wParam, lParam);
}

struct SelectionCase {
    int view;
    int buttons; // buttons whose state follows the selection
};

class SelectionTable : public ListsAtScaleTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTable, EachKeyOfTheUserWorksTheButtonsOutOnce)
{
    const SelectionCase& c = GetParam();
    LoadMany(400, false);
    CComputerMgrWnd& wnd = Open();
    wnd.ShowView(c.view, true);
    const ui::ListViewCtrl& view = c.view == CComputerMgrWnd::kOperationsView ? wnd.Views().Operations().List()
                                                                              : wnd.Views().Schedules().List();
    ASSERT_EQ(800, view.itemCount());
    SetFocus(view);
    HWND toolbar = wnd.Bands().Toolbar(c.view);
    int enabling = 0;
    ASSERT_TRUE(SetWindowSubclass(toolbar, CountEnabling, 1, reinterpret_cast<DWORD_PTR>(&enabling)));

    struct Step {
        const char* what;
        WPARAM key;
        std::initializer_list<int> held;
        int selected;
    };
    const Step steps[] = {
        {"Home", VK_HOME, {}, 1}, {"Shift+End", VK_END, {VK_SHIFT}, 800},
        {"Up", VK_UP, {}, 1},     {"Shift+Home", VK_HOME, {VK_SHIFT}, 799},
        {"End", VK_END, {}, 1},
    };
    for (const Step& step : steps) {
        enabling = 0;
        Press(view, step.key, step.held);
        EXPECT_EQ(step.selected, view.selectedCount()) << step.what;
        EXPECT_EQ(c.buttons, enabling) << step.what;
    }
    RemoveWindowSubclass(toolbar, CountEnabling, 1);
    // What they were worked out to for the last row alone, a placeholder.
    const ui::ToolBarCtrl bar(toolbar);
    if (c.view == CComputerMgrWnd::kSchedulesView) {
        EXPECT_TRUE(bar.isButtonEnabled(CComputerMgrWnd::kCmdCreateSchedule));
        EXPECT_FALSE(bar.isButtonEnabled(CComputerMgrWnd::kCmdModifySchedule));
        EXPECT_FALSE(bar.isButtonEnabled(CComputerMgrWnd::kCmdDeleteSchedule));
    } else {
        // A placeholder row is the last one selected: its computer can be deleted.
        EXPECT_TRUE(bar.isButtonEnabled(CComputerMgrWnd::kCmdAssignOperation));
        EXPECT_TRUE(bar.isButtonEnabled(CComputerMgrWnd::kCmdDeleteOperation));
    }
}

INSTANTIATE_TEST_SUITE_P(Views, SelectionTable,
                         ::testing::Values(SelectionCase{CComputerMgrWnd::kOperationsView, 2},
                                           SelectionCase{CComputerMgrWnd::kSchedulesView, 3}));

TEST_F(ListsAtScaleTest, DeleteQuestionNamesTheFirstComputersAndCountsTheRest)
{
    LoadMany(1200, false);
    CComputerMgrWnd& wnd = Open();
    const ui::ListViewCtrl& view = wnd.Views().Computers().List();
    SelectEveryRow(view);
    ASSERT_EQ(1200, view.selectedCount());
    std::string first20;
    for (int row = 0; row < 20; ++row)
        first20 += (row == 0 ? "" : ", ") + view.itemText(row, 0);

    site.user.answer = IDNO;
    ClickToolbarButton(wnd.Bands().Toolbar(CComputerMgrWnd::kComputersView), CComputerMgrWnd::kCmdDeleteComputer);
    Settle();
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ("This will remove the following computer(s) from the Computer Manager, including any Pending "
              "Operations and Disabled Security Schedules:\n\n" +
                  first20 + "\n...and 1180 more\n\nAre you sure you want to continue?",
              site.user.told[0].text);
    EXPECT_EQ(1200, view.itemCount());
}

TEST_F(ListsAtScaleTest, YesDeletesEverySelectedComputerNamedOrCounted)
{
    LoadMany(25, false);
    CComputerMgrWnd& wnd = Open();
    const ui::ListViewCtrl& view = wnd.Views().Computers().List();
    SelectEveryRow(view);
    Press(view, VK_UP, {VK_SHIFT});
    ASSERT_EQ(24, view.selectedCount());
    const std::string kept = view.itemText(24, 0);
    const std::string lastNamed = view.itemText(19, 0);
    ClickToolbarButton(wnd.Bands().Toolbar(CComputerMgrWnd::kComputersView), CComputerMgrWnd::kCmdDeleteComputer);
    Settle();
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_NE(std::string::npos, site.user.told[0].text.find(", " + lastNamed + "\n...and 4 more\n\nAre"))
        << site.user.told[0].text;
    EXPECT_EQ((std::vector<std::string>{kept}), std::vector<std::string>{view.itemText(0, 0)});
    EXPECT_EQ(1, view.itemCount());
}

TEST_F(ListsAtScaleTest, OneLongValueWidensItsColumnToHalfTheScreenAtMost)
{
    LoadMany(50);
    SetValue("pc-00008", kServerApplicationId, 6, std::string(5003, 'W'));
    CComputerMgrWnd& wnd = Open();
    const ui::ListViewCtrl& view = wnd.Views().Computers().List();
    const std::vector<std::string> headings = Headings(view);
    const int user = static_cast<int>(std::find(headings.begin(), headings.end(), "Current User") - headings.begin());
    const int make = static_cast<int>(std::find(headings.begin(), headings.end(), "Computer Make") - headings.begin());
    const int half = GetSystemMetrics(SM_CXSCREEN) / 2;
    EXPECT_EQ(half, view.send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(user)));
    // A column of short values is still fitted to them.
    const handles::WindowDC dc(view);
    HGDIOBJ old = SelectObject(dc.get(), reinterpret_cast<HFONT>(view.send(WM_GETFONT)));
    int widestText = 0;
    for (int row = 0; row < view.itemCount(); ++row) {
        const std::string text = view.itemText(row, make);
        SIZE size{};
        GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
        widestText = std::max(widestText, static_cast<int>(size.cx));
    }
    SelectObject(dc.get(), old);
    const LRESULT makeWidth = view.send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(make));
    EXPECT_GT(makeWidth, widestText);
    EXPECT_LT(makeWidth, half);
}

} // namespace
} // namespace computers_test
