#pragma once
// Holds one reference to a COM object and releases it when it goes, on every path.

template <class T>
class OwnedCom {
public:
    OwnedCom() = default;
    ~OwnedCom() { reset(); }
    OwnedCom(const OwnedCom&) = delete;
    OwnedCom& operator=(const OwnedCom&) = delete;

    void reset()
    {
        if (m_object != nullptr)
            m_object->Release();
        m_object = nullptr;
    }
    // For a creation call that hands out a new reference.
    T** out()
    {
        reset();
        return &m_object;
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
