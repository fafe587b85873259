/*
 * Lets a user pick files from a folder and copy them into the console's storage, on top of the
 * shared transfer dialog that the layout below configures. ScanFolder fills the checklist. Label
 * edits keep each storage name free of path characters. OnImport turns the checked rows into copy
 * pairs. Before it copies privilege data, it checks the manage-users grant and saves the stored
 * privilege file in m_privilegeDataBefore; after the copy it records in m_privilegeDataImported
 * whether any privilege data arrived.
 */
#include "console/admin/ImportDlg.h"

#include <vector>

#include "console/admin/CopyMessages.h"
#include "console/admin/FileCopyDlg.h"
#include "console/admin/SafeFileNames.h"
#include "console/app/AppSeams.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/StringResources.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileTransferControls.h"

namespace {

// Characters a group name may not hold: the separators and wildcards that Windows file names also
// refuse.
constexpr char kGroupNameForbidden[] = "\\/:*?\"<>|";

constexpr CTransferDlg::Layout kImportLayout = {
    IDD_IMPORT,         kPrivImportFiles,  kImportReadOnlyNoteText, kImportBrowseInstruction,
    kImportNameHeading, IDC_IMPORT_FOLDER, IDC_IMPORT_LIST,         IDC_IMPORT_START};

} // namespace

bool IsValidGroupName(const std::string& name)
{
    // An empty name passes this test, so OnEndLabelEdit refuses it separately.
    return name.find_first_of(kGroupNameForbidden) == std::string::npos;
}

CImportDlg::CImportDlg(ConsoleServices& console, TransferServices services)
    : CTransferDlg(console, std::move(services), kImportLayout)
{
}

void CImportDlg::ScanFolder()
{
    m_list.Fill(ScanImportFolder(Folder(kFolderTextMax), SnapinFilesNow()));
    // Runs after the fill so the start button matches the rows the scan just produced.
    OnItemChanged();
}

void CImportDlg::OnItemChanged()
{
    // Start is usable only with modify rights and at least one checked row.
    EnableWindow(StartButton(), m_mayModify && m_list.AnyChecked());
}

bool CImportDlg::OnEndLabelEdit(int row, const char* text)
{
    // With a null text there is nothing to check, and the label keeps its old text.
    if (!text)
        return false;
    int message = 0;
    // For example, an empty name gets IDS_FILE_NAME_EMPTY and "a/b" gets
    // IDS_GROUP_NAME_CHARACTERS; otherwise message stays 0 and the edit is accepted.
    if (*text == '\0')
        message = IDS_FILE_NAME_EMPTY;
    else if (!IsValidGroupName(text))
        message = IDS_GROUP_NAME_CHARACTERS;
    if (message == 0)
        return true;
    AppMessageBox(m_hWnd, AppText(message), m_console.Title().c_str(), MB_OK);
    // The editor opens again on the same row once this notification is over.
    PostMessageA(m_list.handle(), LVM_EDITLABELA, static_cast<WPARAM>(row), 0);
    return false;
}

void CImportDlg::OnImport()
{
    if (!m_mayModify) {
        AppMessageBox(m_hWnd, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        return;
    }
    std::vector<TransferChoice> choices;
    bool privilegeData = false;
    for (int row : m_list.CheckedRows()) {
        choices.push_back({m_list.itemText(row, kColumnName), m_list.itemText(row, kColumnFile)});
        // A single privilege-data row is enough to require the extra grant and the saved copy
        // below.
        privilegeData = privilegeData || IsPrivilegeDataName(choices.back().storageName);
    }
    // The console's users and their grants are replaced only by who may manage them.
    if (privilegeData && !HasPrivilege(m_console.Privileges(), kPrivManageUsers, PrivilegeModify)) {
        AppMessageBox(m_hWnd, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        return;
    }
    // The stored privilege file is read before the copy can replace it; if it cannot be read,
    // nothing is imported.
    if (privilegeData && !KeepStoredPrivilegeData())
        return;
    const CopyListBuild build = BuildImportList(Folder(kFolderTextMax), choices);
    // Files that BuildImportList left out are reported before the remaining pairs are copied.
    ShowLeftOutFiles(m_hWnd, m_console.Title().c_str(), build, kUnsafeImportNameReason);

    CFileCopyDlg copy(m_console.FileObjects());
    // Files whose names mark them as privilege data are copied only if their content loads as
    // privilege data.
    copy.CheckContent([](const std::string& name) { return IsPrivilegeDataName(name); },
                      [](HANDLE file) { return LoadsAsPrivilegeData(file); });
    const FileCopyOutcome outcome = copy.Run(true, build.pairs, m_hWnd);
    for (const std::string& name : outcome.copiedNames)
        m_privilegeDataImported = m_privilegeDataImported || IsPrivilegeDataName(name);
    ShowCopyProblems(m_hWnd, m_console.Title().c_str(), outcome);
    // The dialog ends with IDOK even when some copies failed; those problems were shown just
    // above.
    end(IDOK);
}

bool CImportDlg::KeepStoredPrivilegeData()
{
    IFileStorage* storage = nullptr;
    // Each step must succeed, or the warning below follows. A privilege file that does not exist
    // yet still counts as read, because ReadStoredFile reports it with existed left false.
    if (m_console.FileObjects() && SUCCEEDED(m_console.FileObjects()->GetFileStorage(&storage)) && storage &&
        ReadStoredFile(*storage, kPrivilegeDataFile, m_privilegeDataBefore))
        return true;
    AppMessageBox(m_hWnd, kStoredUsersUnreadableText, m_console.Title().c_str(), MB_ICONEXCLAMATION);
    return false;
}
