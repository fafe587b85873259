/*
 * Reads two things about a path: its last-write time, through a handle opened for reading, and its
 * FileVersion string, from a version resource copied whole into a buffer. Every failure gives one
 * of the header's fixed texts, so a caller always gets a cell text.
 */
#include "console/frame/FileVersionInfo.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "handles/WinHandles.h"

namespace {

constexpr char kTimeStampFormat[] = "%.2d/%.2d/%.4d %.2d:%.2d:%.2d";
// The language and the code page each fill four hex digits: language 0x0409 with code page 1252
// (0x04E4) asks for \StringFileInfo\040904E4\FileVersion.
constexpr char kFileVersionQuery[] = "\\StringFileInfo\\%04X%04X\\FileVersion";
constexpr WORD kCodePageWindowsLatin1 = 1252;
constexpr WORD kCodePageUnicode = 1200;

bool QueryFileVersion(const std::vector<char>& block, WORD language, WORD codePage, std::string& text)
{
    char query[64];
    std::snprintf(query, sizeof query, kFileVersionQuery, language, codePage);
    void* value = nullptr;
    UINT length = 0;
    // A query that succeeds but yields no pointer counts as missing, just like a failed query.
    if (!VerQueryValueA(block.data(), query, &value, &length) || value == nullptr)
        return false;
    // The length counts characters, the NUL included when the resource has one.
    text.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
    return true;
}

} // namespace

bool JoinFolderAndName(const std::string& folder, const std::string& name, std::string& path)
{
    // The sum is held below MAX_PATH so the NUL still fits: 200 and 60 characters give 260 and are
    // refused, while 200 and 59 pass.
    if (folder.size() + name.size() >= MAX_PATH)
        return false;
    path = folder + name;
    return true;
}

std::string FileTimeStampText(const std::string& path)
{
    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return kFileNotFoundText;

    FILETIME written{};
    FILETIME local{};
    SYSTEMTIME time{};
    if (!GetFileTime(file.get(), nullptr, nullptr, &written) || !FileTimeToLocalFileTime(&written, &local) ||
        !FileTimeToSystemTime(&local, &time))
        return kFileNotFoundText;

    char text[32];
    std::snprintf(text, sizeof text, kTimeStampFormat, time.wMonth, time.wDay, time.wYear, time.wHour, time.wMinute,
                  time.wSecond);
    return text;
}

std::string FileVersionText(const std::string& path)
{
    // The buffer takes the whole resource, whatever its size: a resource read only in
    // part would have the lookup walk past the copied bytes.
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &unused);
    if (size == 0)
        return kNotAvailableText;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
        return kNotAvailableText;

    // Code page 1252 is tried before 1200, so a file that carries both under this language shows
    // the 1252 string.
    const WORD language = GetUserDefaultLangID();
    std::string text;
    if (QueryFileVersion(block, language, kCodePageWindowsLatin1, text) ||
        QueryFileVersion(block, language, kCodePageUnicode, text))
        return text;
    return kNotAvailableText;
}
