#pragma once
// An IFileStorage over a map of names to bytes, so tests can read exactly what
// the privilege server wrote and hand it damaged files.

#include <map>
#include <string>

#include "outside/IFileStorage.h"

class MemoryStorage final : public IFileStorage {
public:
    HRESULT STDMETHODCALLTYPE Reserved0() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD access, HANDLE* handle) override;
    HRESULT STDMETHODCALLTYPE Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) override;
    HRESULT STDMETHODCALLTYPE Write(HANDLE handle, const void* data, DWORD size) override;
    HRESULT STDMETHODCALLTYPE Close(HANDLE handle) override;
    HRESULT STDMETHODCALLTYPE Delete(const char* name) override;
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileSize(const char* name, DWORD* size) override;

    std::map<std::string, std::string> files;
    bool failWrites = false;  // every Close of a written file fails, the old file stays

    ~MemoryStorage() = default;

private:
    struct OpenFile {
        std::string name;
        bool writing = false;
        std::string data;
        std::size_t position = 0;
    };
    std::map<HANDLE, OpenFile> open_;
    UINT_PTR nextHandle_ = 1;
};
