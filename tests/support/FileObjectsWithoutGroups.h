// A file-objects object whose every operation fails: in particular it hands out no
// group manager.
#pragma once

#include "outside/IFileObjects.h"

namespace admin_test {

class FileObjectsWithoutGroups : public IFileObjects {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef and Release return fixed counts and never delete, so the object lives as long as its
    // owner keeps it, whatever the callers release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Initialize(const char*, DWORD) override { return E_FAIL; }
    // Reserved slots answer E_NOTIMPL rather than E_FAIL.
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** storage) override
    {
        *storage = nullptr;
        return E_FAIL;
    }
    // Unlike its neighbours' E_FAIL, this fails with ERROR_BAD_NETPATH wrapped as an HRESULT, the
    // code a caller sees when no group manager can be reached.
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** manager) override
    {
        *manager = nullptr;
        return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    }
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** list) override
    {
        *list = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
    // Fails without writing the reply pointer or size, so they keep whatever the caller set them
    // to.
    HRESULT STDMETHODCALLTYPE Invoke(const BYTE*, DWORD, BYTE**, DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE FreeReply(BYTE*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE TestConnection(BOOL) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetWindowsUserName(char*, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetStorageType(DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetStorageType(DWORD) override { return E_FAIL; }
    // Getters like this one leave their buffer or out value untouched on failure.
    HRESULT STDMETHODCALLTYPE GetLocation(char*, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetLocation(const char*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetReplicationEnabled(BOOL*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetReplicationEnabled(BOOL) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetReplicationFolder(char*, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetUpdateIntervalMs(DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetUpdateIntervalMs(DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE SetSecurityEnabled(BOOL) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool*) override { return E_FAIL; }
};

} // namespace admin_test
