/*
 * Shows a tree of folders, filled once at init from each snap-in's file groups and three registry
 * folders, beside a file list that is refilled whenever the selection changes. Each tree item's
 * data points at a FolderEntry owned by m_entries, so the entries must live as long as the tree. A
 * selection stops any running fill, then starts a FileVersionFill thread and a LongJob for the new
 * folder. The thread posts kRowsReadyMessage, and TakeRows moves its rows into the list, updates
 * the progress line and Cancel button, and drops the fill and job once the fill reports it has
 * ended.
 */
#include "console/frame/FileVersionDlg.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "console/app/SystemMessage.h"
#include "console/app/RegistryValues.h"
#include "console/frame/FileGroupCopy.h"
#include "console/frame/FileVersionInfo.h"
#include "console/snapins/SnapinMgr.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileVersionsDialog.h"
#include "ui/ResourceModule.h"

namespace {

constexpr char kAllFilesPattern[] = "*.*";
// Posted by the fill's thread: rows wait to be taken, or the fill has ended.
constexpr UINT kRowsReadyMessage = WM_APP + 1;

} // namespace

CFileVersionDlg::CFileVersionDlg(CSnapinMgr& snapins) : m_snapins(snapins)
{
}

INT_PTR CFileVersionDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_FILE_VERSIONS, owner);
}

bool CFileVersionDlg::onInit()
{
    // Cleared at init, since the tree items point into these entries.
    m_entries.clear();
    m_tree.attach(item(IDC_FILE_VERSIONS_FOLDERS));
    m_files.Attach(item(IDC_FILE_VERSIONS_FILES));
    m_progressText = item(IDC_FILE_VERSIONS_PROGRESS);
    m_cancelButton = item(IDC_FILE_VERSIONS_CANCEL);
    centerWindow();
    AddColumns();
    AddSnapinFolders();
    AddFixedFolders();
    return true;
}

void CFileVersionDlg::onDestroyed()
{
    // Before anything the thread reads from goes: no thread outlives the window.
    m_fill.reset();
    m_job.reset();
    m_progressText = nullptr;
    m_cancelButton = nullptr;
    m_tree.attach(nullptr);
    m_files.Attach(nullptr);
    m_entries.clear();
}

void CFileVersionDlg::AddColumns()
{
    const ui::ListViewCtrl& list = m_files.control();
    const int width = list.clientRect().right - GetSystemMetrics(SM_CXVSCROLL);
    list.insertColumn(0, kFileNameColumn, width / 3);
    // The time column takes 30 pixels from the version column: a width of 600 gives 200, 230 and
    // 170.
    list.insertColumn(1, kTimeStampColumn, width / 3 + 30);
    list.insertColumn(2, kFileVersionColumn, width / 3 - 30);
}

HTREEITEM CFileVersionDlg::AddItem(HTREEITEM parent, const std::string& text, std::unique_ptr<FolderEntry> entry)
{
    // The raw pointer goes into the item's data; the entry is kept only when the item exists,
    // otherwise it is freed on return and nothing points at it.
    HTREEITEM added = m_tree.insertItem(parent, TVI_LAST, text.c_str(), reinterpret_cast<LPARAM>(entry.get()));
    if (added != nullptr)
        m_entries.push_back(std::move(entry));
    return added;
}

void CFileVersionDlg::AddSnapinFolders()
{
    SnapinPosition position = 0;
    for (SnapinRecord* record = m_snapins.GetFirst(position); record != nullptr; record = m_snapins.GetNext(position)) {
        std::string name;
        m_snapins.GetName(record, name);
        auto heading = std::make_unique<FolderEntry>();
        heading->folder = name;
        HTREEITEM headingItem = AddItem(TVI_ROOT, name, std::move(heading));

        SnapinFileGroup group{};
        // The index counts the groups asked for; the loop stops at the first group the manager
        // does not give, or at the cap.
        for (group.index = 0; group.index < kMaxFileGroupsPerSnapin && m_snapins.GetFileGroup(record, &group);
             ++group.index) {
            // The texts stay the snap-in's only until the group goes back to it.
            FileGroupCopy copy;
            // A group whose texts cannot be copied, or one under a heading that failed to insert,
            // adds no item.
            if (headingItem != nullptr && CopyFileGroup(group, copy)) {
                auto folder = std::make_unique<FolderEntry>();
                folder->folder = copy.folder;
                folder->listed = true;
                folder->files = std::move(copy.files);
                AddItem(headingItem, copy.folder, std::move(folder));
            }
            // Every group the manager gave goes back to it, copied or not.
            m_snapins.FreeFileGroup(record, &group);
        }
        if (headingItem != nullptr)
            m_tree.expand(headingItem);
    }
}

void CFileVersionDlg::AddFixedFolders()
{
    struct FixedFolder {
        const char* heading;
        const char* key;
        const char* value;
    };
    static constexpr FixedFolder kFixedFolders[] = {
        {kConsoleHeading, kConsoleFolderKey, kFolderValue},
        {kRuntimeHeading, kRuntimeFolderKey, kFolderValue},
        {kSharedObjectsHeading, kRuntimeFolderKey, kSharedObjectsFolderValue},
    };
    for (const FixedFolder& fixed : kFixedFolders) {
        auto heading = std::make_unique<FolderEntry>();
        heading->folder = fixed.heading;
        // The heading is added even when the registry has no folder for it; it then shows with no
        // child.
        HTREEITEM headingItem = AddItem(TVI_ROOT, fixed.heading, std::move(heading));

        char folder[MAX_PATH + 1] = "";
        // A missing or empty value leaves the heading unexpanded.
        if (headingItem == nullptr ||
            !ReadRegistryText(HKEY_LOCAL_MACHINE, fixed.key, fixed.value, folder, sizeof folder) || folder[0] == '\0')
            continue;
        auto entry = std::make_unique<FolderEntry>();
        entry->folder = folder;
        AddItem(headingItem, folder, std::move(entry));
        m_tree.expand(headingItem);
    }
}

bool CFileVersionDlg::onNotify(NMHDR* header, LRESULT& result)
{
    // The file list handles its own notifications first.
    if (m_files.OnNotify(header, result))
        return true;
    // Only a selection change in the folder tree is handled, in either character set.
    if (header->idFrom != IDC_FILE_VERSIONS_FOLDERS ||
        (header->code != TVN_SELCHANGEDA && header->code != TVN_SELCHANGEDW))
        return false;
    // Only the item handle is read, which sits in the same place in both forms.
    ShowFolder(reinterpret_cast<const NMTREEVIEWA*>(header)->itemNew.hItem);
    result = 0;
    return true;
}

bool CFileVersionDlg::onButtonClicked(WORD id)
{
    if (id != IDC_FILE_VERSIONS_CANCEL)
        return false;
    // Cancel joins the thread, so TakeRows then finds the fill ended and takes its last rows.
    if (m_fill != nullptr) {
        m_fill->Cancel();
        TakeRows();
    }
    return true;
}

bool CFileVersionDlg::onMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result)
{
    if (msg != kRowsReadyMessage)
        return false;
    // One may still come after its fill was stopped and taken in whole.
    if (m_fill != nullptr)
        TakeRows();
    // The posted message is always reported as handled.
    result = TRUE;
    return true;
}

void CFileVersionDlg::ShowFolder(HTREEITEM item)
{
    // Stopped before the list is cleared, so no rows of the old folder arrive afterwards.
    StopFill();
    m_files.Clear();
    SetWindowTextA(m_progressText, "");
    // Headings carry entries too; only an item without data gives null.
    const auto* entry = item != nullptr ? reinterpret_cast<const FolderEntry*>(m_tree.itemData(item)) : nullptr;
    if (entry == nullptr)
        return;

    FileVersionSource source;
    // A snap-in's folder lists only the files it named; any other entry is searched with *.*
    // appended.
    if (entry->listed) {
        source.folder = entry->folder;
        source.listed = true;
        source.names = entry->files;
    } else {
        // When the folder and pattern cannot be joined, the list stays empty and no fill starts.
        if (!JoinFolderAndName(entry->folder, kAllFilesPattern, source.pattern))
            return;
        // A heading's text is a pattern rather than a folder ("Velmora Tervane*.*"):
        // what it finds lies in the folder part of that pattern, the current folder
        // when it has none.
        source.folder = entry->folder.substr(0, entry->folder.find_last_of("\\/:") + 1);
    }
    // The job is in place before the thread starts and lasts until the fill ends or is stopped.
    m_job.emplace();
    m_fill = std::make_unique<FileVersionFill>(m_hWnd, kRowsReadyMessage, std::move(source));
    // A thread that could not start has marked the fill ended, so TakeRows at once clears the fill
    // and the job.
    if (!m_fill->Start())
        TakeRows();
}

void CFileVersionDlg::TakeRows()
{
    FileVersionProgress progress;
    // The append's time goes back to the fill, which spaces its next posts by it: a 30 ms append
    // makes them wait 600 ms.
    const ULONGLONG started = GetTickCount64();
    // The names come sorted: each batch goes after the rows shown.
    m_files.Append(m_fill->TakeRows(progress));
    ShowProgress(progress);
    m_fill->TookRowsIn(static_cast<DWORD>(GetTickCount64() - started));
    // Once the fill has ended, no more messages are expected, and the hold on the frame is
    // released.
    if (progress.ended) {
        m_fill.reset();
        m_job.reset();
        ShowCancel(false);
    }
}

void CFileVersionDlg::ShowProgress(const FileVersionProgress& progress)
{
    // A search error replaces the count line.
    if (progress.searchError != 0) {
        SetWindowTextA(m_progressText, (kSearchFailedText + SystemMessage(progress.searchError)).c_str());
        return;
    }
    // Under 50 files neither the line nor Cancel appears; ShowFolder has already cleared the old
    // line.
    if (progress.total < kProgressFromFiles)
        return;
    // Cancelled is checked before ended, since a cancelled fill has also ended; 120 read of 300
    // while running shows "Reading the files: 120 of 300".
    const char* format = progress.cancelled ? kFillCancelledFormat
        : progress.ended                    ? kFilesReadFormat
                                            : kReadingFilesFormat;
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long>(progress.read),
                  static_cast<unsigned long>(progress.total));
    SetWindowTextA(m_progressText, text);
    // Cancel shows only while the fill runs; TakeRows hides it once the fill ends.
    if (!progress.ended)
        ShowCancel(true);
}

void CFileVersionDlg::ShowCancel(bool shown)
{
    // Nothing changes when the button already shows as asked.
    if ((IsWindowVisible(m_cancelButton) != FALSE) == shown)
        return;
    // A hidden button keeps the focus it had: the keys would go nowhere.
    if (!shown && GetFocus() == m_cancelButton)
        SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDCANCEL)), TRUE);
    ShowWindow(m_cancelButton, shown ? SW_SHOW : SW_HIDE);
}

void CFileVersionDlg::StopFill()
{
    // Resetting the fill cancels and joins its thread, and the rows it still held are dropped with
    // it.
    m_fill.reset();
    m_job.reset();
    ShowCancel(false);
}
