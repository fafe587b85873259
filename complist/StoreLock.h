// The store's lock and the one owner of its holding. A command holds it from Prepare
// to Close, across calls; the store holds it around steps of several statements (a
// lookup and its insert, a whole transaction). Both hold it the same way, so a
// holding is left exactly once on every path out, whichever scope it sits in.
#pragma once

#include <windows.h>

#include "handles/Owned.h"

struct EnteredLockTraits {
    using Handle = CRITICAL_SECTION*;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle lock) { LeaveCriticalSection(lock); }
};
// A critical section this thread has entered and leaves when the owner lets it go.
// Critical sections are recursive: a thread that holds the lock may enter it again.
using EnteredLock = handles::Owned<EnteredLockTraits>;

// Enters lock (none given: holds nothing).
[[nodiscard]] inline EnteredLock EnterLock(CRITICAL_SECTION* lock)
{
    if (lock != nullptr) {
        EnterCriticalSection(lock);
    }
    return EnteredLock(lock);
}

// A CRITICAL_SECTION for the lifetime of its owner.
class StoreLock {
public:
    StoreLock() { InitializeCriticalSection(&section_); }
    ~StoreLock() { DeleteCriticalSection(&section_); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    CRITICAL_SECTION* Get() { return &section_; }
    [[nodiscard]] EnteredLock Enter() { return EnterLock(&section_); }

private:
    CRITICAL_SECTION section_;
};
