// The window module's two process-wide locks: one around the lazy set-up of shared
// statics (the flat menus' palette), one around window creation, which the command
// bar holds for a whole popup tracking so that its creation hook sees only the menu
// windows of its own tracking. Both are recursive (critical sections).
#pragma once

#include <windows.h>

namespace ui {

class CModuleLock {
public:
    CModuleLock() { InitializeCriticalSection(&m_section); }
    ~CModuleLock() { DeleteCriticalSection(&m_section); }
    CModuleLock(const CModuleLock&) = delete;
    CModuleLock& operator=(const CModuleLock&) = delete;

    void Lock() { EnterCriticalSection(&m_section); }
    void Unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class CModuleLockGuard {
public:
    explicit CModuleLockGuard(CModuleLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CModuleLockGuard() { m_lock.Unlock(); }
    CModuleLockGuard(const CModuleLockGuard&) = delete;
    CModuleLockGuard& operator=(const CModuleLockGuard&) = delete;

private:
    CModuleLock& m_lock;
};

CModuleLock& StaticDataLock();
CModuleLock& WindowCreationLock();

} // namespace ui
