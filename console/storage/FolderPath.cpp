/*
 * Prepares local storage folders: it ensures a trailing backslash, creates every folder along a
 * path and tells absolute folder text from relative text.
 */
#include "console/storage/FolderPath.h"

std::string WithTrailingBackslash(std::string folder)
{
    if (folder.empty() || folder.back() != '\\')
        folder.push_back('\\');
    return folder;
}

bool CreateFolderPath(const std::string& path, DWORD* error)
{
    DWORD lastError = ERROR_PATH_NOT_FOUND;
    auto fail = [&](DWORD code) {
        if (error)
            *error = code;
        return false;
    };
    // A cut path would make folders nobody asked for.
    if (path.size() >= MAX_PATH)
        return fail(ERROR_FILENAME_EXCED_RANGE);
    const size_t last = path.rfind('\\');
    if (last == std::string::npos)
        return fail(ERROR_BAD_PATHNAME);
    // Each backslash past index 2 ends a prefix to create: "C:\A\B\" creates "C:\A", then
    // "C:\A\B", and the "C:" ending at index 2 is skipped. Any failure other than an existing
    // folder is remembered, and the latest one wins.
    for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        if (slash <= 2)
            continue;
        const std::string folder = path.substr(0, slash);
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            lastError = GetLastError();
    }
    // Only the folder before the last backslash decides success. A file of that name yields
    // ERROR_DIRECTORY rather than a creation error.
    const DWORD attributes = GetFileAttributesA(path.substr(0, last).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    return fail(attributes != INVALID_FILE_ATTRIBUTES ? ERROR_DIRECTORY : lastError);
}

bool IsAbsoluteFolder(const std::string& folder)
{
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (folder.size() >= 3 && IsCharAlphaA(folder[0]) && folder[1] == ':' && separator(folder[2]))
        return true;
    // Two separators followed by a non-separator, as in "\\server", count as a share.
    return folder.size() >= 3 && separator(folder[0]) && separator(folder[1]) && !separator(folder[2]);
}
