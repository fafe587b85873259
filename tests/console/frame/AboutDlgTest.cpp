// The About box: one row per loaded snap-in, sorted by name, with the version and
// build it reports.
#include "console/frame/AboutDlg.h"

#include <commctrl.h>

#include "console/frame/FileVersionInfo.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/AboutDialog.h"
#include "tests/console/frame/InfoDialogFixture.h"
#include "ui/ResourceModule.h"

namespace info_test {
namespace {

using AboutDlgTest = InfoDialogTest;

TEST_F(AboutDlgTest, WithoutSnapinsTheListHasItsThreeColumnsAndNoRow)
{
    CAboutDlg about(host);
    ASSERT_NE(nullptr, about.create(ui::resourceModule(), IDD_ABOUT, nullptr));
    EXPECT_EQ("About Ostrelle", about.text());

    HWND list = about.item(IDC_ABOUT_COMPONENTS);
    RECT client{};
    GetClientRect(list, &client);
    // Column widths split the client width less a vertical scroll bar: half, then a quarter each,
    // with integer division. For example, 400 gives 200, 100 and 100.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    const std::vector<Column> expected = {
        {"Component", LVCFMT_LEFT, width / 2},
        {"Version", LVCFMT_RIGHT, width / 4},
        {"Build", LVCFMT_RIGHT, width / 4},
    };
    const std::vector<Column> columns = ListColumns(list);
    ASSERT_EQ(expected.size(), columns.size());
    // Comparing column by column lets a failure name the heading it concerns.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].heading, columns[i].heading);
        EXPECT_EQ(expected[i].format, columns[i].format) << expected[i].heading;
        EXPECT_EQ(expected[i].width, columns[i].width) << expected[i].heading;
    }
    EXPECT_TRUE(ListRows(list).empty());
}

// The texts of the box's text statics, in template order.
std::vector<std::string> StaticTexts(HWND dialog)
{
    std::vector<std::string> texts;
    // Walks the dialog's direct children through their sibling chain.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        char text[256] = {};
        GetWindowTextA(child, text, sizeof text);
        // SS_TYPEMASK isolates the style's type field; SS_ICON is a value within that field, not a
        // flag bit, so it is compared rather than tested.
        const LONG type = GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK;
        // Only non-empty Static windows that are not icons count.
        if (lstrcmpiA(className, "Static") == 0 && type != SS_ICON && text[0] != '\0')
            texts.push_back(text);
    }
    return texts;
}

TEST_F(AboutDlgTest, NamesTheVersionOfTheModulesVersionResource)
{
    char module[MAX_PATH] = {};
    ASSERT_NE(0u, GetModuleFileNameA(ui::resourceModule(), module, sizeof module));
    const std::string version = FileVersionText(module);
    // Without a version resource the text would be n/a, and the check below would prove nothing.
    ASSERT_NE("n/a", version);
    CAboutDlg about(host);
    ASSERT_NE(nullptr, about.create(ui::resourceModule(), IDD_ABOUT, nullptr));
    const std::vector<std::string> texts = StaticTexts(about.handle());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("Velmora Ostrelle Version " + version, texts[0]);
}

TEST_F(AboutDlgTest, RowsAreSortedByNameAndEachCarriesItsOwnVersionAndBuild)
{
    // Loaded in this order (the registry's, by value name); the list sorts them, and
    // every version must land on the row of its own snap-in.
    samples.Add("Zeta", "1");
    samples.SetText("Zeta", "Version", "2.1");
    samples.SetText("Zeta", "Build", "77");
    samples.Add("Alpha", "2");
    // Alpha's Answer15 is set to 0, and its row is expected to show n/a in both fields. Mid's
    // empty texts stay empty, so these two cases must be kept apart.
    samples.Set("Alpha", "Answer15", 0);
    samples.Add("Mid", "3");
    samples.SetText("Mid", "Version", "");
    samples.SetText("Mid", "Build", "");
    samples.Add("Beta", "4");
    samples.SetText("Beta", "Version", "6.5");
    samples.SetText("Beta", "Build", "1024");
    ASSERT_TRUE(host.LoadSnapins());
    ASSERT_EQ(4u, host.Count());
    // Dropping the log from loading means the later check sees only the calls the dialog makes.
    samples.TakeLog();

    CAboutDlg about(host);
    ASSERT_NE(nullptr, about.create(ui::resourceModule(), IDD_ABOUT, nullptr));

    const std::vector<Row> expected = {
        {"Alpha", "n/a", "n/a"},
        {"Beta", "6.5", "1024"},
        {"Mid", "", ""},
        {"Zeta", "2.1", "77"},
    };
    EXPECT_EQ(expected, ListRows(about.item(IDC_ABOUT_COMPONENTS)));
    // Each snap-in was asked for its name, then its version, in load order.
    EXPECT_EQ(snapin_test::Lines({"Zeta 1", "Zeta 15", "Alpha 1", "Alpha 15", "Mid 1", "Mid 15", "Beta 1", "Beta 15"}),
              samples.TakeLog());
}

TEST_F(AboutDlgTest, VersionAndBuildThatFillTheirFieldsAreReadWithinThem)
{
    AddFileGroupSnapin("full", "Full Fields", {});
    ASSERT_TRUE(host.LoadSnapins());

    CAboutDlg about(host);
    ASSERT_NE(nullptr, about.create(ui::resourceModule(), IDD_ABOUT, nullptr));
    // Each expected string is twenty characters long, the whole field, so the dialog must bound
    // its read by the field rather than rely on a terminator.
    const std::vector<Row> expected = {{"Full Fields", "12345678901234567890", "abcdefghijklmnopqrst"}};
    EXPECT_EQ(expected, ListRows(about.item(IDC_ABOUT_COMPONENTS)));
}

} // namespace
} // namespace info_test
