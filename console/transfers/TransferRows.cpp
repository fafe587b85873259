#include "console/transfers/TransferRows.h"

#include "console/storage/GroupNames.h"
#include "console/storage/SafeFileNames.h"
#include "console/storage/StoragePaths.h"
#include "console/app/StringResources.h"
#include "handles/WinHandles.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"

namespace {

void AddExportRow(std::vector<TransferRow>& rows, IFileStorage* storage, const std::string& name,
                  const std::string& component)
{
    TransferRow row{name, component};
    DWORD size = 0;
    if (storage && SUCCEEDED(storage->GetFileSize(name.c_str(), &size))) {
        row.size = size;
        row.sizeKnown = true;
    }
    rows.push_back(std::move(row));
}

std::vector<std::string> GroupNames(IFileObjects* files, bool& listed)
{
    std::vector<std::string> names;
    listed = false;
    IGroupManager* groups = nullptr;
    if (!files || FAILED(files->GetGroupManager(&groups)) || !groups)
        return names;
    GroupList list;
    if (!list.valid())
        return names;
    if (SUCCEEDED(groups->EnumGroups(&list))) {
        listed = true;
        for (const GroupListEntry& entry : list)
            names.emplace_back(entry.name ? entry.name : "");
    }
    groups->FreeList(&list);
    return names;
}

// Every file of folder matching pattern (a plain file name, or "*" and an extension).
void AddMatches(std::vector<TransferRow>& rows, const std::string& folder, const std::string& pattern,
                const std::string& component)
{
    const std::string search = folder + "\\" + pattern;
    if (search.size() >= MAX_PATH)
        return;
    WIN32_FIND_DATAA found;
    const handles::FindHandle find(FindFirstFileA(search.c_str(), &found));
    if (!find)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        TransferRow row{found.cFileName, component};
        row.size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        row.sizeKnown = true;
        rows.push_back(std::move(row));
    } while (FindNextFileA(find.get(), &found));
}

void Add(CopyListBuild& build, const std::string& source, const std::string& destination, const std::string& shownName)
{
    FileCopyPair pair;
    if (!SetCopyText(pair.source, source) || !SetCopyText(pair.destination, destination)) {
        build.tooLong.push_back(shownName);
        return;
    }
    build.pairs.push_back(pair);
}

} // namespace

std::vector<TransferRow> ListExportRows(IFileObjects* files, const std::vector<SnapinFiles>& snapins)
{
    std::vector<TransferRow> rows;
    IFileStorage* storage = nullptr;
    if (!files || FAILED(files->GetFileStorage(&storage)))
        storage = nullptr;
    AddExportRow(rows, storage, kPrivilegeDataFile, AppText(IDS_GLOBAL_SETTINGS));
    AddExportRow(rows, storage, kExportUserListName, AppText(IDS_GLOBAL_USER_LIST));

    bool listed = false;
    const std::vector<std::string> groups = GroupNames(files, listed);
    if (!listed)
        return rows;
    for (const SnapinFiles& snapin : snapins)
        for (const std::string& spec : snapin.specs) {
            if (spec.starts_with('.')) {
                for (const std::string& group : groups)
                    AddExportRow(rows, storage, group + spec, snapin.name);
            } else {
                AddExportRow(rows, storage, spec, snapin.name);
            }
        }
    return rows;
}

std::vector<TransferRow> ScanImportFolder(const std::string& folder, const std::vector<SnapinFiles>& snapins)
{
    std::vector<TransferRow> rows;
    if (folder.empty())
        return rows;
    AddMatches(rows, folder, kPrivilegeDataFile, AppText(IDS_GLOBAL_SETTINGS));
    AddMatches(rows, folder, kImportUserListName, AppText(IDS_GLOBAL_USER_LIST));
    for (const SnapinFiles& snapin : snapins)
        for (const std::string& spec : snapin.specs) {
            // A spec that names anything but a file of this folder would search
            // elsewhere: the snap-in's word is not taken for it.
            const bool extension = spec.starts_with('.');
            if (!IsSafeFileName(extension ? "x" + spec : spec))
                continue;
            AddMatches(rows, folder, extension ? "*" + spec : spec, snapin.name);
        }
    return rows;
}

CopyListBuild BuildExportList(const std::string& folder, const std::vector<TransferChoice>& choices)
{
    CopyListBuild build;
    for (const TransferChoice& choice : choices) {
        if (!IsSafeFileName(choice.localName)) {
            build.unsafeNames.push_back(choice.localName);
            continue;
        }
        Add(build, choice.storageName, folder + "\\" + choice.localName, choice.storageName);
    }
    return build;
}

const char* ImportNameRefusal(const std::string& storageName, std::size_t storagePrefix)
{
    // The storage would take a longer name for the write and fail only as it puts
    // the written file in place, once the whole file has been sent.
    if (storageName.size() > static_cast<std::size_t>(LongestStoredName(storagePrefix)))
        return kStorageNameTooLongReason;
    if (IsStorageOwnFileName(storageName) && !IsPrivilegeDataName(storageName))
        return kStorageOwnNameReason;
    if (IsDeviceFileStem(storageName))
        return kDeviceNameReason;
    if (!IsSafeFileName(storageName))
        return kUnusableStorageNameReason;
    return nullptr;
}

CopyListBuild BuildImportList(const std::string& folder, const std::vector<TransferChoice>& choices,
                              std::size_t storagePrefix)
{
    CopyListBuild build;
    for (const TransferChoice& choice : choices) {
        // The typed name is checked again here: a folder's file may bear a storage
        // name by itself ("fogroups.dat" matches a snap-in's "*.dat").
        if (const char* refusal = ImportNameRefusal(choice.storageName, storagePrefix)) {
            build.refused.emplace_back(choice.storageName, refusal);
            continue;
        }
        // A file named like a device ("nul.kfw", "aux.kfw") is listed by the folder
        // but its path opens the device: NUL would import an empty file, AUX waits
        // for input forever.
        if (!IsSafeFileName(choice.localName)) {
            build.unsafeNames.push_back(choice.localName);
            continue;
        }
        Add(build, folder + "\\" + choice.localName, choice.storageName, choice.localName);
    }
    return build;
}
