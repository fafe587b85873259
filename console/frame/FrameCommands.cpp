/*
 * Runs the frame's menu commands against a FrameCommandTargets, so each one reaches windows,
 * snap-ins and servers only through it. RunFrameCommand maps each fixed id to its command. Any
 * other id is split into a side-bar band and a low byte for the snap-ins' Help items. Commands
 * that need a privilege check it first and stop when it is lacking. Server errors end in a box
 * over the frame, not a returned code.
 */
#include "console/frame/FrameCommands.h"

#include "console/app/ConsoleServices.h"

#include <commctrl.h>
#include <shellapi.h>

#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/StringResources.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "console/snapins/SnapinMgr.h"
#include "ui/MdiFrame.h"
#include "ui/ModalWindow.h"

namespace {

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Zero means failure and MAX_PATH means the name was cut, so either gives an empty folder and
    // no update is started.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string folder(path, length);
    size_t slash = folder.find_last_of("\\/");
    // The folder is everything before the last slash of either kind, without the slash itself.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

void ShowAccessRefusal(HWND frame)
{
    Prompt().Tell(frame, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
}

} // namespace

void SaveSettingsCommand(const FrameCommandTargets& targets)
{
    // The test wakes a server that went quiet; its answer does not decide the save.
    if (targets.console.FileObjects() != nullptr)
        targets.console.FileObjects()->TestConnection(FALSE);
    // Without a snap-in manager, only the connection test runs.
    if (targets.snapins != nullptr)
        targets.snapins->SaveAll();
}

void PrintWindowCommand(const FrameCommandTargets& targets)
{
    // Nothing is sent when activeMdiChild gives no window.
    if (HWND child = ui::activeMdiChild(targets.mdiClient))
        SendMessageA(child, kChildPrintMessage, 0, 0);
}

void ChangePasswordCommand(const FrameCommandTargets& targets)
{
    if (!CheckCommandPrivilege(targets.console.Privileges(), targets.frame, kPrivChangePassword))
        return;
    HRESULT changed = E_FAIL;
    {
        // The ModalWindow lives only for the call, and the scope ends it before any box is shown.
        const ui::ModalWindow passwordWindow;
        changed = targets.console.Privileges()->ChangePassword(targets.console.UserName().c_str(),
                                                               GetForegroundWindow());
    }
    // E_ABORT ends the command with no box at all, unlike a failure.
    if (changed == E_ABORT)
        return;
    if (FAILED(changed)) {
        Prompt().Tell(targets.frame, kPasswordChangeErrorText, targets.console.Title().c_str(), MB_ICONHAND);
        return;
    }
    // The change is reported as done only once the privilege data is saved too; a failed save gets
    // its own box.
    const bool saved = targets.console.SavePrivilegeData();
    if (!saved)
        Prompt().Tell(targets.frame, kPasswordSaveErrorText, targets.console.Title().c_str(), MB_ICONHAND);
    else
        Prompt().Tell(targets.frame, kPasswordChangedText, targets.console.Title().c_str(), MB_ICONINFORMATION);
}

void ManageUsersCommand(const FrameCommandTargets& targets)
{
    bool readOnly = false;
    // Modify is checked before view, so a user with both gets the editable manager.
    if (HasPrivilege(targets.console.Privileges(), kPrivManageUsers, PrivilegeModify)) {
        readOnly = false;
    } else if (HasPrivilege(targets.console.Privileges(), kPrivManageUsers, PrivilegeView)) {
        readOnly = true;
    } else {
        ShowAccessRefusal(targets.frame);
        return;
    }
    HRESULT shown = E_FAIL;
    {
        const ui::ModalWindow userManager;
        shown = targets.console.Privileges()->ShowUserManager(targets.frame, kUserManagerTitle,
                                                              readOnly ? TRUE : FALSE);
    }
    // Only an editable run that reports success can have changed the users; a
    // read-only viewer must not write the storage's user file.
    if (FAILED(shown) || readOnly || targets.console.FileObjects() == nullptr)
        return;
    // The administrator's changes live only in this console until they are saved: a
    // save that fails (another console wrote the users meanwhile, the storage is
    // away) must not pass for done.
    IFileStorage* storage = nullptr;
    // A null storage from a call that reported success still counts as a failed save.
    if (FAILED(targets.console.FileObjects()->GetFileStorage(&storage)) || storage == nullptr ||
        FAILED(targets.console.Privileges()->Save(storage, kPrivilegeDataFile)))
        Prompt().Tell(targets.frame, kUsersSaveErrorText, targets.console.Title().c_str(), MB_ICONHAND);
}

void SwitchSecurityCommand(const FrameCommandTargets& targets)
{
    if (!CheckCommandPrivilege(targets.console.Privileges(), targets.frame, kPrivDisableAllSecurity))
        return;
    if (targets.console.FileObjects() == nullptr)
        return;
    // Unknown counts as on: the way that asks before it changes anything.
    bool enabled = true;
    targets.console.FileObjects()->GetSecurityEnabled(&enabled);
    if (enabled) {
        // A missing string still asks, with an empty question under the console's title.
        const char* question = AppString(kIdsDisableAllSecurity);
        if (Prompt().Tell(targets.frame, question != nullptr ? question : "", targets.console.Title().c_str(),
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
        targets.console.FileObjects()->SetSecurityEnabled(FALSE);
        // The snap-ins are told only after the servers' setting has changed, and only when a
        // manager is present.
        if (targets.snapins != nullptr)
            targets.snapins->NotifySecurityChanged(false);
    } else {
        // Turning security back on asks nothing.
        targets.console.FileObjects()->SetSecurityEnabled(TRUE);
        if (targets.snapins != nullptr)
            targets.snapins->NotifySecurityChanged(true);
    }
}

void RestoreOpenWindowsCommand(const FrameCommandTargets& targets)
{
    if (targets.windowPopup == nullptr)
        return;
    const bool wasChecked = (GetMenuState(targets.windowPopup, ID_WINDOW_RESTORE_OPEN, MF_BYCOMMAND) & MF_CHECKED) != 0;
    // The check flips and the stored value follows its new state: checked before gives 0 and an
    // unchecked item, unchecked before gives 1 and a checked one.
    const DWORD value = wasChecked ? 0 : 1;
    CheckMenuItem(targets.windowPopup, ID_WINDOW_RESTORE_OPEN, MF_BYCOMMAND | (value ? MF_CHECKED : MF_UNCHECKED));
    targets.console.WriteUserValue(kRestoreWindowsValue, &value, sizeof value);
}

void OnlineUpdateCommand(const FrameCommandTargets& targets)
{
    if (!CheckCommandPrivilege(targets.console.Privileges(), targets.frame, kPrivOnlineUpdates))
        return;
    // By full path from the console's own folder: a bare name would be looked for
    // in the current folder and along the search path first.
    std::string folder = targets.programFolder.empty() ? ProgramFolder() : targets.programFolder;
    if (folder.empty())
        return;
    // A folder from ProgramFolder never ends in a slash, so one is put between it and the
    // program's name.
    const std::string program = folder + "\\" + kUpdateProgram;
    // A test's shellExecute takes the place of ShellExecuteA; the real call shows the program
    // normally, and its result is not looked at.
    if (targets.shellExecute)
        targets.shellExecute(targets.frame, "open", program.c_str());
    else
        ShellExecuteA(targets.frame, "open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void SnapinHelpCommand(const FrameCommandTargets& targets, int band, bool second)
{
    if (targets.sideBar == nullptr || targets.snapins == nullptr)
        return;
    REBARBANDINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = RBBIM_LPARAM;
    // A band index the side bar does not have fails the query, and no Help item runs.
    if (!SendMessageA(targets.sideBar, RB_GETBANDINFOA, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info)))
        return;
    // The host ignores any value that is not one of its records.
    auto* record = reinterpret_cast<SnapinRecord*>(info.lParam);
    if (second)
        targets.snapins->InvokeHelpItem2(record);
    else
        targets.snapins->InvokeHelpItem1(record);
}

bool IsSnapinBandCommand(HWND sideBar, HWND control)
{
    // IsChild holds for any descendant, so a control nested deep inside a band counts too.
    return control != nullptr && sideBar != nullptr && (control == sideBar || IsChild(sideBar, control) != FALSE);
}

bool RunFrameCommand(const FrameCommandTargets& targets, WORD id)
{
    switch (id) {
    case ID_FILE_SAVE_SETTINGS:
        SaveSettingsCommand(targets);
        return true;
    case ID_FILE_PRINT_WINDOW:
        PrintWindowCommand(targets);
        return true;
    case ID_FILE_CHANGE_PASSWORD:
        ChangePasswordCommand(targets);
        return true;
    case ID_FILE_MANAGE_USERS:
        ManageUsersCommand(targets);
        return true;
    case ID_FILE_DISABLE_SECURITY:
        SwitchSecurityCommand(targets);
        return true;
    case ID_WINDOW_RESTORE_OPEN:
        RestoreOpenWindowsCommand(targets);
        return true;
    case ID_HELP_ONLINE_UPDATE:
        OnlineUpdateCommand(targets);
        return true;
    case ID_FILE_IMPORT:
        RunImportWindow(targets, GetActiveWindow());
        return true;
    case ID_FILE_EXPORT:
        RunExportWindow(targets, GetActiveWindow());
        return true;
    case ID_NETWORK_SETTINGS:
        RunStorageSettingsWindow(targets, GetActiveWindow());
        return true;
    case ID_NETWORK_GROUP_MANAGER:
        RunGroupManagerWindow(targets, GetActiveWindow());
        return true;
    case ID_NETWORK_REPLICATION:
        RunReplicationWindow(targets, GetActiveWindow());
        return true;
    case ID_HELP_ABOUT:
        RunAboutBox(targets, GetActiveWindow());
        return true;
    case ID_NETWORK_CURRENT_USER:
        RunCurrentUserWindow(targets, GetActiveWindow());
        return true;
    default:
        break;
    }
    // Example: id 0x0521 splits into low byte 0x21 and band 5, which runs band 5's second Help
    // item; 0x0520 runs its first.
    const WORD low = id & 0xFF;
    const int band = id >> 8;
    // Ids handled by the switch above never reach this split, so a fixed command whose low byte
    // matches still runs as itself.
    if ((low == kHelpItem1Low || low == kHelpItem2Low) && band <= kLastHelpBand) {
        SnapinHelpCommand(targets, band, low == kHelpItem2Low);
        return true;
    }
    return false;
}
