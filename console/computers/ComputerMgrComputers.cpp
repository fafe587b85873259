// The computer view's context menu and the deletion of computers, which every view
// that lists computers offers.
#include "console/computers/ComputerMgrWnd.h"

#include <cstdio>

#include "handles/GdiHandles.h"
#include "console/computers/ListViewRows.h"

namespace {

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

} // namespace

HMENU CComputerMgrWnd::BuildComputersMenu() const
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | (m_canDeleteComputers ? 0u : MF_GRAYED), kMenuDeleteComputers, kDeleteComputersItem);
    AppendMenuA(menu, MF_STRING, kMenuRefreshComputers, kRefreshItem);
    return menu;
}

void CComputerMgrWnd::OnComputersRClick()
{
    if (m_site.SnapinMode()) {
        OnOperationsRClick(ComputersList());
        return;
    }
    handles::Menu menu(BuildComputersMenu());
    const POINT at = CursorPos();
    const int command = m_site.TrackPopupMenu(m_hWnd, menu.get(), TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y);
    if (!isWindow())
        return;
    if (command == static_cast<int>(kMenuDeleteComputers))
        DeleteSelectedComputers(ComputersList());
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
        std::snprintf(more, sizeof(more), kMoreComputersFormat, static_cast<unsigned long>(names.size() - named));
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
