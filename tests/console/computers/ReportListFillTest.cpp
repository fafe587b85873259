// Filling a report list and fitting its columns on the rows that decide their widths
// gives the list that inserting every row and fitting every column on all of them
// gives: the same rows in the same order, the same widths.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/computers/ListViewRows.h"
#include "console/computers/ReportListFill.h"
#include "tests/support/TestWindows.h"
#include "ui/CommonControls.h"
#include "ui/ListViewCtrl.h"

namespace {

constexpr char kNeverSet[] = "?";

struct FillCase {
    const char* name;
    std::vector<const char*> headings;
    std::vector<ListRow> rows;
};

// Texts whose width does not follow their length: narrow letters, wide letters, digits.
std::string MixedText(size_t seed)
{
    static const char* const kPieces[] = {"ii", "WM", "l", "0123", "mw", ".", "Server ", "x"};
    std::string text;
    for (size_t i = 0; i < 1 + seed % 7; ++i)
        text += kPieces[(seed * 31 + i * 7) % std::size(kPieces)];
    return text;
}

std::vector<ListRow> ComputerRows(size_t count)
{
    std::vector<ListRow> rows;
    for (size_t i = 0; i < count; ++i)
        rows.push_back({{"PC" + std::to_string(i), MixedText(i), MixedText(i * 3 + 1), MixedText(i * 5 + 2)}, 0});
    return rows;
}

// Heading rows with the name alone, then rows with an empty first cell, some cells
// empty, ids as item data.
std::vector<ListRow> GroupedRows(size_t computers)
{
    std::vector<ListRow> rows;
    for (size_t i = 0; i < computers; ++i) {
        rows.push_back({{MixedText(i + 11)}, 0});
        if (i % 3 == 0)
            rows.push_back({{"", "(No Pending Operations)"}, -1});
        else
            rows.push_back({{"", MixedText(i), "", MixedText(i * 7)}, static_cast<LPARAM>(100 + i)});
    }
    return rows;
}

// A text that the list cuts before it measures it: the whole text is the widest of
// its column, what the list keeps of it is not.
std::vector<ListRow> RowsWithLongTexts()
{
    std::vector<ListRow> rows = ComputerRows(40);
    rows[5].texts[1] = std::string(1000, 'i');
    rows[17].texts[1] = std::string(100, 'W');
    rows[23].texts[3] = std::string(400, 'l') + "end";
    return rows;
}

void PrintTo(const FillCase& fill, std::ostream* out)
{
    *out << fill.name;
}

std::vector<FillCase> Cases()
{
    return {
        {"ManyRowsUnderAScrollBar", {"Computer", "Name", "Address", "Version"}, ComputerRows(300)},
        {"FewRows", {"Computer", "Name", "Address", "Version"}, ComputerRows(3)},
        {"NoRows", {"Computer", "A rather long heading", "Address"}, {}},
        {"GroupedRows", {"Computer", "Description", "Application", "Comments"}, GroupedRows(120)},
        {"TextsLongerThanTheListMeasures", {"Computer", "Name", "Address", "Version"}, RowsWithLongTexts()},
        {"OneColumn", {"Computer"}, ComputerRows(50)},
    };
}

class ReportListFillTest : public ::testing::TestWithParam<FillCase> {
protected:
    static void SetUpTestSuite() { ui::initCommonControls(); }
    void SetUp() override
    {
        // A cell that was never set is asked of the owner: it shows a mark of its own.
        parent.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
            auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
            if (msg != WM_NOTIFY || info->hdr.code != LVN_GETDISPINFOA || (info->item.mask & LVIF_TEXT) == 0 ||
                info->item.cchTextMax < 2)
                return false;
            lstrcpynA(info->item.pszText, kNeverSet, info->item.cchTextMax);
            return true;
        };
        ASSERT_NE(nullptr, ui_test::createTopLevel(parent, 900, 700));
    }

    ui::ListViewCtrl MakeList(const std::vector<const char*>& headings)
    {
        ui::ListViewCtrl list;
        list.create(parent.handle(), RECT{10, 10, 610, 410}, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                    WS_EX_CLIENTEDGE);
        list.setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
        list.setFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), false);
        int index = 0;
        for (const char* heading : headings)
            InsertListColumn(list, index++, heading);
        return list;
    }

    // Every row inserted in order, then every column fitted on all of them.
    static void FillAndFitEveryRow(const ui::ListViewCtrl& list, const std::vector<ListRow>& rows)
    {
        list.send(WM_SETREDRAW, FALSE);
        for (const ListRow& row : rows) {
            const int at = list.insertItem(list.itemCount(), row.texts[0].c_str(), row.data);
            for (size_t column = 1; column < row.texts.size(); ++column)
                list.setItemText(at, static_cast<int>(column), row.texts[column].c_str());
        }
        AutoSizeListColumns(list);
    }

    ui_test::LambdaWindow parent;
};

TEST_P(ReportListFillTest, GivesTheRowsAndWidthsOfFittingOnEveryRow)
{
    const FillCase& fill = GetParam();
    const ui::ListViewCtrl expected = MakeList(fill.headings);
    const ui::ListViewCtrl actual = MakeList(fill.headings);
    FillAndFitEveryRow(expected, fill.rows);
    FillReportList(actual, fill.rows);
    actual.send(WM_SETREDRAW, TRUE);

    const int columns = static_cast<int>(fill.headings.size());
    for (int column = 0; column < columns; ++column) {
        EXPECT_EQ(expected.send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)),
                  actual.send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)))
            << "column " << column;
    }
    ASSERT_EQ(static_cast<int>(fill.rows.size()), actual.itemCount());
    for (int row = 0; row < actual.itemCount(); ++row) {
        const ListRow& source = fill.rows[static_cast<size_t>(row)];
        ASSERT_EQ(source.data, actual.itemData(row)) << "row " << row;
        for (int column = 0; column < columns; ++column) {
            const size_t at = static_cast<size_t>(column);
            ASSERT_EQ(at < source.texts.size() ? source.texts[at] : kNeverSet, actual.itemText(row, column))
                << "row " << row << ", column " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fills, ReportListFillTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

} // namespace
