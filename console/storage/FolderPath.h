#pragma once
// Folders of a local storage location.

#include <windows.h>

#include <string>

// The folder with one backslash at its end.
std::string WithTrailingBackslash(std::string folder);

// Creates every folder along path ("C:\A\B\" makes C:\A and C:\A\B; the last part
// only when the path ends with a backslash; a two-character drive is skipped).
// True when the folder before the last backslash exists afterwards; otherwise
// false with the reason in *error (the last creation's error, or
// ERROR_FILENAME_EXCED_RANGE for a path of 260 characters or more).
bool CreateFolderPath(const std::string& path, DWORD* error = nullptr);

// True for a folder that names the same place whatever the current folder: a drive
// with its root (C:\ and on) or a network share (two backslashes, a server name).
bool IsAbsoluteFolder(const std::string& folder);
