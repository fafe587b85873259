/*
 * Reads a console-user file whole from disk and checks it by loading it into a fresh privilege
 * object, which sees it through OneFileStorage, a read-only storage that serves only those bytes.
 * It also keeps a stored file's bytes aside and can write them back. TakePrivilegeData reads the
 * file and checks it through LoadsAsPrivilegeData, which is WithScratchPrivileges with nothing to
 * run. ReadStoredFile and PutBackStoredFile work on the real storage through StorageFile, in
 * blocks of kReadBlock.
 */
#include "console/transfers/PrivilegeDataCheck.h"

#include <algorithm>
#include <cstring>

#include "console/transfers/LocalFiles.h"
#include "console/transfers/TransferRows.h"
#include "console/app/AppSeams.h"
#include "handles/ComPtr.h"
#include "outside/IFileStorage.h"
#include "outside/IPrivilegeObject.h"
#include "outside/StorageFile.h"

namespace {

constexpr LONG kLoadMustExist = 0;
// The block size of every read from the local file and from the storage, and of every write back
// to the storage.
constexpr DWORD kReadBlock = 8192;

// Serves the one file, read-only, to the scratch privilege object: whatever name
// or access it asks for beyond that is refused, so a sign-in that would make a
// first user (a file without users) fails rather than writes.
class OneFileStorage final : public IFileStorage {
public:
    // Keeps a reference, not a copy, so bytes must outlive this storage, as they do inside
    // WithScratchPrivileges.
    explicit OneFileStorage(const std::string& bytes) : m_bytes(bytes) {}

    HRESULT STDMETHODCALLTYPE Reserved0() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD access, HANDLE* handle) override
    {
        if (!handle)
            return E_POINTER;
        *handle = INVALID_HANDLE_VALUE;
        // Only a mask of exactly GENERIC_READ is served; any other mask is refused, even one that
        // includes read.
        if (access != GENERIC_READ)
            return E_ACCESSDENIED;
        if (!name || lstrcmpiA(name, kPrivilegeDataFile) != 0)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        // Each open reads again from the first byte.
        m_offset = 0;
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
        if (!buffer)
            return E_POINTER;
        *count = static_cast<DWORD>(std::min<std::size_t>(size, m_bytes.size() - m_offset));
        // The count is the lesser of size and the bytes left: with 10 bytes and a request for
        // 8192, 10 come back, and the next call gets 0 with S_OK, which marks the end.
        std::memcpy(buffer, m_bytes.data() + m_offset, *count);
        m_offset += *count;
        return S_OK;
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
        // The size is answered as a DWORD, so larger contents are refused rather than cut.
        if (m_bytes.size() > MAXDWORD)
            return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
        *size = static_cast<DWORD>(m_bytes.size());
        return S_OK;
    }

private:
    // The only handle Open gives out; Read and Close accept no other.
    inline static const HANDLE kToken = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x100));
    const std::string& m_bytes;
    std::size_t m_offset = 0;
};

} // namespace

bool WithScratchPrivileges(const std::string& bytes, const std::function<void(IPrivilegeObject&)>& use)
{
    // The storage outlives the object, which keeps it for its later reads.
    OneFileStorage storage(bytes);
    handles::ComPtr<IPrivilegeObject> scratch;
    // Fails when no object is created or when the load refuses the bytes. Because scratch is
    // declared after storage, it is released before storage goes.
    if (FAILED(CreatePrivilegeServer(scratch.receive())) || !scratch ||
        FAILED(scratch->Load(&storage, kPrivilegeDataFile, kLoadMustExist)))
        return false;
    if (use)
        use(*scratch.get());
    return true;
}

bool LoadsAsPrivilegeData(const std::string& bytes)
{
    // An empty function, so only whether the bytes load counts.
    return WithScratchPrivileges(bytes, {});
}

TransferResult TakePrivilegeData(const char* path, std::string& bytes)
{
    bytes.clear();
    // FILE_SHARE_READ lets others read the file, but not write it, while it is read.
    LocalFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsOpen()) {
        const DWORD error = GetLastError();
        // Only a missing file or folder is SourceMissing; any other open failure, such as a
        // sharing violation, is SourceFailed.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TransferResult::SourceMissing
                                                                              : TransferResult::SourceFailed;
    }
    char block[kReadBlock];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.Get(), block, sizeof block, &count, nullptr)) {
            // bytes is left empty on every result but Copied, so no partial file reaches the
            // caller.
            bytes.clear();
            return TransferResult::ReadFailed;
        }
        // A successful read of zero bytes is the end of the file.
        if (count == 0)
            break;
        bytes.append(block, count);
    }
    if (LoadsAsPrivilegeData(bytes))
        return TransferResult::Copied;
    bytes.clear();
    return TransferResult::ContentRefused;
}

bool ReadStoredFile(IFileStorage& storage, const char* name, StoredFileCopy& copy)
{
    // Reset first, so that a missing file leaves existed false and no bytes.
    copy = {};
    StorageFile file(storage, name, GENERIC_READ);
    // A file that is not there counts as success with existed false; any other open failure
    // returns false.
    if (!file.IsOpen())
        return IsMissingStorageFile(file.OpenResult());
    copy.existed = true;
    char block[kReadBlock];
    bool whole = false;
    for (;;) {
        DWORD count = 0;
        // A failed read, or a count larger than the block asked for, stops the loop with whole
        // false; the bytes taken so far stay in copy.
        if (FAILED(storage.Read(file.Get(), block, sizeof block, &count)) || count > sizeof block)
            break;
        // Only a zero count, the end of the file, makes the copy whole.
        if (count == 0) {
            whole = true;
            break;
        }
        copy.bytes.append(block, count);
    }
    return whole;
}

bool PutBackStoredFile(IFileStorage& storage, const char* name, const StoredFileCopy& copy)
{
    // There was no file before, so putting it back means deleting it.
    if (!copy.existed)
        return SUCCEEDED(storage.Delete(name));
    StorageFile file(storage, name, GENERIC_WRITE);
    if (!file.IsOpen())
        return false;
    HRESULT written = S_OK;
    // Writes in blocks and stops at the first failure: 20000 bytes go as 8192, 8192 and 3616. With
    // no bytes, nothing is written before the commit.
    for (std::size_t done = 0; done < copy.bytes.size() && SUCCEEDED(written); done += kReadBlock) {
        const std::size_t count = std::min<std::size_t>(kReadBlock, copy.bytes.size() - done);
        written = storage.Write(file.Get(), copy.bytes.data() + done, static_cast<DWORD>(count));
    }
    // Closing after a failed write could make the part written the stored file: the
    // write is left unfinished instead, and the server lets go of it with its
    // file-objects object.
    if (FAILED(written)) {
        file.Forsake();
        return false;
    }
    // Closing commits the file; its answer counts as much as the write's.
    return SUCCEEDED(file.Commit());
}
