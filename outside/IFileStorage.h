// Files of the bound storage location, by name relative to it. Handed out by
// IFileObjects::GetFileStorage and owned by that object: users never release it.
//
// Unlike the other outside interfaces this one is not a COM interface: its
// operations sit from slot 1 on, so slot 0 holds a placeholder instead of
// IUnknown. Every operation returns an HRESULT, negative meaning failure.
#pragma once

#include <windows.h>

class IFileStorage {
public:
    // Slot 0: never called.
    virtual HRESULT STDMETHODCALLTYPE Reserved0() = 0;
    // Slot 1: access is GENERIC_READ or GENERIC_WRITE; the handle is
    // INVALID_HANDLE_VALUE (-1) on failure. Writing creates or truncates the file.
    virtual HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD access, HANDLE* handle) = 0;
    // Slot 2: a count of 0 means the end of the file.
    virtual HRESULT STDMETHODCALLTYPE Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) = 0;
    // Slot 3.
    virtual HRESULT STDMETHODCALLTYPE Write(HANDLE handle, const void* data, DWORD size) = 0;
    // Slot 4.
    virtual HRESULT STDMETHODCALLTYPE Close(HANDLE handle) = 0;
    // Slot 5.
    virtual HRESULT STDMETHODCALLTYPE Delete(const char* name) = 0;
    // Slot 6: never called.
    virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
    // Slot 7.
    virtual HRESULT STDMETHODCALLTYPE GetFileSize(const char* name, DWORD* size) = 0;

protected:
    // Not virtual and not public: the owner destroys its storage, never a user.
    ~IFileStorage() = default;
};
