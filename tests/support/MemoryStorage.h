// An IFileStorage over a map of names to contents, so a test reads exactly what was
// written and hands over damaged files: records every call and fails the one named
// by `failing`. Like the suite's storage, a name without a file answers "not found",
// and a written file replaces the old one only when its handle is closed.
#pragma once

#include "outside/IFileStorage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vos_test {

class MemoryStorage : public IFileStorage {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> calls;
    // "open-read", "size", "read", "short-read", "open-write", "write", "close-write", "delete"
    std::string failing;
    static constexpr HRESULT kNoFile = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // What a failing close of a written file answers: the disk was full, the old file stays.
    static constexpr HRESULT kDiskFull = HRESULT_FROM_WIN32(ERROR_DISK_FULL);

    int OpenHandles() const { return static_cast<int>(m_open.size()); }

    HRESULT STDMETHODCALLTYPE Reserved0() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD access, HANDLE* handle) override
    {
        if (handle == nullptr)
            return E_POINTER;
        *handle = INVALID_HANDLE_VALUE;
        const bool write = access == GENERIC_WRITE;
        calls.push_back(std::string(write ? "open-write " : "open-read ") + name);
        if (failing == (write ? "open-write" : "open-read"))
            return E_FAIL;
        if (!write && files.count(name) == 0)
            return kNoFile;
        Handle opened{name, write, write ? std::string() : files[name], 0};
        m_open.push_back(opened);
        *handle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(++m_next));
        m_handles.push_back(m_next);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) override
    {
        Handle* h = Find(handle);
        calls.push_back("read");
        if (h == nullptr || failing == "read")
            return E_FAIL;
        DWORD n = std::min<DWORD>(size, static_cast<DWORD>(h->data.size() - h->offset));
        if (failing == "short-read" && n > 0)
            --n;
        std::memcpy(buffer, h->data.data() + h->offset, n);
        h->offset += n;
        *count = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(HANDLE handle, const void* data, DWORD size) override
    {
        Handle* h = Find(handle);
        calls.push_back("write");
        if (h == nullptr || failing == "write") {
            if (h != nullptr)
                h->spoiled = true;
            return E_FAIL;
        }
        h->data.append(static_cast<const char*>(data), size);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(HANDLE handle) override
    {
        Handle* h = Find(handle);
        if (h == nullptr)
            return E_INVALIDARG;
        calls.push_back(std::string(h->write ? "close-write " : "close-read ") + h->name);
        const Handle closed = *h;
        const size_t index = static_cast<size_t>(h - m_open.data());
        m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(index));
        m_handles.erase(m_handles.begin() + static_cast<std::ptrdiff_t>(index));
        if (!closed.write)
            return S_OK;
        if (closed.spoiled)
            return E_FAIL;
        if (failing == "close-write")
            return kDiskFull;
        files[closed.name] = closed.data;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Delete(const char* name) override
    {
        calls.push_back(std::string("delete ") + name);
        if (failing == "delete")
            return E_ACCESSDENIED;
        return files.erase(name) != 0 ? S_OK : kNoFile;
    }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileSize(const char* name, DWORD* size) override
    {
        calls.push_back(std::string("size ") + name);
        if (failing == "size")
            return E_FAIL;
        if (files.count(name) == 0)
            return kNoFile;
        *size = static_cast<DWORD>(files[name].size());
        return S_OK;
    }

private:
    struct Handle {
        std::string name;
        bool write;
        std::string data;
        DWORD offset;
        bool spoiled = false;
    };
    Handle* Find(HANDLE handle)
    {
        const int id = static_cast<int>(reinterpret_cast<INT_PTR>(handle));
        for (size_t i = 0; i < m_handles.size(); ++i) {
            if (m_handles[i] == id)
                return &m_open[i];
        }
        return nullptr;
    }

    std::vector<Handle> m_open;
    std::vector<int> m_handles;
    int m_next = 0;
};

} // namespace vos_test
