#pragma once
// Copies one file between the storage location and a local path, block by block,
// so that a failure never leaves a destination half written:
//  - out of the storage: the blocks go to a temporary file on the local
//    destination's volume, which replaces the destination only once the last block is
//    written and the file closed;
//  - into the storage: the storage replaces its file only when the write is
//    closed successfully; a failed local read abandons the write instead of
//    closing it, where the server offers that (IFileWriteAbort). Where it does
//    not, the source is first taken whole into a private temporary file, so that
//    no read of the user's file can fail once the write has begun.
// Between blocks the caller's pause runs (the copy window lets messages through).

#include <windows.h>

#include <functional>

class IFileStorage;
class TemporaryFolders;
struct IFileWriteAbort;

// What one storage Read or Write moves: the block of the system's own file copy.
// Under Wine each storage call and each local read costs about what moving 8 KB
// does, so a large file in 8 KB blocks spent more time in calls than in bytes; a
// block of 64 KB still takes well under a millisecond, so Cancel is taken between
// blocks as promptly as before.
inline constexpr DWORD kCopyBlockSize = 64 * 1024;
// What one local write moves at most: the blocks of an export are gathered. No more
// than a block: a buffer of 512 KB, taken anew for every file, made a list of small
// files copy several times slower under Wine.
inline constexpr DWORD kLocalWriteSize = kCopyBlockSize;

enum class TransferResult {
    Copied,
    SourceMissing,     // nothing to copy: the file does not exist
    SourceFailed,      // the source exists but does not open
    DestinationFailed, // the destination (or its temporary file) does not open
    ReadFailed,
    WriteFailed,
    ReplaceFailed,        // all was written, but the old file could not be replaced
    StagingFailed,        // the temporary file that takes the source whole failed
    ContentRefused,       // the source's content did not pass the caller's check
    ReadFailedAfterWrite, // a read failed once the write had begun, and it could not be abandoned
};

using BlockPause = std::function<void()>;
// Looks at the whole of a source before it is sent; file is a private copy,
// positioned at its start. False keeps the stored file as it was.
using ContentCheck = std::function<bool(HANDLE file)>;

// temporaries: where a list of exports keeps its temporary files; without it each
// is made beside its destination.
TransferResult CopyFromStorage(IFileStorage& storage, const char* name, const char* localPath, const BlockPause& pause,
                               TemporaryFolders* temporaries = nullptr);
TransferResult CopyToStorage(IFileStorage& storage, IFileWriteAbort* abort, const char* localPath, const char* name,
                             const BlockPause& pause, const ContentCheck& check = {});

// True when a storage Open failed because no file of that name is there.
bool IsMissingStorageFile(HRESULT openResult);

// Why a file was not copied, for the report; null for Copied.
const char* TransferResultText(TransferResult result);
// False when the file the copy would have replaced may have changed all the same.
bool TransferKeptDestination(TransferResult result);
