/*
 * Runs the import window: scans the chosen folder into a check list, vets typed names, and on
 * Start builds the copy list, copies it through the file copy window and reports what was left out
 * or failed. The console-user file goes its own way: it needs the manage-users privilege, its
 * stored copy is read first, and its bytes are kept for the opener instead of being copied. The
 * storage prefix, measured once at construction, feeds both the name check and the list build.
 */
#include "console/transfers/ImportDlg.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "console/transfers/CopyMessages.h"
#include "console/transfers/FileCopyDlg.h"
#include "console/storage/SafeFileNames.h"
#include "console/storage/StoragePaths.h"
#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/StringResources.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileTransferControls.h"

namespace {

// The characters a Windows file name may not hold.
constexpr char kGroupNameForbidden[] = "\\/:*?\"<>|";

constexpr CTransferDlg::Layout kImportLayout = {
    IDD_IMPORT,         kPrivImportFiles,  kImportReadOnlyNoteText, kImportBrowseInstruction,
    kImportNameHeading, IDC_IMPORT_FOLDER, IDC_IMPORT_LIST,         IDC_IMPORT_START};

} // namespace

bool IsValidGroupName(const std::string& name)
{
    return name.find_first_of(kGroupNameForbidden) == std::string::npos;
}

CImportDlg::CImportDlg(ConsoleServices& console, TransferServices services)
    : CTransferDlg(console, std::move(services), kImportLayout),
      m_storagePrefix(StoragePrefixLength(LocalStorageFolder(console.FileObjects())))
{
}

void CImportDlg::ScanFolder()
{
    // Start is judged again because the new rows replace the ticks it was judged on.
    m_list.Fill(ScanImportFolder(Folder(kFolderTextMax), SnapinFilesNow()));
    OnItemChanged();
}

void CImportDlg::OnItemChanged()
{
    EnableWindow(StartButton(), m_mayModify && m_list.AnyChecked());
}

bool CImportDlg::OnEndLabelEdit(int row, const char* text)
{
    // A null text is a cancelled edit, and the old label stays.
    if (!text)
        return false;
    std::string refused;
    if (*text == '\0') {
        refused = AppText(IDS_FILE_NAME_EMPTY);
    } else if (!IsValidGroupName(text)) {
        refused = AppText(IDS_GROUP_NAME_CHARACTERS);
    } else if (const char* reason = ImportNameRefusal(text, m_storagePrefix)) {
        // Room for the format and both texts; the second resize trims to the length written. With
        // a one-character text and reason, that is sizeof minus three.
        refused.resize(sizeof kRefusedImportNameText + std::strlen(text) + std::strlen(reason));
        refused.resize(static_cast<std::size_t>(
            std::snprintf(refused.data(), refused.size(), kRefusedImportNameText, text, reason)));
    } else {
        return true;
    }
    Prompt().Tell(m_hWnd, refused.c_str(), m_console.Title().c_str(), MB_OK);
    // The editor opens again on the same row once this notification is over.
    PostMessageA(m_list.handle(), LVM_EDITLABELA, static_cast<WPARAM>(row), 0);
    return false;
}

void CImportDlg::OnImport()
{
    if (!m_mayModify) {
        Prompt().Tell(m_hWnd, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        return;
    }
    std::vector<TransferChoice> choices;
    bool privilegeData = false;
    for (int row : m_list.CheckedRows()) {
        choices.push_back({m_list.itemText(row, kColumnName), m_list.itemText(row, kColumnFile)});
        privilegeData = privilegeData || IsPrivilegeDataName(choices.back().storageName);
    }
    // The console's users and their grants are replaced only by who may manage them.
    if (privilegeData && !HasPrivilege(m_console.Privileges(), kPrivManageUsers, PrivilegeModify)) {
        Prompt().Tell(m_hWnd, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        return;
    }
    // Read before anything is copied, so a refusal here leaves the storage as it was.
    if (privilegeData && !KeepStoredPrivilegeData())
        return;
    const CopyListBuild build = BuildImportList(Folder(kFolderTextMax), choices, m_storagePrefix);
    ShowLeftOutFiles(m_hWnd, m_console.Title().c_str(), build, kUnsafeImportNameReason);

    // The console's users are not sent with the others: they are stored only once
    // someone has signed in to them. Of two rows for them the later one counts, as
    // it would have replaced the earlier.
    std::vector<FileCopyPair> pairs;
    const FileCopyPair* users = nullptr;
    // users points into build.pairs, which outlives every use of it below.
    for (const FileCopyPair& pair : build.pairs) {
        if (IsPrivilegeDataName(pair.destination))
            users = &pair;
        else
            pairs.push_back(pair);
    }
    std::optional<FileCopyProblem> usersProblem;
    if (users) {
        std::string bytes;
        const TransferResult taken = TakePrivilegeData(users->source, bytes);
        // A missing users file is passed over silently; any other failure is reported with the
        // rest.
        if (taken == TransferResult::Copied)
            m_importedPrivilegeData = std::move(bytes);
        else if (taken != TransferResult::SourceMissing)
            usersProblem = FileCopyProblem{users->destination, taken};
    }

    FileCopyOutcome outcome;
    // With only the users file chosen, no copy window opens and the outcome stays empty.
    if (!pairs.empty())
        outcome = CFileCopyDlg(m_console.FileObjects()).Run(true, pairs, m_hWnd);
    if (usersProblem)
        outcome.problems.insert(outcome.problems.begin(), *usersProblem);
    ShowCopyProblems(m_hWnd, m_console.Title().c_str(), outcome);
    // Ends with IDOK whatever the outcome; failures have already been reported.
    end(IDOK);
}

bool CImportDlg::KeepStoredPrivilegeData()
{
    IFileStorage* storage = nullptr;
    // Each test guards the next: no server, a failed call or a null storage all lead to the
    // message below.
    if (m_console.FileObjects() && SUCCEEDED(m_console.FileObjects()->GetFileStorage(&storage)) && storage &&
        ReadStoredFile(*storage, kPrivilegeDataFile, m_privilegeDataBefore))
        return true;
    Prompt().Tell(m_hWnd, kStoredUsersUnreadableText, m_console.Title().c_str(), MB_ICONEXCLAMATION);
    return false;
}
