// The file-objects server object: binds to a storage location, hands out its file
// storage, group manager and computer list, keeps the user's storage settings and
// carries command messages to runtime services.
//
// Locations: "FOLDER:" + a folder of this computer; "WINSERVER:" + a server name,
// served from the folder that the stand-in's settings map the name to (key
// "Servers"), and "WINSERVER:" + host + ":" + port, the address of a runtime service
// for Invoke. The objects handed out stay owned by this object; after a rebind the
// old ones stay alive until this object goes, because callers may still hold them.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "outside/IFileObjects.h"
#include "outside/IFileWriteAbort.h"

namespace fileobjects {

class FolderStorage;
class GroupManager;
class ComputerListAdapter;

class FileObjects final : public IFileObjects {
public:
    FileObjects();
    ~FileObjects();
    FileObjects(const FileObjects&) = delete;
    FileObjects& operator=(const FileObjects&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Initialize(const char* location, DWORD length) override;
    HRESULT STDMETHODCALLTYPE Reserved4() override;
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** storage) override;
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** manager) override;
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** list) override;
    HRESULT STDMETHODCALLTYPE Reserved8() override;
    HRESULT STDMETHODCALLTYPE Reserved9() override;
    HRESULT STDMETHODCALLTYPE Invoke(const BYTE* request, DWORD requestSize, BYTE** reply, DWORD* replySize) override;
    HRESULT STDMETHODCALLTYPE FreeReply(BYTE* reply) override;
    HRESULT STDMETHODCALLTYPE TestConnection(BOOL full) override;
    HRESULT STDMETHODCALLTYPE GetWindowsUserName(char* buffer, DWORD size) override;
    HRESULT STDMETHODCALLTYPE GetStorageType(DWORD* type) override;
    HRESULT STDMETHODCALLTYPE SetStorageType(DWORD type) override;
    HRESULT STDMETHODCALLTYPE GetLocation(char* buffer, DWORD size) override;
    HRESULT STDMETHODCALLTYPE SetLocation(const char* location) override;
    HRESULT STDMETHODCALLTYPE GetReplicationEnabled(BOOL* enabled) override;
    HRESULT STDMETHODCALLTYPE SetReplicationEnabled(BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE GetReplicationFolder(char* buffer, DWORD size) override;
    HRESULT STDMETHODCALLTYPE GetUpdateIntervalMs(DWORD* interval) override;
    HRESULT STDMETHODCALLTYPE SetUpdateIntervalMs(DWORD interval) override;
    HRESULT STDMETHODCALLTYPE SetSecurityEnabled(BOOL enabled) override;
    HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool* enabled) override;

private:
    struct Binding;

    // IFileWriteAbort for the writes of this object's storages; its references are
    // the server object's.
    class WriteAbort final : public IFileWriteAbort {
    public:
        explicit WriteAbort(FileObjects& owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE AbortWrite(IFileStorage* storage, HANDLE handle) override;

    private:
        FileObjects& owner_;
    };

    HRESULT Bind(const std::string& location);
    HRESULT TestFolder(const std::string& folder) const;

    LONG references_ = 1;
    WriteAbort writeAbort_{*this};
    std::unique_ptr<Binding> binding_;
    std::vector<std::unique_ptr<Binding>> retired_;
};

} // namespace fileobjects
