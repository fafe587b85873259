/*
 * Checks whether a file loads as privilege data, and saves or puts back a stored file through
 * IFileStorage. LoadsAsPrivilegeData lends one open file to a scratch privilege object, through a
 * storage that serves only that file and only for reading. ReadStoredFile reads a stored file
 * whole into a StoredFileCopy. PutBackStoredFile writes such a copy back, or deletes the file when
 * the copy recorded that none existed.
 */
#include "console/admin/PrivilegeDataCheck.h"

#include <algorithm>

#include "console/admin/FileTransfer.h"
#include "console/admin/TransferRows.h"
#include "console/app/AppSeams.h"
#include "handles/ComPtr.h"
#include "outside/IFileStorage.h"
#include "outside/IPrivilegeObject.h"

namespace {

constexpr LONG kLoadMustExist = 0;
// Block size for both reading and writing stored files.
constexpr DWORD kReadBlock = 8192;

// Serves the one file, read-only, to the scratch privilege object: whatever name
// or access it asks for beyond that is refused.
class OneFileStorage final : public IFileStorage {
public:
    explicit OneFileStorage(HANDLE file) : m_file(file) {}

    HRESULT STDMETHODCALLTYPE Reserved0() override { return E_NOTIMPL; }
    // Succeeds only for a read-only open of the privilege data file name, compared without case.
    // Each open rewinds the lent file, so every read starts from its beginning.
    HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD access, HANDLE* handle) override
    {
        if (!handle)
            return E_POINTER;
        *handle = INVALID_HANDLE_VALUE;
        if (access != GENERIC_READ)
            return E_ACCESSDENIED;
        if (!name || lstrcmpiA(name, kPrivilegeDataFile) != 0)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
            return HRESULT_FROM_WIN32(GetLastError());
        *handle = kToken;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        if (handle != kToken)
            return E_HANDLE;
        // Reads go straight to the lent file at its current position.
        return ReadFile(m_file, buffer, size, count, nullptr) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }
    HRESULT STDMETHODCALLTYPE Write(HANDLE, const void*, DWORD) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Close(HANDLE handle) override { return handle == kToken ? S_OK : E_HANDLE; }
    HRESULT STDMETHODCALLTYPE Delete(const char*) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileSize(const char* name, DWORD* size) override
    {
        if (!size)
            return E_POINTER;
        if (!name || lstrcmpiA(name, kPrivilegeDataFile) != 0)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        DWORD high = 0;
        const DWORD low = ::GetFileSize(m_file, &high);
        // INVALID_FILE_SIZE can also be a real low part, so failure is taken only when the last
        // error is set.
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
            return HRESULT_FROM_WIN32(GetLastError());
        // A file of 4 GiB or more cannot be reported in a DWORD.
        if (high != 0)
            return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
        *size = low;
        return S_OK;
    }

private:
    // A fixed marker rather than a real handle; Read and Close accept only this value.
    inline static const HANDLE kToken = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x100));
    HANDLE m_file;
};

} // namespace

bool LoadsAsPrivilegeData(HANDLE file)
{
    handles::ComPtr<IPrivilegeObject> scratch;
    // A new privilege object is created for each check, so the loaded content never reaches the
    // console's own object.
    if (FAILED(CreatePrivilegeServer(scratch.receive())) || !scratch)
        return false;
    OneFileStorage storage(file);
    // The storage object exists only for the duration of this call.
    return SUCCEEDED(scratch->Load(&storage, kPrivilegeDataFile, kLoadMustExist));
}

bool ReadStoredFile(IFileStorage& storage, const char* name, StoredFileCopy& copy)
{
    // Cleared first, so a failed read never leaves bytes from an earlier one.
    copy = {};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const HRESULT opened = storage.Open(name, GENERIC_READ, &handle);
    if (FAILED(opened) || handle == INVALID_HANDLE_VALUE)
        return IsMissingStorageFile(opened);
    copy.existed = true;
    char block[kReadBlock];
    bool whole = false;
    for (;;) {
        DWORD count = 0;
        // A count larger than the block is treated as a failed read.
        if (FAILED(storage.Read(handle, block, sizeof block, &count)) || count > sizeof block)
            break;
        // A zero count marks the end, and only then is the copy whole.
        if (count == 0) {
            whole = true;
            break;
        }
        copy.bytes.append(block, count);
    }
    // Closed on every path after a successful open; the result depends only on the read.
    storage.Close(handle);
    return whole;
}

bool PutBackStoredFile(IFileStorage& storage, const char* name, const StoredFileCopy& copy)
{
    // A file that did not exist before is removed again rather than written.
    if (!copy.existed)
        return SUCCEEDED(storage.Delete(name));
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (FAILED(storage.Open(name, GENERIC_WRITE, &handle)) || handle == INVALID_HANDLE_VALUE)
        return false;
    HRESULT written = S_OK;
    // Written in kReadBlock pieces; for example, 20000 bytes go as 8192, 8192 and 3616. An empty
    // copy writes nothing, but the file is still opened and closed.
    for (std::size_t done = 0; done < copy.bytes.size() && SUCCEEDED(written); done += kReadBlock) {
        const std::size_t count = std::min<std::size_t>(kReadBlock, copy.bytes.size() - done);
        written = storage.Write(handle, copy.bytes.data() + done, static_cast<DWORD>(count));
    }
    // Closing after a failed write could make the part written the stored file: the
    // write is left unfinished instead, and the server lets go of it with its
    // file-objects object.
    if (FAILED(written))
        return false;
    // Closing commits the file; its answer counts as much as the write's.
    return SUCCEEDED(storage.Close(handle));
}
