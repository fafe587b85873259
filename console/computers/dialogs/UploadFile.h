// Copies a local file into the storage location, for operations that run a program
// the console sends along.
#pragma once

#include <windows.h>

struct IFileObjects;

inline constexpr DWORD kUploadChunkBytes = 65536;

// The whole file is read in chunks and written under storedName. E_HANDLE when the
// local file or the stored one cannot be opened, E_INVALIDARG for an empty file; a
// failed read, write or close gives its error, and the caller then adds no operation
// that would run what was stored.
HRESULT UploadFileToStorage(IFileObjects* files, const char* localPath, const char* storedName);
