/*
 * Wraps service-manager, kernel and registry handles so each is closed once, when its owner goes
 * or is given another. Owners cannot be copied, so no two close the same handle. RegistryKey hands
 * out its slot's address through receive, for functions that write a new key there.
 */
#pragma once
// Owners for the few kinds of handle the service program holds, so every path
// closes what it opened.
#include <windows.h>

namespace krcrepl {

template <typename Handle, BOOL(WINAPI* Close)(Handle)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Closes the old handle before taking the new one; reset() with no argument leaves the owner
    // empty.
    void reset(Handle handle = nullptr)
    {
        if (handle_ != nullptr)
            Close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

using ServiceHandle = OwnedHandle<SC_HANDLE, CloseServiceHandle>;
using KernelHandle = OwnedHandle<HANDLE, CloseHandle>;

class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() { reset(); }

    HKEY get() const { return key_; }
    // Closes what is held first, so reusing one owner for a second open does not leave the first
    // key open.
    HKEY* receive()
    {
        reset();
        return &key_;
    }
    explicit operator bool() const { return key_ != nullptr; }
    void reset()
    {
        if (key_ != nullptr)
            RegCloseKey(key_);
        key_ = nullptr;
    }

private:
    HKEY key_ = nullptr;
};

}  // namespace krcrepl
