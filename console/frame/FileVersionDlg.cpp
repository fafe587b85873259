#include "console/frame/FileVersionDlg.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "console/app/RegistryValues.h"
#include "console/frame/FileGroupCopy.h"
#include "console/frame/FileVersionInfo.h"
#include "console/snapins/SnapinMgr.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileVersionsDialog.h"
#include "ui/RedrawHeld.h"
#include "ui/ResourceModule.h"
#include "ui/WaitCursor.h"

namespace {

constexpr char kAllFilesPattern[] = "*.*";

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
    m_entries.clear();
    m_tree.attach(item(IDC_FILE_VERSIONS_FOLDERS));
    m_list.attach(item(IDC_FILE_VERSIONS_FILES));
    centerWindow();
    AddColumns();
    AddSnapinFolders();
    AddFixedFolders();
    return true;
}

void CFileVersionDlg::onDestroyed()
{
    m_tree.attach(nullptr);
    m_list.attach(nullptr);
    m_entries.clear();
}

void CFileVersionDlg::AddColumns()
{
    const int width = m_list.clientRect().right - GetSystemMetrics(SM_CXVSCROLL);
    m_list.insertColumn(0, kFileNameColumn, width / 3);
    m_list.insertColumn(1, kTimeStampColumn, width / 3 + 30);
    m_list.insertColumn(2, kFileVersionColumn, width / 3 - 30);
}

HTREEITEM CFileVersionDlg::AddItem(HTREEITEM parent, const std::string& text, std::unique_ptr<FolderEntry> entry)
{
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
        for (group.index = 0; group.index < kMaxFileGroupsPerSnapin && m_snapins.GetFileGroup(record, &group);
             ++group.index) {
            // The texts stay the snap-in's only until the group goes back to it.
            FileGroupCopy copy;
            if (headingItem != nullptr && CopyFileGroup(group, copy)) {
                auto folder = std::make_unique<FolderEntry>();
                folder->folder = copy.folder;
                folder->listed = true;
                folder->files = std::move(copy.files);
                AddItem(headingItem, copy.folder, std::move(folder));
            }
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
        HTREEITEM headingItem = AddItem(TVI_ROOT, fixed.heading, std::move(heading));

        char folder[MAX_PATH + 1] = "";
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
    if (header->idFrom != IDC_FILE_VERSIONS_FOLDERS ||
        (header->code != TVN_SELCHANGEDA && header->code != TVN_SELCHANGEDW))
        return false;
    // Only the item handle is read, which sits in the same place in both forms.
    ShowFolder(reinterpret_cast<const NMTREEVIEWA*>(header)->itemNew.hItem);
    result = 0;
    return true;
}

void CFileVersionDlg::ShowFolder(HTREEITEM item)
{
    const ui::WaitCursor wait;
    // A list that draws itself after each row takes seconds for a folder of a few
    // thousand files, where the rows alone take a fraction of one.
    const ui::RedrawHeld held(m_list.handle());
    m_list.deleteAllItems();
    const auto* entry = item != nullptr ? reinterpret_cast<const FolderEntry*>(m_tree.itemData(item)) : nullptr;
    if (entry == nullptr)
        return;

    if (entry->listed) {
        AddRows(entry->folder, entry->files);
        return;
    }

    std::string pattern;
    if (!JoinFolderAndName(entry->folder, kAllFilesPattern, pattern))
        return;
    // A heading's text is a pattern rather than a folder ("Velmora Tervane*.*"): what
    // it finds lies in the folder part of that pattern, the current folder when it
    // has none.
    const std::string folder = entry->folder.substr(0, entry->folder.find_last_of("\\/:") + 1);
    WIN32_FIND_DATAA found{};
    std::vector<std::string> names;
    {
        // Closed before the rows go in.
        const handles::FindHandle search(FindFirstFileA(pattern.c_str(), &found));
        if (!search)
            return;
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                names.emplace_back(found.cFileName);
        } while (FindNextFileA(search.get(), &found));
    }
    AddRows(folder, names);
}

void CFileVersionDlg::AddRows(const std::string& folder, std::vector<std::string> names)
{
    // Sorted once here, in the order the list keeps, so each row lands at the end
    // of the list instead of being moved into place.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
    });
    for (const std::string& name : names)
        AddRow(folder, name);
}

void CFileVersionDlg::AddRow(const std::string& folder, const std::string& name)
{
    std::string path;
    const bool fits = JoinFolderAndName(folder, name, path);
    const std::string stamp = fits ? FileTimeStampText(path) : kFileNotFoundText;
    const std::string version = fits ? FileVersionText(path) : kNotAvailableText;

    // The list keeps itself sorted: the row lands where its name belongs.
    const int row = m_list.insertItem(m_list.itemCount(), name.c_str());
    if (row < 0)
        return;
    m_list.setItemText(row, 1, stamp.c_str());
    m_list.setItemText(row, 2, version.c_str());
}
