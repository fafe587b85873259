// The one shape of every handle owner in the tree: a handle that is closed once, by
// the owner that holds it, on every path out. Copying would close one handle twice,
// so owners cannot be copied; they move, which hands the handle on and leaves the
// source empty. Each kind of handle is a Traits type naming its empty value and its
// close (WinHandles.h, GdiHandles.h).
#pragma once

#include <utility>

namespace handles {

template <class Traits> class Owned {
public:
    using Handle = typename Traits::Handle;

    constexpr Owned() = default;
    explicit Owned(Handle handle) : m_handle(handle) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : m_handle(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    Handle get() const { return m_handle; }
    bool valid() const { return m_handle != Traits::empty(); }
    explicit operator bool() const { return valid(); }

    // Closes what is held and takes `handle` instead.
    void reset(Handle handle = Traits::empty())
    {
        const Handle old = std::exchange(m_handle, handle);
        if (old != Traits::empty())
            Traits::close(old);
    }
    // Gives the handle up without closing it, for a callee that takes ownership.
    Handle release() { return std::exchange(m_handle, Traits::empty()); }
    // For a call that hands out a new handle through a pointer (RegOpenKeyExA and the like).
    Handle* receive()
    {
        reset();
        return &m_handle;
    }

private:
    Handle m_handle = Traits::empty();
};

} // namespace handles
