#include "console/computers/ComputerView.h"

#include <cstdio>
#include <cstring>

#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/ComputerNames.h"
#include "console/computers/ListRowOrder.h"
#include "console/computers/ListViewRows.h"
#include "console/computers/ManagerRows.h"
#include "console/computers/ReportListFill.h"
#include "ui/RedrawHeld.h"

namespace {

constexpr char kNotAvailable[] = "N/A";
constexpr char kComputerColumnName[] = "Computer";
constexpr char kComputerColumnDescription[] = "Computer Name";

// The first column's record: the computer name, filed under the console.
SchemaItem ComputerNameColumn()
{
    SchemaItem item{};
    item.type = SchemaItemSysInfo;
    item.app_id = kConsoleApplicationId;
    std::strncpy(item.name, kComputerColumnName, sizeof(item.name) - 1);
    std::strncpy(item.description, kComputerColumnDescription, sizeof(item.description) - 1);
    return item;
}

// A record from the enumeration, its texts ended inside their fields whatever the
// store handed out.
void TerminateTexts(SchemaItem& item)
{
    item.name[sizeof(item.name) - 1] = '\0';
    item.description[sizeof(item.description) - 1] = '\0';
}

// The value of one item for one computer, or the store's failure. Values come from
// the client computers: never read past the size they came with.
HRESULT ReadSysInfo(IComputerList& list, const char* computer, const SchemaItem& item, std::string& text)
{
    BYTE* data = nullptr;
    long size = 0;
    const HRESULT hr = list.GetSysInfo(computer, item.app_id, item.id, &data, &size);
    if (FAILED(hr))
        return hr;
    text = CountedText(reinterpret_cast<const char*>(data), size);
    list.FreeSysInfo(data);
    return S_OK;
}

// The system-information items of the schema enumeration, in the order given, after
// what items holds: the one read of the schema items per refresh, whichever mode
// fills the view. The store's failure to begin the enumeration, else S_OK.
HRESULT ReadSysInfoItems(IComputerList& list, std::vector<SchemaItem>& items)
{
    long handle = 0;
    const HRESULT begun = list.BeginSchemaItems(&handle);
    if (FAILED(begun))
        return begun;
    SchemaItem item{};
    for (HRESULT hr = list.FirstSchemaItem(handle, &item); SUCCEEDED(hr); hr = list.NextSchemaItem(handle, &item)) {
        TerminateTexts(item);
        if (item.type == SchemaItemSysInfo)
            items.push_back(item);
    }
    list.EndSchemaItems(handle);
    return S_OK;
}

} // namespace

void CComputerView::Create(HWND parent)
{
    m_list.attach(CreateReportList(parent, kComputersListId, true));
    InsertListColumn(m_list, 0, kComputerColumnName);
}

void CComputerView::OnDestroy()
{
    m_columnItems.clear();
    m_rows.clear();
    m_columns.clear();
    m_readFailure = S_OK;
    m_list.detach();
}

void CComputerView::UpdateButtons(const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const
{
    const bool selected = m_list.selectedCount() > 0;
    toolbar.enableButton(kCmdDeleteComputer, rights.deleteComputers && selected);
    // The snap-in mode's band assigns operations too.
    if (m_scope.site.SnapinMode() && rights.manageOperations)
        toolbar.enableButton(kCmdAssignOperation, selected);
}

void CComputerView::Refresh()
{
    if (!m_list.isWindow())
        return;
    m_readFailure = S_OK;
    if (m_scope.site.SnapinMode())
        FillVirtual();
    else
        FillPlain();
    m_scope.StatusChanged();
    m_site.UpdateBandButtons(kComputersView);
}

HRESULT CComputerView::LoadComputersTable()
{
    m_rows.clear();
    m_columns.clear();
    // The names are the view's own column: it stands whatever the store answers, so
    // the list never lies bare under the headings of an earlier fill.
    m_columns.push_back(ComputerNameColumn());
    IComputerList* list = m_scope.binding.List();
    if (list == nullptr)
        return S_OK;
    HRESULT failure = ReadSysInfoItems(*list, m_columns);

    // Without the columns' records the computers are still listed by name: they are
    // there to be seen and deleted.
    long computers = 0;
    const HRESULT begun = list->BeginComputers(&computers);
    if (FAILED(begun))
        return FAILED(failure) ? failure : begun;
    char name[260] = "";
    for (HRESULT hr = list->FirstComputer(computers, name, sizeof(name)); SUCCEEDED(hr);
         hr = list->NextComputer(computers, name, sizeof(name))) {
        name[sizeof(name) - 1] = '\0';
        std::vector<std::string> row;
        row.reserve(m_columns.size());
        row.emplace_back(name);
        for (size_t column = 1; column < m_columns.size(); ++column) {
            std::string text = kNotAvailable;
            if (SUCCEEDED(failure)) {
                const HRESULT read = ReadSysInfo(*list, name, m_columns[column], text);
                if (FAILED(read)) {
                    failure = read;
                    text = kNotAvailable;
                }
            }
            row.push_back(std::move(text));
        }
        m_rows.push_back(ListRow{std::move(row), 0});
    }
    list->EndComputers(computers);
    return FAILED(failure) ? failure : S_OK;
}

void CComputerView::FillPlain()
{
    const ui::RedrawHeld held(m_list.handle());
    m_list.deleteAllItems();
    DeleteAllListColumns(m_list);
    m_readFailure = LoadComputersTable();
    for (size_t column = 0; column < m_columns.size(); ++column)
        InsertListColumn(m_list, static_cast<int>(column), m_columns[column].name);
    FillReportList(m_list, m_rows);
    Sort(m_sortColumn);
}

void CComputerView::Sort(int column)
{
    m_sortColumn = column;
    std::vector<std::string> keys;
    keys.reserve(m_rows.size());
    for (const ListRow& row : m_rows)
        keys.push_back(CellText(row, column));
    ReorderReportList(m_list, m_rows, SortedRowOrder(keys, m_sortDescending));
}

// What the view shows in a cell: the kept text, or in the snap-in mode the value as
// it reads now (each value once per sort, not once per comparison).
std::string CComputerView::CellText(const ListRow& row, int column)
{
    const size_t at = static_cast<size_t>(column);
    if (at < row.texts.size())
        return row.texts[at];
    std::string text;
    if (row.texts.empty() || !ReadValue(row.texts[0], column, text))
        return kNotAvailable;
    return text;
}

// One value read on demand (the snap-in mode). The first failure ends reading until
// the next refresh: a locked store would otherwise cost a busy timeout per cell.
bool CComputerView::ReadValue(const std::string& computer, int column, std::string& text)
{
    IComputerList* list = m_scope.binding.List();
    auto item = m_columnItems.find(column);
    if (item == m_columnItems.end() || list == nullptr || FAILED(m_readFailure))
        return false;
    const HRESULT hr = ReadSysInfo(*list, computer.c_str(), item->second, text);
    if (SUCCEEDED(hr))
        return true;
    // The status line is changed once the list has drawn: it moves the list.
    m_readFailure = hr;
    m_scope.StatusChangedLater();
    return false;
}

void CComputerView::FillVirtual()
{
    const ui::RedrawHeld held(m_list.handle());
    m_list.deleteAllItems();
    DeleteAllListColumns(m_list);
    m_columnItems.clear();
    m_rows.clear();
    // The names' column stands whatever the store answers (see LoadComputersTable).
    const SchemaItem nameColumn = ComputerNameColumn();
    InsertListColumn(m_list, 0, nameColumn.description);
    m_columnItems[0] = nameColumn;
    IComputerList* list = m_scope.binding.List();
    if (list == nullptr)
        return;
    std::vector<SchemaItem> items;
    HRESULT failure = ReadSysInfoItems(*list, items);
    for (const SchemaItem& item : items) {
        const int column = static_cast<int>(m_columnItems.size());
        InsertListColumn(m_list, column, item.name);
        m_columnItems[column] = item;
    }
    std::vector<std::string> names;
    const HRESULT read = ReadComputerNames(*list, names);
    if (SUCCEEDED(failure))
        failure = read;
    m_readFailure = FAILED(failure) ? failure : S_OK;
    if (SUCCEEDED(read)) {
        m_list.setItemCount(names.size(), LVSICF_NOINVALIDATEALL);
        for (const std::string& name : names) {
            const int row = m_list.insertItem(m_list.itemCount(), name.c_str(), 0);
            if (row < 0)
                continue;
            for (size_t column = 1; column < m_columnItems.size(); ++column)
                m_list.setItemText(row, static_cast<int>(column), LPSTR_TEXTCALLBACKA);
            // The names the view is sorted by; the values are read when it is.
            m_rows.push_back(ListRow{{name}, 0});
        }
    }
}

void CComputerView::OnGetDispInfo(NMLVDISPINFOA* info)
{
    LVITEMA& item = info->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0 || item.iSubItem == 0)
        return;
    std::string text;
    const bool read = ReadValue(m_list.itemText(item.iItem, 0), item.iSubItem, text);
    if (!read)
        text = kNotAvailable;
    const size_t room = static_cast<size_t>(item.cchTextMax) - 1;
    const size_t length = text.size() < room ? text.size() : room;
    std::memcpy(item.pszText, text.data(), length);
    item.pszText[length] = '\0';
    // A value read once stays in the list; an unreadable one is asked for again.
    if (read)
        item.mask |= LVIF_DI_SETITEM;
}

void CComputerView::OnColumnClick(int column)
{
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortDescending = false;
    Sort(column);
}

bool CComputerView::OnNotify(NMHDR* header, LRESULT&)
{
    switch (header->code) {
    case LVN_GETDISPINFOA:
        OnGetDispInfo(reinterpret_cast<NMLVDISPINFOA*>(header));
        return true;
    case LVN_COLUMNCLICK:
        OnColumnClick(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        return true;
    default:
        return false;
    }
}
