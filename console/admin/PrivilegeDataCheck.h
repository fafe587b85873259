#pragma once
// An import of the console-user file replaces the users every console of the
// storage location signs in to: a file the privilege server cannot load would lock
// everyone out. So the file is loaded into a scratch privilege object before it is
// sent, and the stored file is kept aside, to be put back should the console's
// own object refuse it all the same.

#include <windows.h>

#include <string>

class IFileStorage;

// True when a fresh privilege object loads the users from file (open for reading,
// at its start). Neither the console's privilege object nor the storage is touched.
bool LoadsAsPrivilegeData(HANDLE file);

// A stored file as it was before an import.
struct StoredFileCopy {
    bool existed = false;
    std::string bytes;
};

// False when the file exists but cannot be read whole.
bool ReadStoredFile(IFileStorage& storage, const char* name, StoredFileCopy& copy);
// Writes the bytes back, or deletes the file when there was none; false on failure.
bool PutBackStoredFile(IFileStorage& storage, const char* name, const StoredFileCopy& copy);
