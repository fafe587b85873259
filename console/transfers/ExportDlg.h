#pragma once
// "Export Options": copies settings files out of the storage location into a local
// folder. Lists the console-user file, the global user list and every loaded
// snap-in's files (per-group files once per group) with their sizes, shows the space
// the ticked files need beside the space free in the chosen folder, and hands the
// ticked files to the file copy. Ends with 1 after an export, 2 otherwise.

#include <windows.h>

#include "console/transfers/TransferDlg.h"

inline constexpr char kExportBrowseInstruction[] = "Select the folder where files will be exported to...";
inline constexpr char kExportNameHeading[] = "Exported Name";
inline constexpr char kFreeSpaceUnknown[] = "Unknown";
inline constexpr char kFreeSpaceError[] = "Error";

class CExportDlg : public CTransferDlg {
public:
    CExportDlg(ConsoleServices& console, TransferServices services);

    void FillFileList();
    void UpdateFreeSpace();
    void UpdateRequiredSize();
    void OnExport();

    ULONGLONG FreeSpace() const { return m_freeSpace; }
    ULONGLONG RequiredSpace() const { return m_requiredSpace; }

protected:
    void OnFolderChosen() override;
    void OnStart() override { OnExport(); }
    // Recomputes the required space; Export only while it is below the free space.
    void OnItemChanged() override;
    // Column 0 is the file's name in the storage location: a typed name is not kept.
    bool OnEndLabelEdit(int, const char*) override { return false; }

private:
    ULONGLONG m_freeSpace = 0;
    ULONGLONG m_requiredSpace = 0;
};
