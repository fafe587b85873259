#include "console/storage/SafeFileNames.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "console/storage/GroupNames.h"
#include "outside/IPrivilegeObject.h"

namespace {

// Besides "dunmgr.ad": the global user list, and what the file-objects server keeps
// beside the settings files (its group data, its computer list and the files SQLite
// opens next to a database).
constexpr const char* kStorageOwnFiles[] = {"userlist.kdb",        "fogroups.dat",    "complist.db",
                                            "complist.db-journal", "complist.db-wal", "complist.db-shm"};
constexpr std::string_view kForbidden = "\\/:<>\"|?*";

// Windows drops trailing dots and blanks from a file name, so the storage would open
// the file without them.
std::string StoredForm(const std::string& name)
{
    std::string trimmed = name;
    while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' '))
        trimmed.pop_back();
    return trimmed;
}

} // namespace

bool IsSafeFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() >= MAX_PATH)
        return false;
    if (name.back() == '.' || name.back() == ' ')
        return false;
    for (unsigned char c : name)
        if (c < 32 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    // The Group Manager's rule: one list of devices for every name that becomes a file.
    return !IsDeviceFileStem(name);
}

bool IsPrivilegeDataName(const std::string& name)
{
    return lstrcmpiA(StoredForm(name).c_str(), kPrivilegeDataFile) == 0;
}

bool IsStorageOwnFileName(const std::string& name)
{
    if (IsPrivilegeDataName(name))
        return true;
    const std::string stored = StoredForm(name);
    return std::any_of(std::begin(kStorageOwnFiles), std::end(kStorageOwnFiles),
                       [&](const char* own) { return lstrcmpiA(stored.c_str(), own) == 0; });
}
