#pragma once
// An import of the console-user file replaces the users every console of the
// storage location signs in to: a file that nobody can sign in to would lock
// everyone out. So the file is read whole and loaded into a scratch privilege
// object, someone signs in to that object, and only then is the file stored; the
// stored file is kept aside, to be put back should the console's own object refuse
// it all the same.

#include <windows.h>

#include <functional>
#include <string>

#include "console/transfers/FileTransfer.h"

class IFileStorage;
struct IPrivilegeObject;

// True when a fresh privilege object loads the users from bytes. Neither the
// console's privilege object nor the storage is touched.
bool LoadsAsPrivilegeData(const std::string& bytes);

// Runs use with a fresh privilege object loaded from bytes alone, as "dunmgr.ad" of
// a storage that serves nothing else and takes no write; false, without running it,
// when the bytes do not load.
bool WithScratchPrivileges(const std::string& bytes, const std::function<void(IPrivilegeObject&)>& use);

// Reads the local file at path whole into bytes and loads them as above: Copied when
// they load, else why not (SourceMissing, SourceFailed, ReadFailed, ContentRefused).
TransferResult TakePrivilegeData(const char* path, std::string& bytes);

// A stored file as it was before an import.
struct StoredFileCopy {
    bool existed = false;
    std::string bytes;
};

// False when the file exists but cannot be read whole.
bool ReadStoredFile(IFileStorage& storage, const char* name, StoredFileCopy& copy);
// Writes the bytes back, or deletes the file when there was none; false on failure.
bool PutBackStoredFile(IFileStorage& storage, const char* name, const StoredFileCopy& copy);
