/*
 * Runs the export dialog on CTransferDlg with the export layout. Choosing a folder refills the
 * file list and measures the folder's free space, and each tick change recomputes the required
 * size and enables Start only while it fits. Start builds the copy list from the ticked rows,
 * reports the rows left out, runs the file copy, reports its problems and ends the dialog.
 */
#include "console/transfers/ExportDlg.h"

#include <string>
#include <vector>

#include "console/transfers/CopyMessages.h"
#include "console/transfers/FileCopyDlg.h"
#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "ui/WaitCursor.h"

namespace {

constexpr CTransferDlg::Layout kExportLayout = {
    IDD_EXPORT,         kPrivExportFiles,  kExportReadOnlyNoteText, kExportBrowseInstruction,
    kExportNameHeading, IDC_EXPORT_FOLDER, IDC_EXPORT_LIST,         IDC_EXPORT_START};

bool DiskFreeSpace(const std::string& folder, ULONGLONG& free)
{
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr))
        return false;
    free = available.QuadPart;
    return true;
}

} // namespace

CExportDlg::CExportDlg(ConsoleServices& console, TransferServices services)
    : CTransferDlg(console, std::move(services), kExportLayout)
{
}

void CExportDlg::OnFolderChosen()
{
    FillFileList();
    UpdateFreeSpace();
}

void CExportDlg::FillFileList()
{
    m_list.Fill(ListExportRows(m_console.FileObjects(), SnapinFilesNow()));
}

void CExportDlg::UpdateFreeSpace()
{
    const ui::WaitCursor wait;
    std::string folder = Folder(kFolderTextMax + 1);
    ULONGLONG available = 0;
    if (folder.empty()) {
        m_freeSpace = 0;
        SetDlgItemTextA(m_hWnd, IDC_EXPORT_AVAILABLE, kFreeSpaceUnknown);
    } else {
        // GetDiskFreeSpaceExA needs a trailing backslash for a UNC share root, so one is added to
        // any folder that lacks it.
        if (folder.back() != '\\')
            folder += '\\';
        // A diskFreeSpace supplied in the services replaces the system call.
        const bool known = m_services.diskFreeSpace ? m_services.diskFreeSpace(folder, available)
                                                    : DiskFreeSpace(folder, available);
        // An unknown free space counts as 0, which keeps Start disabled.
        m_freeSpace = known ? available : 0;
        SetDlgItemTextA(m_hWnd, IDC_EXPORT_AVAILABLE, known ? ByteSizeText(available).c_str() : kFreeSpaceError);
    }
    OnItemChanged();
}

void CExportDlg::UpdateRequiredSize()
{
    m_requiredSpace = 0;
    // Each row's item data holds its file size, and the sum is the space the ticked files need.
    for (int row : m_list.CheckedRows())
        m_requiredSpace += static_cast<DWORD>(m_list.itemData(row));
    SetDlgItemTextA(m_hWnd, IDC_EXPORT_REQUIRED, ByteSizeText(m_requiredSpace).c_str());
}

void CExportDlg::OnItemChanged()
{
    const bool anyTicked = m_list.AnyChecked();
    UpdateRequiredSize();
    // Start needs a strict fit: with 1000 bytes required and 1000 free it stays disabled.
    EnableWindow(StartButton(), anyTicked && m_mayModify && m_requiredSpace < m_freeSpace);
}

void CExportDlg::OnExport()
{
    // Checked again here, since OnExport is public and can run without the button.
    if (!m_mayModify) {
        Prompt().Tell(m_hWnd, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        return;
    }
    std::vector<TransferChoice> choices;
    for (int row : m_list.CheckedRows())
        choices.push_back({m_list.itemText(row, kColumnName), m_list.itemText(row, kColumnFile)});
    const CopyListBuild build = BuildExportList(Folder(kFolderTextMax), choices);
    // Left-out rows are reported before the copy begins, and the copy gets only the pairs the
    // build kept.
    ShowLeftOutFiles(m_hWnd, m_console.Title().c_str(), build, kUnsafeNameReason);

    CFileCopyDlg copy(m_console.FileObjects());
    const FileCopyOutcome outcome = copy.Run(false, build.pairs, m_hWnd);
    ShowCopyProblems(m_hWnd, m_console.Title().c_str(), outcome);
    // The dialog ends with IDOK whatever the copy's outcome, a cancelled or busy copy included.
    end(IDOK);
}
