// The contract between the console and its snap-ins: the one export every snap-in
// DLL offers, the requests the console sends through it, and the records that some
// requests carry.
//
// A snap-in is registered by a value under HKLM "SOFTWARE\Kestrane\VOS\SnapIns"
// whose data is the DLL's path. The console calls the export on its main thread
// only, one request at a time; the snap-in may call back through IVOSHelper
// (outside/IVOSHelper.h) during a request.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The export's name, as GetProcAddress looks it up.
inline constexpr char kSnapinCallbackName[] = "KRCDMCallback";

// The export: the request code, one parameter (a number, the address of a buffer
// or record, or an interface pointer) and the answer. Parameter and answer are as
// wide as a pointer, 32 bits on the shipped build. The caller removes the
// arguments from the stack.
using KRCDMCALLBACK = UINT_PTR(__cdecl*)(UINT code, UINT_PTR param);

// The requests of the console; it sends no other code.
enum SnapinCallbackCode : UINT {
    SNAPIN_GET_NAME = 1,              // char buffer, zeroed (100 bytes at load, 260 later)
    SNAPIN_SET_COOKIE = 2,            // the record's cookie
    SNAPIN_UNLOAD = 3,                // 0; right before the DLL is freed
    SNAPIN_GET_HELP_ITEM1 = 6,        // char buffer[260], zeroed
    SNAPIN_INVOKE_HELP_ITEM1 = 7,     // 0
    SNAPIN_GET_HELP_ITEM2 = 8,        // char buffer[260], zeroed
    SNAPIN_INVOKE_HELP_ITEM2 = 9,     // 0
    SNAPIN_QUERY_GROUP_CHANGE = 10,   // 0; non-zero vetoes the switch
    SNAPIN_SET_GROUP = 11,            // const char* group name; non-zero = loaded
    SNAPIN_SAVE = 12,                 // 0; non-zero = saved
    SNAPIN_GET_FILE_SPECS = 14,       // char buffer[1000], zeroed, for a FileSpecList; 0 = no list
    SNAPIN_GET_VERSION = 15,          // SnapinVersion*, zeroed; 0 = no version
    SNAPIN_QUERY_CLOSE = 16,          // 0; non-zero keeps the console open
    SNAPIN_SECURITY_CHANGED = 19,     // 1 security switched on, 0 off
    SNAPIN_QUERY_MODIFIED = 20,       // 0; non-zero = unsaved changes
    SNAPIN_QUERY_DECLINE = 21,        // 0; non-zero = do not stay loaded
    SNAPIN_GET_FILE_GROUP = 23,       // SnapinFileGroup*; non-zero = filled, more may follow
    SNAPIN_FREE_FILE_GROUP = 24,      // the same SnapinFileGroup*
    SNAPIN_SET_PRIVILEGE_OBJECT = 26, // IPrivilegeObject*
    SNAPIN_SET_FILE_OBJECTS = 28,     // IFileObjects*; 0 = failed
    SNAPIN_SET_HELPER = 29,           // IVOSHelper*; 0 = not taken
    SNAPIN_CREATE_BAND = 30,          // HWND* holding the side bar; non-zero = band window now held
};

// Buffer sizes of the text requests.
inline constexpr std::size_t kSnapinLoadNameSize = 100; // SNAPIN_GET_NAME at load
inline constexpr std::size_t kSnapinTextSize = 260;     // SNAPIN_GET_NAME later, help items
inline constexpr std::size_t kFileSpecListSize = 1000;  // SNAPIN_GET_FILE_SPECS

// The answer to SNAPIN_GET_VERSION; zeroed by the console before each request.
struct SnapinVersion {
    char version[20];
    char build[20];
};

static_assert(sizeof(SnapinVersion) == 40);

// The version text that switches the Computer Manager to its snap-in mode.
inline constexpr char kSnapinVersion65[] = "6.5";

// One file group of SNAPIN_GET_FILE_GROUP, filled by the snap-in. index is 0 for
// the first request to a snap-in and one more for each further one; the console
// sets folder and files to null before each request. files holds NUL-terminated
// names ended by an empty name. What the pointers address stays the snap-in's until
// the console hands the record back with SNAPIN_FREE_FILE_GROUP.
struct SnapinFileGroup {
    uint32_t index;
    const char* folder;
    const char* files;
};

#if defined(_WIN64)
static_assert(sizeof(SnapinFileGroup) == 24);
#else
static_assert(sizeof(SnapinFileGroup) == 12);
static_assert(offsetof(SnapinFileGroup, folder) == 4);
static_assert(offsetof(SnapinFileGroup, files) == 8);
#endif

// A FileSpecList (the answer to SNAPIN_GET_FILE_SPECS) is kFileSpecListSize bytes of
// NUL-terminated names ended by an empty name. A name beginning with this character
// is the extension of a per-group file (group name + extension); any other name is
// a global file of the snap-in.
inline constexpr char kFileSpecGroupPrefix = '.';
