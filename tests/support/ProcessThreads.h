// The threads of this process as the system lists them right now.
#pragma once

#include "handles/WinHandles.h"

#include <windows.h>
#include <tlhelp32.h>

inline DWORD CountProcessThreads()
{
    const handles::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot)
        return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    DWORD count = 0;
    const DWORD self = GetCurrentProcessId();
    for (BOOL ok = Thread32First(snapshot.get(), &entry); ok; ok = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == self)
            ++count;
    }
    return count;
}
