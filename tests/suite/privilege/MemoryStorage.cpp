/*
 * Implements file storage over maps held in memory. Open gives out an increasing number as the
 * handle and keeps an OpenFile entry for it in open_. A file opened for reading gets a copy of the
 * stored bytes as it was at Open. A file opened for writing starts empty, and its bytes reach
 * files only when Close succeeds. With failWrites set, Close drops the written bytes and the
 * previous stored contents stay as they were.
 */
#include "tests/suite/privilege/MemoryStorage.h"

#include <cstring>

HRESULT MemoryStorage::Open(const char* name, DWORD access, HANDLE* handle) {
    if (!handle) return E_POINTER;
    *handle = INVALID_HANDLE_VALUE;
    OpenFile file;
    file.name = name;
    // Only an access of exactly GENERIC_WRITE opens for writing; any other value opens for
    // reading.
    file.writing = access == GENERIC_WRITE;
    if (!file.writing) {
        auto it = files.find(name);
        if (it == files.end()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        file.data = it->second;
    }
    *handle = reinterpret_cast<HANDLE>(nextHandle_++);
    open_[*handle] = file;
    return S_OK;
}

HRESULT MemoryStorage::Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) {
    auto it = open_.find(handle);
    if (it == open_.end()) return E_HANDLE;
    OpenFile& file = it->second;
    // position only grows by the number of bytes copied, so it never passes the size and left
    // cannot wrap. A read at the end returns a count of 0.
    std::size_t left = file.data.size() - file.position;
    *count = static_cast<DWORD>(left < size ? left : size);
    std::memcpy(buffer, file.data.data() + file.position, *count);
    file.position += *count;
    return S_OK;
}

HRESULT MemoryStorage::Write(HANDLE handle, const void* data, DWORD size) {
    auto it = open_.find(handle);
    if (it == open_.end() || !it->second.writing) return E_HANDLE;
    it->second.data.append(static_cast<const char*>(data), size);
    return S_OK;
}

HRESULT MemoryStorage::Close(HANDLE handle) {
    auto it = open_.find(handle);
    if (it == open_.end()) return E_HANDLE;
    OpenFile file = it->second;
    open_.erase(it);
    if (!file.writing) return S_OK;
    // The handle is already released at this point, so a failed Close still ends that handle.
    if (failWrites) return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    files[file.name] = file.data;
    return S_OK;
}

HRESULT MemoryStorage::Delete(const char* name) {
    return files.erase(name) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

HRESULT MemoryStorage::GetFileSize(const char* name, DWORD* size) {
    auto it = files.find(name);
    if (it == files.end()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    *size = static_cast<DWORD>(it->second.size());
    return S_OK;
}
