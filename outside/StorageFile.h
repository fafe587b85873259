// The owner of one handle that IFileStorage::Open hands out, given back with
// IFileStorage::Close on every path (see handles/Owned.h for why owners exist). It
// does not fit Owned's one-handle shape: the close needs the storage, and a write has
// three ends, not one.
//
// A storage replaces its stored file when a write is closed. So a writer ends its
// write itself, on every path: Commit when the whole file was sent; Abandon when it
// must not replace the stored file and the server can drop it; Forsake when it must
// not and the server cannot. What is still held when the owner goes is closed: a
// read, and a write whose Write failed (a storage keeps its old file at Close then).
// A write left held otherwise becomes the stored file as far as it was sent.
#pragma once

#include <windows.h>

#include <utility>

#include "outside/IFileStorage.h"
#include "outside/IFileWriteAbort.h"

class StorageFile {
public:
    // access is GENERIC_READ or GENERIC_WRITE; IsOpen tells whether it opened and
    // OpenResult what the storage answered. A storage that answers success without a
    // handle opened nothing.
    StorageFile(IFileStorage& storage, const char* name, DWORD access) : m_storage(storage)
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        m_openResult = storage.Open(name, access, &handle);
        if (SUCCEEDED(m_openResult) && handle != nullptr)
            m_handle = handle;
    }
    ~StorageFile() { Commit(); }
    StorageFile(const StorageFile&) = delete;
    StorageFile& operator=(const StorageFile&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    HRESULT OpenResult() const { return m_openResult; }

    // Closes the handle: the storage keeps what was written, and its answer says
    // whether it did (a write replaces the stored file only when this succeeds).
    // S_OK when nothing is held.
    HRESULT Commit()
    {
        if (!IsOpen())
            return S_OK;
        return m_storage.Close(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }
    // Ends a write without replacing the stored file. False when there is no abort
    // or the server refused it: the write is then still held.
    bool Abandon(IFileWriteAbort* abort)
    {
        if (!IsOpen())
            return true;
        if (abort == nullptr || FAILED(abort->AbortWrite(&m_storage, m_handle)))
            return false;
        m_handle = INVALID_HANDLE_VALUE;
        return true;
    }
    // Lets go of the handle unclosed, for a write that closing would make the stored
    // file half sent and that cannot be abandoned: the server lets go of it with its
    // file-objects object.
    void Forsake() { m_handle = INVALID_HANDLE_VALUE; }

private:
    IFileStorage& m_storage;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    HRESULT m_openResult = E_FAIL;
};
