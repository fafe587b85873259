// The remote-operations view: the pending operations of every computer grouped under
// its name, the "Assign Operation" menus, assigning an operation with its input, and
// deleting operations.
#include "console/computers/ComputerMgrWnd.h"

#include <cstdio>
#include <map>

#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/ComputerNames.h"
#include "console/computers/ComputerRecords.h"
#include "console/computers/GroupedList.h"
#include "console/computers/ListViewRows.h"
#include "console/computers/OperationStatus.h"
#include "console/computers/RemoteOpWizard.h"
#include "console/computers/TextMessageData.h"
#include "console/computers/TextMsgDlg.h"
#include "console/computers/UploadFile.h"
#include "ui/MenuText.h"

namespace {

// Priority given to AddPendingOperation for every operation assigned here.
constexpr long kAssignPriority = 1;
constexpr char kAssignOperationItem[] = "Assign Operation";
constexpr char kDeleteOperationsItem[] = "Delete Operation(s)";
constexpr char kDeleteComputersItem[] = "Delete Selected Computers...";
constexpr char kRefreshItem[] = "Refresh";
constexpr char kCopyAndRunFormat[] = "Copy and run ";
constexpr char kLaunchFormat[] = "Launch ";
constexpr char kInputEllipsis[] = "...";
constexpr char kUploadFailedCaption[] = "Computer Manager";
// Jobs for this many computers or more ask the site for a progress window: 49 computers get none,
// 50 get a ShowProgress call, which may still return none.
constexpr size_t kProgressFromComputers = 50;
// Takes the description, the computer count and the HRESULT as eight hex digits; used when the
// first write already failed.
constexpr char kNotStoredFormat[] =
    "The operation \"%s\" could not be stored for any of the %zu computers (error 0x%08lX): another program may be "
    "holding the computer list, or it is damaged.\n\nNothing was assigned.";
// Takes the description, how many were stored, the total and the HRESULT, in that order.
constexpr char kPartlyStoredFormat[] =
    "The operation \"%s\" was stored for %zu of the %zu computers; then the computer list refused it (error "
    "0x%08lX): another program may be holding it, or it is damaged.\n\nThe other computers were not assigned it.";
constexpr char kUploadFailedFormat[] =
    "The program %s could not be copied to the storage location (error 0x%08lX).\n\nNo operation was assigned.";

// The name under which a program is stored: its file name behind a backslash.
std::string StoredNameOf(const std::string& path)
{
    // For example, "C:\Tools\setup.exe" gives "\setup.exe", and a bare "setup.exe" with no
    // backslash also gives "\setup.exe".
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? "\\" + path : path.substr(slash);
}

} // namespace

// Builds one submenu per application, each holding that application's operation schema items. The
// std::map gives operations that share an application name one submenu and orders the submenus by
// name. Each item's command ID is its schema_id, which the default cases of
// RunOperationsMenuCommand and RunDropDownCommand pass to AssignOperation.
HMENU CComputerMgrWnd::BuildAssignOperationMenu() const
{
    std::map<std::string, HMENU> byApplication;
    for (const SchemaItem& item : m_schemaItems) {
        if (item.type != SchemaItemOperation)
            continue;
        std::string application;
        GetApplicationName(item.app_id, application);
        // operator[] inserts a null handle for an application not seen yet, so its popup is
        // created on first use.
        HMENU& sub = byApplication[application];
        if (sub == nullptr)
            sub = CreatePopupMenu();
        // The name field may fill its array without a NUL, so strnlen stops at the array's size.
        std::string text = ui::menuItemText(std::string_view(item.name, strnlen(item.name, sizeof(item.name))));
        // Items that need input (a program file, a program path or a text message) get an
        // ellipsis, because AskOperationInput opens a dialog for them.
        if (item.flags & (kInputProgramFile | kInputProgramPath | kInputTextMessage))
            text += kInputEllipsis;
        AppendMenuA(sub, MF_STRING, static_cast<UINT_PTR>(item.schema_id), text.c_str());
    }
    HMENU menu = CreatePopupMenu();
    // Once appended as popups, the submenus belong to menu, and destroying menu destroys them with
    // it.
    for (const auto& [application, sub] : byApplication)
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), application.c_str());
    return menu;
}

// Serves right clicks on both the computers list and the operations list. The assign and
// delete-operations items appear only while the clicked list has a selection; Delete Computers and
// Refresh are always present.
HMENU CComputerMgrWnd::BuildOperationsMenu(const ui::ListViewCtrl& clicked) const
{
    HMENU menu = CreatePopupMenu();
    if (clicked.selectedCount() > 0) {
        // Assigning needs the remote-operations privilege from every view.
        AppendMenuA(menu, MF_POPUP | (m_canManageOperations ? 0u : MF_GRAYED),
                    reinterpret_cast<UINT_PTR>(BuildAssignOperationMenu()), kAssignOperationItem);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        // Operations are deleted only where their rows are.
        const bool operationRows = clicked.handle() == OperationsList().handle();
        AppendMenuA(menu, MF_STRING | (operationRows ? 0u : MF_GRAYED), kMenuDeleteOperations, kDeleteOperationsItem);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    // Without the delete-computers right the item is grayed, not hidden.
    AppendMenuA(menu, MF_STRING | (m_canDeleteComputers ? 0u : MF_GRAYED), kMenuDeleteComputers, kDeleteComputersItem);
    AppendMenuA(menu, MF_STRING, kMenuRefreshOperations, kRefreshItem);
    return menu;
}

void CComputerMgrWnd::OnOperationsRClick(const ui::ListViewCtrl& clicked)
{
    handles::Menu menu(BuildOperationsMenu(clicked));
    const POINT at = CursorPos();
    // With TPM_NONOTIFY and TPM_RETURNCMD the choice comes back as the return value, 0 when the
    // menu was dismissed, instead of arriving as a message.
    const int command = m_site.TrackPopupMenu(m_hWnd, menu.get(), TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y);
    // Tracking the menu runs a message loop during which the window can be destroyed, so the
    // command runs only while the window exists.
    if (isWindow())
        RunOperationsMenuCommand(clicked, static_cast<UINT>(command));
}

// Command 0 does nothing. Every other command except Delete Computers ends by refreshing the
// clicked view: the computers list or the operations list.
void CComputerMgrWnd::RunOperationsMenuCommand(const ui::ListViewCtrl& clicked, UINT command)
{
    const bool fromComputers = clicked.handle() == ComputersList().handle();
    switch (command) {
    case 0:
        return;
    case kMenuRefreshOperations:
        // Binds the computer list again if it was lost, so the refresh below can read it.
        BindAgainIfUnbound();
        break;
    case kMenuDeleteOperations:
        if (!fromComputers)
            DeleteSelectedOperations();
        break;
    case kMenuDeleteComputers:
        DeleteSelectedComputers(clicked);
        return; // it refreshes every view that lists computers
    // Any other command is a schema_id from the Assign Operation submenu.
    default:
        if (m_canManageOperations)
            AssignOperation(clicked, command);
        break;
    }
    if (fromComputers)
        RefreshComputers();
    else
        RefreshOperations();
}

// rcButton is in the toolbar's client coordinates, so its bottom-left corner is converted to
// screen coordinates to open the menu just under the button.
void CComputerMgrWnd::OnToolbarDropDown(NMTOOLBARA* info)
{
    handles::Menu menu(BuildAssignOperationMenu());
    POINT at{info->rcButton.left, info->rcButton.bottom};
    ClientToScreen(info->hdr.hwndFrom, &at);
    const int command = m_site.TrackPopupMenu(m_hWnd, menu.get(), TPM_RETURNCMD, at.x, at.y);
    menu.reset();
    if (isWindow())
        RunDropDownCommand(static_cast<UINT>(command));
}

// The drop-down belongs to no list, so each command acts on whichever view is visible.
void CComputerMgrWnd::RunDropDownCommand(UINT command)
{
    const bool computersShown = VisibleView() == kComputersView;
    switch (command) {
    case 0:
        return;
    case kMenuRefreshOperations:
        computersShown ? RefreshComputers() : RefreshOperations();
        return;
    case kMenuDeleteOperations:
        if (computersShown) {
            RefreshComputers();
        } else {
            DeleteSelectedOperations();
        }
        RefreshOperations();
        return;
    case kMenuRunWizard:
        // The wizard needs the computer list; without one the command does nothing.
        if (m_list != nullptr) {
            CRemoteOpWizard wizard(*m_list, m_console, m_site);
            wizard.Run();
        }
        return;
    default:
        // Without the remote-operations right the choice is dropped with no message.
        if (!m_canManageOperations)
            return;
        AssignOperation(computersShown ? ComputersList() : OperationsList(), command);
        computersShown ? RefreshComputers() : RefreshOperations();
        return;
    }
}

// Collects the input the item asks for. A program item gets its chosen path as NUL-terminated
// bytes; a text-message item gets the bytes BuildTextMessageData makes. Returns false on cancel, a
// changed binding or a failed upload. An item with no input flags returns true with data empty.
bool CComputerMgrWnd::AskOperationInput(const SchemaItem& item, unsigned binding, std::string& description,
                                        std::vector<BYTE>& data)
{
    HWND owner = GetActiveWindow();
    if (item.flags & (kInputProgramFile | kInputProgramPath)) {
        std::string path;
        // The file dialog is modal and lets the window close or bind another store, so StillBound
        // is checked right after it.
        if (!m_site.ChooseProgramFile(owner, path) || !StillBound(binding))
            return false;
        data.assign(path.begin(), path.end());
        data.push_back('\0');
        // A program file is also uploaded under StoredNameOf(path); a program path is only
        // described.
        if (item.flags & kInputProgramFile) {
            description = kCopyAndRunFormat + path;
            const HRESULT hr = UploadFileToStorage(m_console.FileObjects(), path.c_str(), StoredNameOf(path).c_str());
            if (FAILED(hr)) {
                // Leaves room for the format, the path and the eight hex digits.
                std::vector<char> text(path.size() + sizeof(kUploadFailedFormat) + 16);
                std::snprintf(text.data(), text.size(), kUploadFailedFormat, path.c_str(),
                              static_cast<unsigned long>(hr));
                m_site.ShowMessageBox(m_hWnd, text.data(), kUploadFailedCaption, MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
        } else {
            description = kLaunchFormat + path;
        }
    }
    // When this flag is set too, the message bytes replace any path stored above, but the
    // description stays as set.
    if (item.flags & kInputTextMessage) {
        CTextMsgDlg dialog;
        if (m_site.RunDialog(dialog, CTextMsgDlg::kTemplateId, owner) != IDOK)
            return false;
        data = BuildTextMessageData(dialog.Text(), dialog.Kind(), dialog.Options());
    }
    return true;
}

// Adds one pending operation to each selected computer, all sharing one description and one set of
// input data. Stops at the first failed write, or when the user cancels the progress window.
void CComputerMgrWnd::AssignOperation(const ui::ListViewCtrl& view, UINT command)
{
    if (m_list == nullptr)
        return;
    // A std::set, so a computer with several selected rows is written once, and the computers are
    // visited in name order.
    const std::set<std::string> computers = SelectedComputers(view);
    if (computers.empty())
        return;
    const SchemaItem* found = FindSchemaItem(static_cast<long>(command));
    if (found == nullptr)
        return;
    // The window's list of items is emptied when it closes, which a dialog below lets
    // happen: the item is kept by value.
    const SchemaItem item = *found;
    // Every later step is checked against this binding count with StillBound.
    const unsigned binding = Binding();
    std::string description(item.name, strnlen(item.name, sizeof(item.name)));
    std::vector<BYTE> data;
    if (!AskOperationInput(item, binding, description, data) || !StillBound(binding))
        return;

    PendingOperation op{};
    op.app_id = item.app_id;
    op.id = item.id;
    op.status = PendingOpPending;
    // op points into description and data, which outlive the loop; the size counts the terminating
    // NUL.
    op.description = description.data();
    op.description_size = static_cast<long>(description.size() + 1);
    op.data = data.empty() ? nullptr : data.data();
    op.data_size = static_cast<long>(data.size());
    // Each computer's operation is a write of its own to the store, which takes a
    // while for thousands: the user sees how far it got and may stop it there.
    std::unique_ptr<ui::JobProgress> progress;
    if (computers.size() >= kProgressFromComputers)
        progress = m_site.ShowProgress(m_hWnd, static_cast<int>(computers.size()));
    size_t stored = 0;
    HRESULT failure = S_OK;
    for (const std::string& computer : computers) {
        // Cancellation and rebinding are checked only when a progress window exists.
        if (progress != nullptr) {
            progress->SetText(computer.c_str());
            if (progress->IsCancelled() || !StillBound(binding))
                break;
        }
        long opId = 0;
        failure = m_list->AddPendingOperation(computer.c_str(), &op, kAssignPriority, &opId);
        // A store that refused one refuses the next the same way, a locked one only
        // after the same wait.
        if (FAILED(failure))
            break;
        // For example, a failure at the fourth of ten computers leaves stored at 3, reported as "3
        // of the 10".
        ++stored;
        if (progress != nullptr)
            progress->Step();
    }
    // The progress window goes away before any message box appears.
    progress.reset();
    // Cancelling breaks before the next write, so failure still holds a success code and nothing
    // is reported.
    if (FAILED(failure) && StillBound(binding))
        ReportUnstoredOperation(description, stored, computers.size(), failure);
}

// Shows the not-stored text when stored is 0, and the partly-stored text otherwise.
void CComputerMgrWnd::ReportUnstoredOperation(const std::string& description, size_t stored, size_t computers,
                                              HRESULT failure)
{
    // Sized to fit either format plus the description and the numbers.
    std::vector<char> text(sizeof(kNotStoredFormat) + sizeof(kPartlyStoredFormat) + description.size() + 64);
    if (stored == 0)
        std::snprintf(text.data(), text.size(), kNotStoredFormat, description.c_str(), computers,
                      static_cast<unsigned long>(failure));
    else
        std::snprintf(text.data(), text.size(), kPartlyStoredFormat, description.c_str(), stored, computers,
                      static_cast<unsigned long>(failure));
    m_site.ShowMessageBox(m_hWnd, text.data(), kUploadFailedCaption, MB_OK | MB_ICONEXCLAMATION);
}
