// Owners of the kernel's and the registry's handles (see Owned.h for why they exist).
// A kernel object is empty as null; a file and a find search are empty as
// INVALID_HANDLE_VALUE, which is what CreateFileA and FindFirstFileA answer on failure.
#pragma once

#include <windows.h>

#include "handles/Owned.h"

namespace handles {

struct KernelTraits {
    using Handle = HANDLE;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle handle) { CloseHandle(handle); }
};
struct FileTraits {
    using Handle = HANDLE;
    static Handle empty() { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { CloseHandle(handle); }
};
struct FindTraits {
    using Handle = HANDLE;
    static Handle empty() { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { FindClose(handle); }
};
// A watch of FindFirstChangeNotificationA, which answers INVALID_HANDLE_VALUE on failure.
struct ChangeNotificationTraits {
    using Handle = HANDLE;
    static Handle empty() { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) { FindCloseChangeNotification(handle); }
};
struct RegKeyTraits {
    using Handle = HKEY;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle key) { RegCloseKey(key); }
};
struct ServiceTraits {
    using Handle = SC_HANDLE;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle handle) { CloseServiceHandle(handle); }
};
struct ModuleTraits {
    using Handle = HMODULE;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle module) { FreeLibrary(module); }
};
// A view of a file mapping from MapViewOfFile.
struct MappedViewTraits {
    using Handle = void*;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle view) { UnmapViewOfFile(view); }
};
// Memory the system allocated for us with LocalAlloc (FormatMessageA, the crypto calls).
struct LocalMemoryTraits {
    using Handle = HLOCAL;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle memory) { LocalFree(memory); }
};

// An event log's source from RegisterEventSourceA.
struct EventSourceTraits {
    using Handle = HANDLE;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle source) { DeregisterEventSource(source); }
};

// A hook of SetWindowsHookExA.
struct HookTraits {
    using Handle = HHOOK;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle hook) { UnhookWindowsHookEx(hook); }
};

// Events, mutexes, threads, processes, tokens, snapshots.
using KernelHandle = Owned<KernelTraits>;
// Files, pipes and snapshots: whatever answers INVALID_HANDLE_VALUE on failure.
using FileHandle = Owned<FileTraits>;
using FindHandle = Owned<FindTraits>;
using ChangeNotification = Owned<ChangeNotificationTraits>;
using RegKey = Owned<RegKeyTraits>;
using ServiceHandle = Owned<ServiceTraits>;
using Module = Owned<ModuleTraits>;
using MappedView = Owned<MappedViewTraits>;
using LocalMemory = Owned<LocalMemoryTraits>;
using Hook = Owned<HookTraits>;
using EventSource = Owned<EventSourceTraits>;

} // namespace handles
