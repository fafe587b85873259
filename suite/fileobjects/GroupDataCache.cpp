#include "suite/fileobjects/GroupDataCache.h"

#include <winternl.h>

#include <cstring>

#include "handles/WinHandles.h"
#include "suite/fileobjects/Answers.h"

namespace fileobjects {
namespace {

// The group file opened for reading; null with the error in GetLastError.
handles::FileHandle OpenGroupFile(const std::string& path)
{
    return handles::FileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

} // namespace

GroupDataCache::GroupDataCache(std::string folder) : folder_(std::move(folder))
{
}

bool GroupDataCache::StampOf(HANDLE file, Stamp& stamp)
{
    // The index from the file system's own number for the file, which the file's
    // information by handle would take together with the volume.
    IO_STATUS_BLOCK io{};
    FILE_INTERNAL_INFORMATION internal{};
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    if (!NT_SUCCESS(NtQueryInformationFile(file, &io, &internal, sizeof internal, FileInternalInformation)) ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        return false;
    stamp.index = internal.IndexNumber.QuadPart;
    stamp.size = standard.EndOfFile.QuadPart;
    stamp.lastWrite = basic.LastWriteTime.QuadPart;
    return true;
}

void GroupDataCache::Forget()
{
    current_ = false;
    data_ = GroupData();
}

HRESULT GroupDataCache::Load(GroupData*& data)
{
    data = nullptr;
    const handles::FileHandle file = OpenGroupFile(folder_ + kGroupDataFile);
    if (!file) {
        const DWORD error = GetLastError();
        Forget();
        if (error == ERROR_FILE_NOT_FOUND) {
            // A location that exists but has no group file yet starts fresh.
            const DWORD attributes = GetFileAttributesA(folder_.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                data_ = SeedGroupData();
                data = &data_;
                return S_OK;
            }
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        }
        return HRESULT_FROM_WIN32(error);
    }
    Stamp stamp;
    if (!StampOf(file.get(), stamp)) {
        const HRESULT hr = LastError();
        Forget();
        return hr;
    }
    if (!current_ || !(stamp == stamp_)) {
        Forget();
        const HRESULT hr = Read(file.get(), static_cast<DWORD>(stamp.size));
        if (FAILED(hr))
            return hr;
        stamp_ = stamp;
        current_ = true;
    }
    data = &data_;
    return S_OK;
}

HRESULT GroupDataCache::Read(HANDLE file, DWORD size)
{
    // One read for the whole file as it was stamped, more only if it grew meanwhile.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t have = 0;
    while (true) {
        if (have == text.size())
            text.resize(text.size() * 2);
        DWORD got = 0;
        if (!ReadFile(file, text.data() + have, static_cast<DWORD>(text.size() - have), &got, nullptr))
            return LastError();
        if (got == 0)
            break;
        have += got;
    }
    text.resize(have);
    if (text.compare(0, std::strlen(kGroupDataHeader), kGroupDataHeader) != 0)
        return HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
    data_ = ParseGroupData(text);
    return S_OK;
}

HRESULT GroupDataCache::Save()
{
    HRESULT hr = SaveGroupData(folder_, data_);
    if (FAILED(hr)) {
        // The kept data holds a change the file does not.
        Forget();
        return hr;
    }
    const handles::FileHandle file = OpenGroupFile(folder_ + kGroupDataFile);
    Stamp stamp;
    if (file && StampOf(file.get(), stamp)) {
        stamp_ = stamp;
        current_ = true;
    } else {
        Forget();
    }
    return S_OK;
}

} // namespace fileobjects
