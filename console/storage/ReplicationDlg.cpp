/*
 * Shows and stores the replication settings: the network-wide switch from the file-objects server
 * and this computer's override from per-user values. onInit fills the three check boxes and the
 * folder label and sets the privilege flags. onButtonClicked keeps the this-computer box enabled
 * only while the override is ticked. onOK gathers the ticks into a ReplicationChoice, adds the
 * replication folder when this computer replicates, and passes it to StoreReplicationChoice; the
 * dialog closes only when everything was stored.
 */
#include "console/storage/ReplicationDlg.h"

#include <cstring>
#include <string>

#include "console/storage/FolderPath.h"
#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/StringResources.h"
#include "console/app/SettingsKeys.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/ReplicationIds.h"
#include "ui/ResourceModule.h"

namespace {

constexpr char kReplicationSubfolder[] = "repl";
constexpr size_t kFolderLabelMax = 259;

constexpr char kNothingStoredText[] =
    "The replication settings were not stored; every setting keeps its previous value:";
constexpr char kNotAllStoredText[] =
    "The replication settings were not all stored, and the ones written before the failure could not be put "
    "back; open Replication Settings again to check them:";
constexpr char kNoInstallationFolderText[] =
    "This computer's replication folder cannot be stored: the console's installation folder (the per-user value "
    "\"Path\") is missing or not a full path. Nothing was changed.";
constexpr char kUnreadableInstallationFolderText[] =
    "This computer's replication folder cannot be stored: the console's installation folder (the per-user value "
    "\"Path\") could not be read. Nothing was changed.";
constexpr char kInstallationFolderValue[] = "Path";

// The installation folder as stored, up to its first NUL: a value stored without one
// ends where its bytes end. A folder too long for the console's buffers is none.
RegistryRead ReadInstallationFolder(ConsoleServices& services, std::string& folder)
{
    RegistryValueCopy value;
    const RegistryRead read = services.ReadWholeUserValue(kInstallationFolderValue, value);
    if (read != RegistryRead::Read)
        return read;
    // The copied bytes need not end in a NUL, so strnlen stops at the copy's size. A folder of
    // kTextBufferSize characters or more comes back empty, while the result stays Read.
    const auto* bytes = reinterpret_cast<const char*>(value.data.data());
    folder.assign(bytes, strnlen(bytes, value.data.size()));
    if (folder.size() >= kTextBufferSize)
        folder.clear();
    return read;
}

} // namespace

CReplicationDlg::CReplicationDlg(ConsoleServices& services, int opening) : m_services(services), m_opening(opening)
{
}

INT_PTR CReplicationDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_REPLICATION, owner);
}

bool CReplicationDlg::IsTicked(int id) const
{
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

void CReplicationDlg::EnableThisComputerBox()
{
    EnableWindow(m_thisComputer, IsTicked(IDC_REPL_OVERRIDE) ? TRUE : FALSE);
}

bool CReplicationDlg::onInit()
{
    centerWindow();
    // Denied ends the dialog at once with IDCANCEL. Any access other than Full still shows the
    // settings, but with the boxes disabled.
    const WindowAccess access = CheckWindowPrivilege(m_services.Privileges(), m_hWnd, kPrivReplication);
    m_mayRead = access != WindowAccess::Denied;
    m_mayWrite = access == WindowAccess::Full;
    if (!m_mayRead) {
        end(IDCANCEL);
        return true;
    }
    m_networkWide = item(IDC_REPL_NETWORK_WIDE);
    m_thisComputer = item(IDC_REPL_THIS_COMPUTER);
    m_override = item(IDC_REPL_OVERRIDE);
    m_folderLabel = item(IDC_REPL_FOLDER_LABEL);

    BOOL networkWide = FALSE;
    char folder[kTextBufferSize] = {};
    if (IFileObjects* files = m_services.FileObjects()) {
        if (FAILED(files->GetReplicationEnabled(&networkWide)))
            networkWide = FALSE;
        // One byte is held back and set to NUL below, so the folder always ends inside the buffer.
        // A failed query shows no folder and leaves the network-wide box unticked.
        if (FAILED(files->GetReplicationFolder(folder, sizeof folder - 1)))
            folder[0] = '\0';
    }
    folder[sizeof folder - 1] = '\0';
    // The proposal ticks the network-wide box even when the server reports it off; nothing is
    // stored until OK.
    if (networkWide || m_opening == kProposeReplication)
        CheckDlgButton(m_hWnd, IDC_REPL_NETWORK_WIDE, BST_CHECKED);

    std::string label = std::string(AppText(IDS_REPLICATION_DIRECTORY)) + " " + folder;
    // The caption and the folder together are cut to 259 characters, so a long folder loses its
    // end.
    if (label.size() > kFolderLabelMax)
        label.resize(kFolderLabelMax);
    SetWindowTextA(m_folderLabel, label.c_str());

    // The this-computer tick comes from ReplEnable only while ReplOverride is set. With the
    // override off, the box starts unticked whatever ReplEnable holds.
    if (m_services.ReadUserNumber(kReplOverrideValue) != 0) {
        CheckDlgButton(m_hWnd, IDC_REPL_OVERRIDE, BST_CHECKED);
        if (m_services.ReadUserNumber(kReplEnableValue) != 0)
            CheckDlgButton(m_hWnd, IDC_REPL_THIS_COMPUTER, BST_CHECKED);
    }
    EnableThisComputerBox();

    // This runs after EnableThisComputerBox, which would otherwise enable the this-computer box
    // again for a read-only user.
    if (!m_mayWrite) {
        for (HWND box : {m_networkWide, m_override, m_thisComputer})
            EnableWindow(box, FALSE);
    }
    return true;
}

bool CReplicationDlg::onButtonClicked(WORD id)
{
    // Other ids return false and are left to the base dialog.
    if (id != IDC_REPL_NETWORK_WIDE && id != IDC_REPL_THIS_COMPUTER && id != IDC_REPL_OVERRIDE)
        return false;
    // A ticked box that goes disabled keeps its tick.
    EnableThisComputerBox();
    return true;
}

void CReplicationDlg::onOK()
{
    // A read-only user leaves through OK as through Cancel, and nothing is written.
    if (!m_mayWrite) {
        end(IDCANCEL);
        return;
    }
    ReplicationChoice choice;
    choice.networkWide = IsTicked(IDC_REPL_NETWORK_WIDE);
    choice.overrideNetworkWide = IsTicked(IDC_REPL_OVERRIDE);
    choice.thisComputer = IsTicked(IDC_REPL_THIS_COMPUTER);
    // The folder is built only when both boxes are ticked, which is the only case in which
    // ReplicationChoice stores it.
    if (choice.overrideNetworkWide && choice.thisComputer) {
        // Without the installation folder "repl" alone would name a folder relative
        // to whatever folder the reader happens to run in.
        std::string path;
        // A key that cannot be read says nothing of what it holds: "missing" would
        // send the user looking for a value that may well be there.
        if (ReadInstallationFolder(m_services, path) == RegistryRead::Failed) {
            Box(kUnreadableInstallationFolderText);
            return;
        }
        if (!IsAbsoluteFolder(path)) {
            Box(kNoInstallationFolderText);
            return;
        }
        choice.folder = WithTrailingBackslash(path) + kReplicationSubfolder;
    }

    // On failure the dialog stays open with the user's ticks, so OK can be tried again.
    const ReplicationStoreResult result = StoreReplicationChoice(m_services, choice);
    if (result.stored()) {
        end(IDOK);
        return;
    }
    // putBack true means every earlier write was undone and nothing changed. False means some
    // values may already hold the new choice. Either text is followed by the failed step's phrase
    // and a full stop.
    Box((std::string(result.putBack ? kNothingStoredText : kNotAllStoredText) + "\n" + result.failed + ".").c_str());
}

void CReplicationDlg::Box(const char* text) const
{
    Prompt().Tell(m_hWnd, text, m_services.Title().c_str(), MB_ICONHAND);
}

void CReplicationDlg::onCancel()
{
    end(IDCANCEL);
}
