// The suite's file-objects server: binds to a storage location and hands out its
// files, groups and computer list, carries command messages to a runtime service
// and keeps the storage settings. Created in process by CLSID_FileObjects
// (outside/FileObjectsClsid.h).
//
// A COM interface: after IUnknown its operations keep their fixed slots (comments),
// with placeholders where the console calls nothing. Every operation returns an
// HRESULT, negative meaning failure. Texts are 8-bit.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "outside/IFileStorage.h"
#include "outside/IGroupManager.h"

class IComputerList; // complist/ComputerList.h

// Storage types of GetStorageType/SetStorageType.
enum StorageType : DWORD {
    kStorageLocalFolder = 1,
    kStorageServer = 2,
};

// Location prefixes Initialize understands: "FOLDER:" + folder + "\",
// "WINSERVER:" + server, or "WINSERVER:" + host + ":" + port.
inline constexpr char kFolderLocationPrefix[] = "FOLDER:";
inline constexpr char kServerLocationPrefix[] = "WINSERVER:";

class IFileObjects : public IUnknown {
public:
    // Slot 3: a null text with length 0 binds to the stored location.
    virtual HRESULT STDMETHODCALLTYPE Initialize(const char* location, DWORD length) = 0;
    // Slot 4: never called.
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    // Slots 5 to 7: owned by this object, never released by the caller.
    virtual HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** storage) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** manager) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** list) = 0;
    // Slots 8, 9: never called.
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    // Slot 10: sends a serialised command message to the bound runtime service; a
    // reply handed out on success goes back through FreeReply.
    virtual HRESULT STDMETHODCALLTYPE Invoke(const BYTE* request, DWORD requestSize, BYTE** reply,
                                             DWORD* replySize) = 0;
    // Slot 11.
    virtual HRESULT STDMETHODCALLTYPE FreeReply(BYTE* reply) = 0;
    // Slot 12: 1 = full test of the primary access method, 0 = normal test.
    virtual HRESULT STDMETHODCALLTYPE TestConnection(BOOL full) = 0;
    // Slot 13.
    virtual HRESULT STDMETHODCALLTYPE GetWindowsUserName(char* buffer, DWORD size) = 0;
    // Slots 14, 15: a StorageType.
    virtual HRESULT STDMETHODCALLTYPE GetStorageType(DWORD* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStorageType(DWORD type) = 0;
    // Slots 16, 17: the stored location text (a folder or a server name, no prefix).
    virtual HRESULT STDMETHODCALLTYPE GetLocation(char* buffer, DWORD size) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLocation(const char* location) = 0;
    // Slots 18, 19.
    virtual HRESULT STDMETHODCALLTYPE GetReplicationEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetReplicationEnabled(BOOL enabled) = 0;
    // Slot 20.
    virtual HRESULT STDMETHODCALLTYPE GetReplicationFolder(char* buffer, DWORD size) = 0;
    // Slots 21, 22: milliseconds, 0 = none.
    virtual HRESULT STDMETHODCALLTYPE GetUpdateIntervalMs(DWORD* interval) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUpdateIntervalMs(DWORD interval) = 0;
    // Slots 23, 24: security of this computer; the getter writes a one-byte bool.
    virtual HRESULT STDMETHODCALLTYPE SetSecurityEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool* enabled) = 0;
};
