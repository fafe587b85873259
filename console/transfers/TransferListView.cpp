/*
 * Sets up and fills the check-box list of the transfer windows. The list has four columns (name,
 * file, component and size) and one row per TransferRow, in order. The queries read the ticks back
 * by row index, which matches the index in rows as long as every insert succeeded.
 */
#include "console/transfers/TransferListView.h"

#include <shlwapi.h>

#include "console/app/StringResources.h"
#include "outside/language/ResourceIds.h"
#include "ui/RedrawHeld.h"

namespace {

constexpr char kFileHeading[] = "File";
constexpr char kComponentHeading[] = "Component";
constexpr char kSizeHeading[] = "Size";
constexpr int kNameWidth = 120;
constexpr int kFileWidth = 120;
constexpr int kComponentWidth = 120;
constexpr int kSizeWidth = 80;

} // namespace

std::string ByteSizeText(ULONGLONG size)
{
    char text[100] = {};
    // Gives an empty text when the system cannot format the size.
    if (!StrFormatByteSize64A(static_cast<LONGLONG>(size), text, sizeof text))
        return {};
    return text;
}

void TransferListView::SetUp(HWND list, const char* nameHeading)
{
    attach(list);
    setExtendedStyle(LVS_EX_CHECKBOXES);
    insertColumn(kColumnName, nameHeading, kNameWidth);
    insertColumn(kColumnFile, kFileHeading, kFileWidth);
    insertColumn(kColumnComponent, kComponentHeading, kComponentWidth);
    insertColumn(kColumnSize, kSizeHeading, kSizeWidth);
}

void TransferListView::Fill(const std::vector<TransferRow>& rows)
{
    const ui::RedrawHeld held(handle());
    deleteAllItems();
    for (const TransferRow& row : rows) {
        // Each row goes at the end, so rows keep their order. A row that cannot be inserted is
        // skipped, and the rows after it take lower indexes than they have in rows.
        const int index = insertItem(itemCount(), row.name.c_str(), static_cast<LPARAM>(static_cast<DWORD>(row.size)));
        if (index < 0)
            continue;
        setItemText(index, kColumnFile, row.name.c_str());
        setItemText(index, kColumnComponent, row.component.c_str());
        // Rows whose size is not known show the IDS_UNKNOWN text instead of a formatted size.
        const std::string size = row.sizeKnown ? ByteSizeText(row.size) : AppText(IDS_UNKNOWN);
        setItemText(index, kColumnSize, size.c_str());
    }
}

void TransferListView::CheckAll(bool on) const
{
    const ui::RedrawHeld held(handle());
    for (int i = 0, n = itemCount(); i < n; ++i)
        setCheck(i, on);
}

bool TransferListView::AnyChecked() const
{
    // Stops at the first ticked row.
    for (int i = 0, n = itemCount(); i < n; ++i)
        if (isChecked(i))
            return true;
    return false;
}

// Returns the indexes in ascending order, and an empty list when nothing is ticked.
std::vector<int> TransferListView::CheckedRows() const
{
    std::vector<int> rows;
    for (int i = 0, n = itemCount(); i < n; ++i)
        if (isChecked(i))
            rows.push_back(i);
    return rows;
}
