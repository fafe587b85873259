#include "console/storage/StoragePaths.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "outside/IFileObjects.h"

namespace {

// The longest name of one file that the file systems under the storage take.
constexpr long long kMaxFileName = 255;
// The storage opens folder and name as one path of at most MAX_PATH - 1 characters.
constexpr long long kMaxPath = MAX_PATH - 1;

} // namespace

std::string LocalStorageFolder(IFileObjects* fileObjects)
{
    DWORD type = kStorageLocalFolder;
    char location[MAX_PATH] = "";
    if (fileObjects == nullptr || FAILED(fileObjects->GetStorageType(&type)) || type != kStorageLocalFolder ||
        FAILED(fileObjects->GetLocation(location, sizeof location)))
        return "";
    return std::string(location, strnlen(location, sizeof location));
}

std::size_t StoragePrefixLength(const std::string& folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        return folder.size() + 1;
    return folder.size();
}

int LongestStoredName(std::size_t prefixLength, const std::string& suffix)
{
    const std::size_t own = suffix.find_first_of("\\/");
    const auto ownLength = static_cast<long long>(own == std::string::npos ? suffix.size() : own);
    const long long inFile = kMaxFileName - ownLength;
    const long long inPath = kMaxPath - static_cast<long long>(prefixLength) - static_cast<long long>(suffix.size());
    return static_cast<int>(std::max(0LL, std::min(inFile, inPath)));
}
