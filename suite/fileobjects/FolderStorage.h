// IFileStorage over a folder of this computer (or the folder a server name maps to).
//
// Handles are tokens of this object, never kernel handles, so a stale or made-up
// handle cannot reach any file. A file opened for writing is written to a temporary
// file beside it and replaces the old file only when Close succeeds: a failed or
// abandoned write leaves the old file whole. A read fills the whole count asked for
// until the end of the file. No name reaches a file through a symbolic link,
// junction or mount point inside the folder.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "handles/WinHandles.h"
#include "suite/fileobjects/EarlyFlush.h"
#include "outside/IFileStorage.h"

namespace fileobjects {

class FolderStorage final : public IFileStorage {
public:
    // folder ends with '\'.
    explicit FolderStorage(std::string folder);
    ~FolderStorage();
    FolderStorage(const FolderStorage&) = delete;
    FolderStorage& operator=(const FolderStorage&) = delete;

    const std::string& folder() const { return folder_; }

    HRESULT STDMETHODCALLTYPE Reserved0() override;
    HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD access, HANDLE* handle) override;
    HRESULT STDMETHODCALLTYPE Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) override;
    HRESULT STDMETHODCALLTYPE Write(HANDLE handle, const void* data, DWORD size) override;
    HRESULT STDMETHODCALLTYPE Close(HANDLE handle) override;
    HRESULT STDMETHODCALLTYPE Delete(const char* name) override;
    HRESULT STDMETHODCALLTYPE Reserved6() override;
    HRESULT STDMETHODCALLTYPE GetFileSize(const char* name, DWORD* size) override;

    // Ends a write and drops its temporary file: the stored file stays as it was.
    HRESULT AbortWrite(HANDLE handle);

private:
    struct OpenFile {
        handles::FileHandle file;
        std::unique_ptr<EarlyFlush> flush; // writing only; goes before the file closes
        bool writing = false;
        bool failed = false;   // a write failed: Close discards the temporary file
        std::string target;    // the file the name stands for
        std::string temporary; // writing only
        ~OpenFile();
    };

    OpenFile* Find(HANDLE handle);
    // The full path of a name, refused when the name is not allowed or its path runs
    // through a reparse point.
    HRESULT ResolveName(const char* name, std::string& path) const;
    // The same, also refused when a file of that name exists and leads out of the
    // folder through a link.
    HRESULT Resolve(const char* name, std::string& path) const;
    // Whether a final path (links followed) lies inside the folder.
    bool LeadsInside(const std::wstring& final) const;
    // Creates the temporary file of a write.
    HRESULT CreateTemporary(OpenFile& open) const;

    std::string folder_;
    // The folder's final path as last seen; empty before the first look.
    mutable std::mutex folderFinalMutex_;
    mutable std::wstring folderFinal_;
    std::mutex mutex_;
    std::map<UINT_PTR, std::unique_ptr<OpenFile>> files_;
    UINT_PTR nextToken_ = 0x100;
};

} // namespace fileobjects
