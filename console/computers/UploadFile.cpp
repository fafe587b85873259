/*
 * Copies a local file into the file storage under storedName, one buffer of kUploadChunkBytes at a
 * time. The local file is opened read-only and its size is read first. The stored file is then
 * opened for writing, and chunks are read and written until that size is used up. StoredFile
 * closes the stored handle on each early return, and the end of a full copy closes it explicitly,
 * so the result of that close becomes the result. UploadFileToStorage turns exceptions from the
 * copy into HRESULTs.
 */
#include "console/computers/UploadFile.h"

#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "outside/IFileObjects.h"

namespace {

struct FileCloser {
    void operator()(HANDLE file) const { CloseHandle(file); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FileCloser>;

// Closes a file of the storage on every path; a write that failed already spoiled it,
// so the old stored file stays.
class StoredFile {
public:
    StoredFile(IFileStorage& storage, HANDLE handle) : m_storage(storage), m_handle(handle) {}
    ~StoredFile()
    {
        // A handle already given back by Close is null here, so it is not closed twice.
        if (m_handle != nullptr)
            m_storage.Close(m_handle);
    }
    StoredFile(const StoredFile&) = delete;
    StoredFile& operator=(const StoredFile&) = delete;
    HANDLE handle() const { return m_handle; }
    HRESULT Close()
    {
        // The member is cleared before the close, so the destructor will not close this handle
        // again.
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return m_storage.Close(handle);
    }

private:
    IFileStorage& m_storage;
    HANDLE m_handle;
};

HRESULT LastErrorResult()
{
    const DWORD error = GetLastError();
    // A failure that left no error code still gives E_FAIL, never S_OK.
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT Copy(IFileObjects* files, const char* localPath, const char* storedName)
{
    if (files == nullptr || localPath == nullptr || storedName == nullptr)
        return E_POINTER;
    FileHandle local(CreateFileA(localPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (local.get() == INVALID_HANDLE_VALUE) {
        // Released so that the deleter never calls CloseHandle on INVALID_HANDLE_VALUE.
        local.release();
        return E_HANDLE;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(local.get(), &size))
        return LastErrorResult();
    // An empty local file is refused before anything in the storage is opened.
    if (size.QuadPart == 0)
        return E_INVALIDARG;
    std::vector<BYTE> buffer(kUploadChunkBytes);

    IFileStorage* storage = nullptr;
    HRESULT hr = files->GetFileStorage(&storage);
    if (FAILED(hr) || storage == nullptr)
        return FAILED(hr) ? hr : E_POINTER;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // The result of Open is not checked; the handle is. It starts as INVALID_HANDLE_VALUE, so an
    // Open that set nothing gives E_HANDLE.
    storage->Open(storedName, GENERIC_WRITE, &handle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return E_HANDLE;
    StoredFile stored(*storage, handle);

    LONGLONG left = size.QuadPart;
    while (left > 0) {
        // The last chunk is cut to what is left: with 10 bytes left and a larger chunk size, 10
        // bytes are read.
        const DWORD wanted = left < static_cast<LONGLONG>(kUploadChunkBytes) ? static_cast<DWORD>(left)
                                                                              : kUploadChunkBytes;
        DWORD read = 0;
        if (!ReadFile(local.get(), buffer.data(), wanted, &read, nullptr))
            return LastErrorResult();
        // The file shrank under us: what is stored would not be the program.
        if (read == 0)
            return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        hr = storage->Write(stored.handle(), buffer.data(), read);
        if (FAILED(hr))
            return hr;
        left -= read;
    }
    // Only a full copy reaches this close, and its result is the copy's result.
    return stored.Close();
}

} // namespace

HRESULT UploadFileToStorage(IFileObjects* files, const char* localPath, const char* storedName)
{
    try {
        return Copy(files, localPath, storedName);
    } catch (const std::bad_alloc&) {
        // The buffer's allocation is the one allocation in the copy.
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
