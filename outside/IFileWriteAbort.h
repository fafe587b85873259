// An optional companion of the file-objects server's IFileStorage, asked for
// through IFileObjects::QueryInterface: ends a write without replacing the stored
// file. A storage replaces its file only when a write is closed, so a copy whose
// source failed half way abandons the write here rather than closing it. A server
// that does not answer this interface leaves the caller only Close.
#pragma once

#include <windows.h>
#include <unknwn.h>

class IFileStorage;

// {5b0e2c61-93d4-4a4f-8c1e-7f3a26d0b8c4}
inline constexpr IID IID_IFileWriteAbort = {
    0x5b0e2c61, 0x93d4, 0x4a4f, {0x8c, 0x1e, 0x7f, 0x3a, 0x26, 0xd0, 0xb8, 0xc4}};

struct IFileWriteAbort : public IUnknown {
    // handle was opened for writing by storage, one of this server's storages; it
    // is invalid afterwards and the stored file stays as it was.
    virtual HRESULT STDMETHODCALLTYPE AbortWrite(IFileStorage* storage, HANDLE handle) = 0;
};
