/*
 * Copies a snap-in's file group, a folder text and a list of zero-ended names closed by an empty
 * name, into strings, reading no further than VirtualQuery reports committed, readable memory.
 * ReadableBytes walks the regions from the address on, and CopyFileGroup bounds each strnlen by
 * that span.
 */
#include "console/frame/FileGroupCopy.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// No snap-in names anywhere near this much; the bound only keeps a list that never
// ends from being walked through a whole heap.
constexpr std::size_t kFileListLimit = 1024 * 1024;
constexpr std::size_t kFolderLimit = 32 * 1024;

constexpr DWORD kReadableProtections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
    PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Guard and no-access pages count as unreadable even when a readable protection bit is also set.
bool IsReadable(const MEMORY_BASIC_INFORMATION& info)
{
    return info.State == MEM_COMMIT && (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0 &&
        (info.Protect & kReadableProtections) != 0;
}

} // namespace

std::size_t ReadableBytes(const void* address, std::size_t limit)
{
    auto at = reinterpret_cast<std::uintptr_t>(address);
    std::size_t total = 0;
    while (total < limit) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) == 0 || !IsReadable(info))
            break;
        const auto end = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
        // The first region counts from the address, not from its base: an address 0x10 bytes into
        // a 0x1000-byte region adds 0xFF0, and each later region adds its whole size.
        total += end - at;
        at = end;
    }
    return std::min(total, limit);
}

bool CopyFileGroup(const SnapinFileGroup& group, FileGroupCopy& copy)
{
    if (group.folder == nullptr || group.files == nullptr)
        return false;

    const std::size_t folderSpan = ReadableBytes(group.folder, kFolderLimit);
    const std::size_t folderLength = strnlen(group.folder, folderSpan);
    // No zero within the span: the folder's end lies outside readable memory or past the limit.
    if (folderLength == folderSpan)
        return false;
    copy.folder.assign(group.folder, folderLength);
    if (copy.folder.empty() || copy.folder.back() != '\\')
        copy.folder.push_back('\\');

    copy.files.clear();
    const std::size_t listSpan = ReadableBytes(group.files, kFileListLimit);
    std::size_t at = 0;
    while (at < listSpan) {
        const std::size_t length = strnlen(group.files + at, listSpan - at);
        // An empty name closes the list; a name that reaches the span's end without its zero is
        // cut and dropped.
        if (length == 0 || at + length == listSpan)
            break;
        copy.files.emplace_back(group.files + at, length);
        at += length + 1;
    }
    return true;
}
