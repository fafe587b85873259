// The computer view: one row per computer with one column per system-information
// item, read whole in the plain mode and cell by cell in the snap-in mode; its
// sorting, context menu and the deletion of computers.
#include "console/computers/ComputerMgrWnd.h"

#include <cstdio>
#include <cstring>

#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/ComputerNames.h"
#include "console/computers/GdiHandles.h"
#include "console/computers/ListRowOrder.h"
#include "console/computers/ListViewRows.h"
#include "console/computers/ReportListFill.h"
#include "ui/RedrawHeld.h"

namespace {

constexpr char kNotAvailable[] = "N/A";
constexpr char kComputerColumnName[] = "Computer";
constexpr char kComputerColumnDescription[] = "Computer Name";
constexpr char kDeleteComputersCaption[] = "Computer Manager";
constexpr char kDeleteComputersBefore[] =
    "This will remove the following computer(s) from the Computer Manager, including any Pending Operations and "
    "Disabled Security Schedules:\n\n";
constexpr char kDeleteComputersAfter[] = "\n\nAre you sure you want to continue?";
constexpr char kMoreComputersFormat[] = "\n...and %lu more";
// The box must fit the screen however many computers are selected: it names the
// first ones and counts the rest.
constexpr size_t kMostComputersNamed = 20;
constexpr char kDeleteComputersItem[] = "Delete Selected Computers...";
constexpr char kRefreshItem[] = "Refresh";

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

} // namespace

void CComputerMgrWnd::CreateComputersList()
{
    m_computersList.attach(CreateReportList(m_hWnd, kComputersListId, true));
    InsertListColumn(m_computersList, 0, kComputerColumnName);
}

void CComputerMgrWnd::RefreshComputers()
{
    if (!m_computersList.isWindow())
        return;
    m_computersReadFailure = S_OK;
    if (m_site.SnapinMode())
        FillComputersVirtual();
    else
        FillComputersPlain();
    UpdateStatusLine();
    UpdateBandButtons(kComputersView);
}

HRESULT CComputerMgrWnd::LoadComputersTable()
{
    m_computerRows.clear();
    m_computerColumns.clear();
    if (m_list == nullptr)
        return S_OK;
    long items = 0;
    HRESULT failure = m_list->BeginSchemaItems(&items);
    if (FAILED(failure))
        return failure;
    m_computerColumns.push_back(ComputerNameColumn());
    SchemaItem item{};
    for (HRESULT hr = m_list->FirstSchemaItem(items, &item); SUCCEEDED(hr); hr = m_list->NextSchemaItem(items, &item)) {
        TerminateTexts(item);
        if (item.type == SchemaItemSysInfo)
            m_computerColumns.push_back(item);
    }

    long computers = 0;
    failure = m_list->BeginComputers(&computers);
    if (SUCCEEDED(failure)) {
        char name[260] = "";
        for (HRESULT hr = m_list->FirstComputer(computers, name, sizeof(name)); SUCCEEDED(hr);
             hr = m_list->NextComputer(computers, name, sizeof(name))) {
            name[sizeof(name) - 1] = '\0';
            std::vector<std::string> row;
            row.reserve(m_computerColumns.size());
            row.emplace_back(name);
            for (size_t column = 1; column < m_computerColumns.size(); ++column) {
                std::string text = kNotAvailable;
                if (SUCCEEDED(failure)) {
                    const HRESULT read = ReadSysInfo(*m_list, name, m_computerColumns[column], text);
                    if (FAILED(read)) {
                        failure = read;
                        text = kNotAvailable;
                    }
                }
                row.push_back(std::move(text));
            }
            m_computerRows.push_back(ListRow{std::move(row), 0});
        }
        m_list->EndComputers(computers);
    }
    m_list->EndSchemaItems(items);
    return FAILED(failure) ? failure : S_OK;
}

void CComputerMgrWnd::FillComputersPlain()
{
    const ui::RedrawHeld held(m_computersList.handle());
    m_computersList.deleteAllItems();
    DeleteAllListColumns(m_computersList);
    m_computersReadFailure = LoadComputersTable();
    for (size_t column = 0; column < m_computerColumns.size(); ++column)
        InsertListColumn(m_computersList, static_cast<int>(column), m_computerColumns[column].name);
    FillReportList(m_computersList, m_computerRows);
    SortComputers(m_sortColumn);
}

void CComputerMgrWnd::SortComputers(int column)
{
    m_sortColumn = column;
    std::vector<std::string> keys;
    keys.reserve(m_computerRows.size());
    for (const ListRow& row : m_computerRows)
        keys.push_back(ComputerCellText(row, column));
    ReorderReportList(m_computersList, m_computerRows, SortedRowOrder(keys, m_sortDescending));
}

// What the view shows in a cell: the kept text, or in the snap-in mode the value as
// it reads now (each value once per sort, not once per comparison).
std::string CComputerMgrWnd::ComputerCellText(const ListRow& row, int column)
{
    const size_t at = static_cast<size_t>(column);
    if (at < row.texts.size())
        return row.texts[at];
    std::string text;
    if (row.texts.empty() || !ReadComputerValue(row.texts[0], column, text))
        return kNotAvailable;
    return text;
}

// One value read on demand (the snap-in mode). The first failure ends reading until
// the next refresh: a locked store would otherwise cost a busy timeout per cell.
bool CComputerMgrWnd::ReadComputerValue(const std::string& computer, int column, std::string& text)
{
    auto item = m_columnItems.find(column);
    if (item == m_columnItems.end() || m_list == nullptr || FAILED(m_computersReadFailure))
        return false;
    const HRESULT hr = ReadSysInfo(*m_list, computer.c_str(), item->second, text);
    if (SUCCEEDED(hr))
        return true;
    // The status line is changed once the list has drawn: it moves the list.
    m_computersReadFailure = hr;
    PostMessageA(m_hWnd, kStatusChangedMessage, 0, 0);
    return false;
}

void CComputerMgrWnd::FillComputersVirtual()
{
    const ui::RedrawHeld held(m_computersList.handle());
    m_computersList.deleteAllItems();
    DeleteAllListColumns(m_computersList);
    m_columnItems.clear();
    m_computerRows.clear();
    if (m_list == nullptr)
        return;
    long items = 0;
    HRESULT failure = m_list->BeginSchemaItems(&items);
    if (SUCCEEDED(failure)) {
        const SchemaItem nameColumn = ComputerNameColumn();
        InsertListColumn(m_computersList, 0, nameColumn.description);
        m_columnItems[0] = nameColumn;
        SchemaItem item{};
        for (HRESULT hr = m_list->FirstSchemaItem(items, &item); SUCCEEDED(hr);
             hr = m_list->NextSchemaItem(items, &item)) {
            TerminateTexts(item);
            if (item.type != SchemaItemSysInfo)
                continue;
            const int column = static_cast<int>(m_columnItems.size());
            InsertListColumn(m_computersList, column, item.name);
            m_columnItems[column] = item;
        }
        m_list->EndSchemaItems(items);
    }
    std::vector<std::string> names;
    if (SUCCEEDED(failure))
        failure = ReadComputerNames(*m_list, names);
    m_computersReadFailure = FAILED(failure) ? failure : S_OK;
    if (SUCCEEDED(failure)) {
        m_computersList.send(LVM_SETITEMCOUNT, names.size(), LVSICF_NOINVALIDATEALL);
        for (const std::string& name : names) {
            const int row = m_computersList.insertItem(m_computersList.itemCount(), name.c_str(), 0);
            if (row < 0)
                continue;
            for (size_t column = 1; column < m_columnItems.size(); ++column)
                m_computersList.setItemText(row, static_cast<int>(column), LPSTR_TEXTCALLBACKA);
            // The names the view is sorted by; the values are read when it is.
            m_computerRows.push_back(ListRow{{name}, 0});
        }
    }
}

void CComputerMgrWnd::OnComputersGetDispInfo(NMLVDISPINFOA* info)
{
    LVITEMA& item = info->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0 || item.iSubItem == 0)
        return;
    std::string text;
    const bool read = ReadComputerValue(m_computersList.itemText(item.iItem, 0), item.iSubItem, text);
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

void CComputerMgrWnd::OnComputersColumnClick(int column)
{
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortDescending = false;
    SortComputers(column);
}

HMENU CComputerMgrWnd::BuildComputersMenu() const
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | (m_canDeleteComputers ? 0u : MF_GRAYED), kMenuDeleteComputers,
                kDeleteComputersItem);
    AppendMenuA(menu, MF_STRING, kMenuRefreshComputers, kRefreshItem);
    return menu;
}

void CComputerMgrWnd::OnComputersRClick()
{
    if (m_site.SnapinMode()) {
        OnOperationsRClick(m_computersList);
        return;
    }
    MenuHandle menu(BuildComputersMenu());
    const POINT at = CursorPos();
    const int command = m_site.TrackPopupMenu(m_hWnd, menu.get(), TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y);
    if (!isWindow())
        return;
    if (command == static_cast<int>(kMenuDeleteComputers))
        DeleteSelectedComputers(m_computersList);
    else if (command == static_cast<int>(kMenuRefreshComputers)) {
        BindAgainIfUnbound();
        RefreshComputers();
    }
}

void CComputerMgrWnd::DeleteSelectedComputers(const ui::ListViewCtrl& view)
{
    // Only the view the command came from names the computers: its selected rows
    // in list order, each computer once (every row of the computer view is its own
    // heading).
    std::vector<std::string> names;
    WalkRowsWithComputer(view, [&](int, const std::string& computer, LPARAM, bool selected) {
        if (selected && !computer.empty() && (names.empty() || names.back() != computer))
            names.push_back(computer);
    });
    if (!m_canDeleteComputers)
        return;
    std::string joined;
    const size_t named = names.size() < kMostComputersNamed ? names.size() : kMostComputersNamed;
    for (size_t i = 0; i < named; ++i)
        joined += (i == 0 ? "" : ", ") + names[i];
    if (named < names.size()) {
        char more[64];
        std::snprintf(more, sizeof(more), kMoreComputersFormat,
                      static_cast<unsigned long>(names.size() - named));
        joined += more;
    }
    const std::string text = kDeleteComputersBefore + joined + kDeleteComputersAfter;
    const unsigned binding = Binding();
    if (m_site.ShowMessageBox(m_hWnd, text.c_str(), kDeleteComputersCaption, MB_YESNO | MB_ICONQUESTION) != IDYES ||
        !StillBound(binding))
        return;
    if (m_list != nullptr) {
        for (const std::string& name : names)
            m_list->DeleteComputer(name.c_str());
    }
    // Both views list the computers.
    RefreshComputers();
    if (OperationsList().itemCount() > 0)
        RefreshOperations();
    if (SchedulesList().itemCount() > 0)
        RefreshSchedules();
}
