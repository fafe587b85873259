#include "console/groups/GroupSettingsFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "console/storage/GroupNames.h"
#include "console/storage/SafeFileNames.h"
#include "console/storage/StoragePaths.h"
#include "outside/IFileStorage.h"
#include "outside/IGroupManager.h"
#include "outside/StorageFile.h"

namespace {

constexpr char kCopyLine[] = "FileOp %d - copy %s to %s";
constexpr char kMoveLine[] = "FileOp %d - move %s to %s";
constexpr char kDeleteLine[] = "FileOp %d - delete %s";
constexpr char kCreateLine[] = "FileOp %d - create %s from %s";
constexpr char kSetDefaultLine[] = "FileOp %d - set %s as default";
constexpr size_t kLogLineSize = 500;
constexpr DWORD kNameSize = 260;

bool IsExtension(const std::string& spec)
{
    return !spec.empty() && spec[0] == '.';
}

// A file that is not a group's to write or delete: a snap-in's global file (one that
// a snap-in's file spec names whole), or one that the storage location keeps for the
// console or for the file-objects server, whose loss would take every group, or
// every console user, with it.
bool IsForeignFile(const std::vector<std::string>& specs, const std::string& name)
{
    return IsStorageOwnFileName(name) || std::any_of(specs.begin(), specs.end(), [&](const std::string& spec) {
               return !IsExtension(spec) && lstrcmpiA(name.c_str(), spec.c_str()) == 0;
           });
}

// The storage's answer for a name that holds no file; any other failure means the
// file may be there but cannot be reached.
bool IsMissingFile(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

} // namespace

GroupSettingsFiles::GroupSettingsFiles(IFileStorage* storage, IGroupManager* groups, SpecSource specs, LogLine log)
    : m_storage(storage), m_groups(groups), m_specs(std::move(specs)), m_log(std::move(log))
{
}

std::vector<std::string> GroupSettingsFiles::Extensions() const
{
    std::vector<std::string> extensions;
    if (m_specs) {
        for (auto& spec : m_specs()) {
            if (IsExtension(spec))
                extensions.push_back(std::move(spec));
        }
    }
    return extensions;
}

bool GroupSettingsFiles::IsSafeGroupName(const std::string& group) const
{
    if (IsDeviceFileStem(group))
        return false;
    if (!m_specs)
        return true;
    const std::vector<std::string> specs = m_specs();
    for (const auto& extension : specs) {
        if (IsExtension(extension) && IsForeignFile(specs, group + extension))
            return false;
    }
    return true;
}

int GroupSettingsFiles::MaxGroupNameLength() const
{
    int longest = kMaxGroupNameLength;
    for (const auto& extension : Extensions())
        longest = std::min(longest, LongestStoredName(m_folderLength, extension));
    return longest;
}

void GroupSettingsFiles::SetStorageFolder(const std::string& folder)
{
    m_folderLength = StoragePrefixLength(folder);
}

void GroupSettingsFiles::Walk(const std::string& first, const std::string& second,
                              const std::function<bool(const std::string&)>& step) const
{
    if (!m_specs)
        return;
    const std::vector<std::string> specs = m_specs();
    for (const auto& extension : specs) {
        // A group named by another program may have a name whose file is a snap-in's
        // global file or one of the location's own: never the group's to change.
        if (IsExtension(extension) && !IsForeignFile(specs, first + extension) &&
            (second.empty() || !IsForeignFile(specs, second + extension)) && !step(extension))
            return;
    }
}

std::optional<SettingsFileFault> GroupSettingsFiles::CreateFromDefault(const std::string& group)
{
    std::optional<SettingsFileFault> fault;
    std::vector<std::string> made;
    Walk(group, std::string(), [&](const std::string& extension) {
        const std::string file = group + extension;
        const std::string source = DefaultFileName(extension);
        Log(kCreateLine, file, source);
        // Without a default group there is nothing to start from.
        const CopyOutcome outcome = source == extension ? CopyOutcome::NoSource : Copy(source, file);
        if (!Follow(outcome, file)) {
            fault = SettingsFileFault{file, outcome == CopyOutcome::Failed ? source : std::string()};
            return false;
        }
        if (outcome == CopyOutcome::Copied)
            made.push_back(file);
        return true;
    });
    if (fault) {
        for (const auto& file : made)
            DoFileOp(kFileOpDelete, file);
    }
    return fault;
}

std::vector<SettingsFileFault> GroupSettingsFiles::DeleteAll(const std::string& group)
{
    std::vector<SettingsFileFault> faults;
    Walk(group, std::string(), [&](const std::string& extension) {
        Log(kDeleteLine, group + extension);
        if (!Remove(group + extension))
            faults.push_back(SettingsFileFault{group + extension, std::string()});
        return true;
    });
    return faults;
}

std::optional<SettingsFileFault> GroupSettingsFiles::MoveAll(const std::string& oldName, const std::string& newName)
{
    std::optional<SettingsFileFault> fault;
    std::vector<std::string> moved;
    std::vector<std::string> copies;
    Walk(oldName, newName, [&](const std::string& extension) {
        const std::string from = oldName + extension;
        const std::string to = newName + extension;
        Log(kMoveLine, from, to);
        // A new letter case names the same file: there is nothing to move.
        if (lstrcmpiA(from.c_str(), to.c_str()) == 0)
            return true;
        // The old file goes only once every file has reached its new name.
        const CopyOutcome outcome = Copy(from, to);
        if (!Follow(outcome, to)) {
            fault = SettingsFileFault{to, outcome == CopyOutcome::Failed ? from : std::string()};
            return false;
        }
        if (outcome == CopyOutcome::Copied) {
            moved.push_back(from);
            copies.push_back(to);
        }
        return true;
    });
    if (fault) {
        for (const auto& file : copies)
            DoFileOp(kFileOpDelete, file);
    } else {
        // Part of each move already logged; a file that stays behind is removed or
        // replaced before a later group of its name starts.
        for (const auto& file : moved)
            Remove(file);
    }
    return fault;
}

std::vector<SettingsFileFault> GroupSettingsFiles::CopyAll(const std::string& source, const std::string& destination)
{
    std::vector<SettingsFileFault> faults;
    Walk(source, destination, [&](const std::string& extension) {
        Log(kCopyLine, source + extension, destination + extension);
        if (Copy(source + extension, destination + extension) == CopyOutcome::Failed)
            faults.push_back(SettingsFileFault{destination + extension, source + extension});
        return true;
    });
    return faults;
}

void GroupSettingsFiles::Log(const char* format, const std::string& first, const std::string& second)
{
    if (!m_log)
        return;
    char line[kLogLineSize];
    // The number is always 0, whatever the step: readers of the log expect it so.
    std::snprintf(line, sizeof line, format, 0, first.c_str(), second.c_str());
    m_log(line);
}

void GroupSettingsFiles::DoFileOp(FileOpCode code, const std::string& name)
{
    switch (code) {
    case kFileOpDelete:
        Log(kDeleteLine, name);
        Remove(name);
        break;
    case kFileOpSetDefault:
        Log(kSetDefaultLine, name);
        break;
    }
}

GroupSettingsFiles::CopyOutcome GroupSettingsFiles::Copy(const std::string& source, const std::string& destination)
{
    // A group renamed to its own name in another letter case, or the default group's
    // own file, names one file twice: opening it for writing would empty it.
    if (m_storage == nullptr || lstrcmpiA(source.c_str(), destination.c_str()) == 0)
        return CopyOutcome::Failed;
    try {
        StorageFile in(*m_storage, source.c_str(), GENERIC_READ);
        if (!in.IsOpen())
            return IsMissingFile(in.OpenResult()) ? CopyOutcome::NoSource : CopyOutcome::Failed;
        DWORD size = 0;
        if (FAILED(m_storage->GetFileSize(source.c_str(), &size)))
            return CopyOutcome::Failed;
        std::unique_ptr<BYTE[]> buffer(new BYTE[size > 0 ? size : 1]);
        DWORD count = 0;
        if (FAILED(m_storage->Read(in.Get(), buffer.get(), size, &count)) || count != size)
            return CopyOutcome::Failed;
        // A file that grew since its size was taken would be cut short.
        BYTE probe = 0;
        DWORD more = 0;
        if (FAILED(m_storage->Read(in.Get(), &probe, 1, &more)) || more != 0)
            return CopyOutcome::Failed;
        in.End();

        // Only the commit below makes the write the destination: a failed write is
        // ended by its owner and leaves the old file.
        StorageFile out(*m_storage, destination.c_str(), GENERIC_WRITE);
        if (!out.IsOpen())
            return CopyOutcome::Failed;
        if (FAILED(out.Write(buffer.get(), size)))
            return CopyOutcome::Failed;
        if (FAILED(out.Commit()))
            return CopyOutcome::Failed;
        // A storage may write a file under a name that it cannot open again (a path
        // too long to open): such a file would never be read, copied or deleted.
        if (!StorageFile(*m_storage, destination.c_str(), GENERIC_READ).IsOpen()) {
            m_storage->Delete(destination.c_str());
            return CopyOutcome::Failed;
        }
        return CopyOutcome::Copied;
    } catch (...) {
        return CopyOutcome::Failed;
    }
}

bool GroupSettingsFiles::Remove(const std::string& name)
{
    if (m_storage == nullptr)
        return false;
    const HRESULT hr = m_storage->Delete(name.c_str());
    return SUCCEEDED(hr) || IsMissingFile(hr);
}

bool GroupSettingsFiles::Follow(CopyOutcome outcome, const std::string& destination)
{
    switch (outcome) {
    case CopyOutcome::Copied:
        return true;
    case CopyOutcome::NoSource:
        return Remove(destination);
    default:
        return false;
    }
}

std::string GroupSettingsFiles::DefaultFileName(const std::string& extension) const
{
    char defaultGroup[kNameSize] = "";
    if (m_groups == nullptr || FAILED(m_groups->GetDefaultGroup(defaultGroup, kNameSize)))
        defaultGroup[0] = '\0';
    defaultGroup[kNameSize - 1] = '\0';
    char source[kNameSize];
    std::snprintf(source, sizeof source, "%s%s", defaultGroup, extension.c_str());
    return source;
}
