// The owner of one handle that IFileStorage::Open hands out, given back on every
// path (see handles/Owned.h for why owners exist). It does not fit Owned's one-handle
// shape: the end needs the storage, and a write has more than one end.
//
// A storage replaces its stored file when a write is closed. So, as a database
// transaction is rolled back unless committed, a write becomes the stored file only
// through Commit, on the writer's one success path. A write the owner still holds
// when it goes (a writer that returned early, an exception) is ended without
// replacing the stored file: abandoned, where the server can; closed, when a Write
// through the owner failed (a storage keeps its old file at Close then); else
// forsaken, left unclosed for the server to let go of with its file-objects object.
// A read is simply closed.
#pragma once

#include <windows.h>

#include <utility>

#include "outside/IFileStorage.h"
#include "outside/IFileWriteAbort.h"

class StorageFile {
public:
    // access is GENERIC_READ or GENERIC_WRITE; IsOpen tells whether it opened and
    // OpenResult what the storage answered. A storage that answers success without a
    // handle opened nothing. abort, the server's when it offers one, is how a write
    // left uncommitted is abandoned; it outlives the owner.
    StorageFile(IFileStorage& storage, const char* name, DWORD access, IFileWriteAbort* abort = nullptr)
        : m_storage(storage), m_abort(abort), m_writing(access == GENERIC_WRITE)
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        m_openResult = storage.Open(name, access, &handle);
        if (SUCCEEDED(m_openResult) && handle != nullptr)
            m_handle = handle;
    }
    ~StorageFile() { End(); }
    StorageFile(const StorageFile&) = delete;
    StorageFile& operator=(const StorageFile&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    HRESULT OpenResult() const { return m_openResult; }

    // Sends the next part of a write. A failure is remembered: the write can then be
    // closed without becoming the stored file.
    HRESULT Write(const void* data, DWORD size)
    {
        if (!IsOpen())
            return E_HANDLE;
        const HRESULT hr = m_storage.Write(m_handle, data, size);
        if (FAILED(hr))
            m_writeFailed = true;
        return hr;
    }

    // Closes the handle: the storage keeps what was written, and its answer says
    // whether it did (a write replaces the stored file only when this succeeds).
    // S_OK when nothing is held.
    HRESULT Commit()
    {
        if (!IsOpen())
            return S_OK;
        return m_storage.Close(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }
    // Lets go of what is held without making a write the stored file, as the owner
    // does when it goes: a read is closed, a write ended as the top of this file says.
    void End()
    {
        if (!IsOpen() || (m_writing && Abandon()))
            return;
        if (!m_writing || m_writeFailed)
            m_storage.Close(std::exchange(m_handle, INVALID_HANDLE_VALUE));
        else
            Forsake();
    }
    // Ends a write without replacing the stored file, through the server's abort.
    // False when there is none or the server refused it: the write is then still
    // held, and the server is not asked again.
    bool Abandon()
    {
        if (!IsOpen())
            return true;
        IFileWriteAbort* abort = std::exchange(m_abort, nullptr);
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
    IFileWriteAbort* m_abort;
    bool m_writing;
    bool m_writeFailed = false;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    HRESULT m_openResult = E_FAIL;
};
