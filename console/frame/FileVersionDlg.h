// File Versions: folder by folder, the program files of every loaded snap-in, of the
// console, of the client runtime and of the shared objects, each with its last-write
// time and file version, so a support person can see which builds are installed.
// Opened modally from the About box.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/app/LongJob.h"
#include "console/frame/FileVersionFill.h"
#include "console/frame/FileVersionList.h"
#include "ui/Dialog.h"
#include "ui/TreeViewCtrl.h"

class CSnapinMgr;

// HKLM keys and values of the three fixed headings' folders.
inline constexpr char kConsoleFolderKey[] = "SOFTWARE\\Kestrane\\VOS";
inline constexpr char kRuntimeFolderKey[] = "SOFTWARE\\Kestrane\\VTRN";
inline constexpr char kFolderValue[] = "Path";
inline constexpr char kSharedObjectsFolderValue[] = "SharedObjectsPath";

// The three fixed headings after the snap-ins'.
inline constexpr char kConsoleHeading[] = "Velmora Ostrelle";
inline constexpr char kRuntimeHeading[] = "Velmora Tervane";
inline constexpr char kSharedObjectsHeading[] = "KRC Shared Objects";

// Column headings of the file list.
inline constexpr char kFileNameColumn[] = "File Name";
inline constexpr char kTimeStampColumn[] = "Time Stamp";
inline constexpr char kFileVersionColumn[] = "File Version";

// The line under the list: how far the fill of a folder has come, and how it ended.
inline constexpr char kReadingFilesFormat[] = "Reading the files: %lu of %lu";
inline constexpr char kFilesReadFormat[] = "%lu of %lu files read.";
inline constexpr char kFillCancelledFormat[] = "%lu of %lu files read; stopped because Cancel was pressed.";
inline constexpr char kSearchFailedText[] = "The folder could not be searched: ";
// A folder of fewer files fills too fast for a progress line and a Cancel button.
inline constexpr std::size_t kProgressFromFiles = 50;

// A snap-in that keeps answering SNAPIN_GET_FILE_GROUP (one that ignores the index)
// is asked no further than this, so the dialog still opens.
inline constexpr unsigned kMaxFileGroupsPerSnapin = 1000;

class CFileVersionDlg : public ui::Dialog {
public:
    explicit CFileVersionDlg(CSnapinMgr& snapins);

    // Modal from the language module's template; 2 when closed, -1 when it cannot open.
    INT_PTR DoModal(HWND owner);

    // The selected folder's rows are still being read.
    bool IsFilling() const { return m_fill != nullptr; }

protected:
    bool onInit() override;
    bool onNotify(NMHDR* header, LRESULT& result) override;
    bool onButtonClicked(WORD id) override;
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void onDestroyed() override;

private:
    // What a tree item stands for: a folder (or a heading's text, searched as a
    // pattern) and, for a snap-in's folder, the files it named.
    struct FolderEntry {
        std::string folder;
        bool listed = false;
        std::vector<std::string> files;
    };

    void AddColumns();
    void AddSnapinFolders();
    void AddFixedFolders();
    HTREEITEM AddItem(HTREEITEM parent, const std::string& text, std::unique_ptr<FolderEntry> entry);
    void ShowFolder(HTREEITEM item);
    // Takes the rows read so far into the list, and ends the fill when it has ended.
    void TakeRows();
    void ShowProgress(const FileVersionProgress& progress);
    void ShowCancel(bool shown);
    // Cancels a fill that still runs and waits for its thread.
    void StopFill();

    CSnapinMgr& m_snapins;
    ui::TreeViewCtrl m_tree;
    FileVersionList m_files;
    HWND m_progressText = nullptr;
    HWND m_cancelButton = nullptr;
    std::vector<std::unique_ptr<FolderEntry>> m_entries;
    // Both for the whole fill: the frame neither closes nor runs a command under it.
    std::unique_ptr<FileVersionFill> m_fill;
    std::optional<LongJob> m_job;
};
