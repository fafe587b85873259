#include "console/transfers/LeftoverFolders.h"

#include <windows.h>

#include <vector>

#include "console/transfers/TemporaryNames.h"
#include "handles/WinHandles.h"

namespace {

// Marks an export never gives what it makes: a link or junction (which would lead
// elsewhere), a device, a system, read-only or offline entry.
constexpr DWORD kNotAnExports = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_OFFLINE;

// The hold of a running export shares its folder for every kind of access, so it
// changes nothing of what others may do there; a later export opens the folder
// refusing to share reading, which fails while a hold, a reader, is open.
constexpr DWORD kHoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kUnheldSharing = FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsDotEntry(const char* name)
{
    return lstrcmpA(name, ".") == 0 || lstrcmpA(name, "..") == 0;
}

// A private folder as an export makes it: hidden, named as it names them.
bool IsPrivateFolderShape(const WIN32_FIND_DATAA& found)
{
    const DWORD attributes = found.dwFileAttributes;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & FILE_ATTRIBUTE_HIDDEN) &&
        !(attributes & kNotAnExports) && IsTemporaryName(found.cFileName);
}

// A temporary as an export makes it in its private folder: a plain file, named as
// it names them.
bool IsTemporaryShape(const WIN32_FIND_DATAA& found)
{
    const DWORD attributes = found.dwFileAttributes;
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | kNotAnExports)) &&
        IsTemporaryName(found.cFileName);
}

// The temporaries in a private folder, through outTemporaries; false when anything
// else lies there (or it cannot be read whole), and the folder is then not ours.
bool ListOnlyTemporaries(const std::string& privateFolder, std::vector<std::string>& outTemporaries)
{
    WIN32_FIND_DATAA found;
    const handles::FindHandle find(FindFirstFileA((privateFolder + "*").c_str(), &found));
    if (!find)
        return false;
    do {
        if (IsDotEntry(found.cFileName))
            continue;
        if (!IsTemporaryShape(found))
            return false;
        outTemporaries.push_back(privateFolder + found.cFileName);
    } while (FindNextFileA(find.get(), &found));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

// True when no running export holds the folder and it is, opened itself rather than
// through its entry in the listing, a plain folder.
bool IsUnheldPlainFolder(const std::string& path)
{
    const handles::FileHandle probe(CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, kUnheldSharing, nullptr,
                                                OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    return probe.valid() && GetFileInformationByHandle(probe.get(), &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(information.dwFileAttributes & kNotAnExports);
}

void RemoveIfLeftover(const std::string& path)
{
    if (!IsUnheldPlainFolder(path))
        return;
    const std::string privateFolder = path + "\\";
    std::vector<std::string> temporaries;
    if (!ListOnlyTemporaries(privateFolder, temporaries))
        return;
    for (const auto& temporary : temporaries) {
        // One still open elsewhere, or gone meanwhile: the folder stays as it is.
        if (!DeleteFileA(temporary.c_str()))
            return;
    }
    RemoveDirectoryA(path.c_str());
}

} // namespace

void RemoveLeftoverFolders(const std::string& folder)
{
    std::vector<std::string> candidates;
    WIN32_FIND_DATAA found;
    {
        // The search's own pattern is looser than ours (it ignores letter case, and
        // may match short names): every name is checked again.
        const handles::FindHandle find(FindFirstFileA((folder + kTemporaryPrefix + "*").c_str(), &found));
        if (!find)
            return;
        do {
            if (IsPrivateFolderShape(found))
                candidates.push_back(folder + found.cFileName);
        } while (FindNextFileA(find.get(), &found));
    }
    for (const auto& candidate : candidates)
        RemoveIfLeftover(candidate);
}

handles::FileHandle HoldPrivateFolder(const std::string& path)
{
    return handles::FileHandle(CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, kHoldSharing, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}
