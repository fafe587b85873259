// Holds one reference to a COM object and releases it once, on every path (the same
// shape as Owned.h: not copyable, movable). ComApartment pairs a thread's
// CoInitializeEx with its CoUninitialize.
#pragma once

#include <objbase.h>

#include <utility>

namespace handles {

template <class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds (no AddRef).
    explicit ComPtr(T* object) : m_object(object) {}
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_object(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void reset(T* object = nullptr)
    {
        if (T* old = std::exchange(m_object, object))
            old->Release();
    }
    T* release() { return std::exchange(m_object, nullptr); }
    // For a creation call that hands out a new reference through a pointer.
    T** receive()
    {
        reset();
        return &m_object;
    }
    // The same, for calls typed void** (CoCreateInstance, QueryInterface).
    void** receiveVoid() { return reinterpret_cast<void**>(receive()); }

private:
    T* m_object = nullptr;
};

class ComApartment {
public:
    explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) : m_result(CoInitializeEx(nullptr, model)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    HRESULT result() const { return m_result; }
    bool entered() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

} // namespace handles
