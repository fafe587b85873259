// The exports by which a test steers its copies of the file-group snap-in
// (FileGroupSnapin.cpp). Each copy of the DLL is a snap-in of its own: the test
// loads the copy itself, sets it up, then lets the console's host load it too.
#pragma once

#include <windows.h>

// The file groups a copy hands out, by index: the pointers are handed over as they
// stand (null folder or files, lists without their closing empty name...).
struct TestFileGroup {
    const char* folder;
    const char* files;
};

// name: the display name. groups/count: what SNAPIN_GET_FILE_GROUP gives; with
// endless, every request is answered with the last group, whatever its index.
using FileGroupSnapinSetupFn = void(__cdecl*)(const char* name, const TestFileGroup* groups, unsigned count,
                                              BOOL endless);
// The requests received since the last call, one "<code>[ <index>]" per line.
using FileGroupSnapinLogFn = const char*(__cdecl*)();

inline constexpr char kFileGroupSnapinSetup[] = "FileGroupSnapinSetup";
inline constexpr char kFileGroupSnapinLog[] = "FileGroupSnapinLog";
