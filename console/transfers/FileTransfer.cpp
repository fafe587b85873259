#include "console/transfers/FileTransfer.h"

#include <memory>
#include <optional>

#include "console/transfers/LocalFiles.h"
#include "outside/IFileStorage.h"
#include "outside/IFileWriteAbort.h"
#include "outside/StorageFile.h"

namespace {

bool IsMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Takes the whole of source into staged and rewinds it; nothing of the storage is
// touched meanwhile.
TransferResult Stage(HANDLE source, StagingFile& staged, const BlockPause& pause)
{
    if (!staged.IsOpen())
        return TransferResult::StagingFailed;
    const auto block = std::make_unique<BYTE[]>(kLocalWriteSize);
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(source, block.get(), kLocalWriteSize, &count, nullptr))
            return TransferResult::ReadFailed;
        if (count == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(staged.Get(), block.get(), count, &written, nullptr) || written != count)
            return TransferResult::StagingFailed;
        if (pause)
            pause();
    }
    return staged.Rewind() ? TransferResult::Copied : TransferResult::StagingFailed;
}

// A store that failed replaced nothing when no stored file was there: a new file
// was not created. A stored file that is there (read-only, say) was to be replaced,
// and the storage keeps it whole when its replacement fails.
TransferResult StoreFailure(IFileStorage& storage, const char* name)
{
    DWORD size = 0;
    return SUCCEEDED(storage.GetFileSize(name, &size)) ? TransferResult::ReplaceFailed
                                                       : TransferResult::DestinationFailed;
}

} // namespace

TransferResult CopyFromStorage(IFileStorage& storage, const char* name, const char* localPath, const BlockPause& pause,
                               TemporaryFolders* temporaries)
{
    StorageFile source(storage, name, GENERIC_READ);
    if (!source.IsOpen())
        return IsMissingStorageFile(source.OpenResult()) ? TransferResult::SourceMissing : TransferResult::SourceFailed;
    TemporaryFileFor destination(localPath, temporaries);
    if (!destination.IsOpen())
        return TransferResult::DestinationFailed;

    // Under Wine a local write costs more than reading a block from the storage, and
    // one large write less than several small ones: the blocks are gathered.
    GatheredWrites writes(destination.Get(), kLocalWriteSize);
    for (;;) {
        BYTE* room = writes.Room(kCopyBlockSize);
        if (!room)
            return TransferResult::WriteFailed;
        DWORD count = 0;
        if (FAILED(storage.Read(source.Get(), room, kCopyBlockSize, &count)) || count > kCopyBlockSize)
            return TransferResult::ReadFailed;
        if (count == 0)
            break;
        writes.Filled(count);
        if (pause)
            pause();
    }
    if (!writes.Flush())
        return TransferResult::WriteFailed;
    // The source is closed first: the destination may be the very file it read (the
    // storage folder chosen as the export's folder), which is not replaced while open.
    source.End();
    if (destination.Commit())
        return TransferResult::Copied;
    // Without an old file (its folder gone meanwhile, say) nothing was there to replace.
    return GetFileAttributesA(localPath) == INVALID_FILE_ATTRIBUTES ? TransferResult::DestinationFailed
                                                                    : TransferResult::ReplaceFailed;
}

TransferResult CopyToStorage(IFileStorage& storage, IFileWriteAbort* abort, const char* localPath, const char* name,
                             const BlockPause& pause, const ContentCheck& check)
{
    LocalFile source(CreateFileA(localPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!source.IsOpen())
        return IsMissing(GetLastError()) ? TransferResult::SourceMissing : TransferResult::SourceFailed;

    // Without a way to abandon a write, closing it is its only end, and that makes
    // whatever was sent the stored file: the source is taken whole first. So is a
    // source whose content is checked, so that what was checked is what is sent.
    HANDLE from = source.Get();
    std::optional<StagingFile> staged;
    if (!abort || check) {
        staged.emplace();
        if (const TransferResult taken = Stage(source.Get(), *staged, pause); taken != TransferResult::Copied)
            return taken;
        // As below: the stored file may be the very file read.
        source.Close();
        if (check && !check(staged->Get()))
            return TransferResult::ContentRefused;
        if (!staged->Rewind())
            return TransferResult::StagingFailed;
        from = staged->Get();
    }

    // Every return but the last leaves the write uncommitted: its owner ends it
    // without replacing the stored file.
    StorageFile destination(storage, name, GENERIC_WRITE, abort);
    if (!destination.IsOpen())
        return StoreFailure(storage, name);

    const auto block = std::make_unique<BYTE[]>(kCopyBlockSize);
    for (;;) {
        DWORD count = 0;
        // A write the server will not abandon is left unfinished, and the report
        // does not vouch for the stored file.
        if (!ReadFile(from, block.get(), kCopyBlockSize, &count, nullptr))
            return destination.Abandon() ? TransferResult::ReadFailed : TransferResult::ReadFailedAfterWrite;
        if (count == 0)
            break;
        if (FAILED(destination.Write(block.get(), count)))
            return TransferResult::WriteFailed;
        if (pause)
            pause();
    }
    // As for an export: the stored file may be the very file read (an import from the
    // storage folder itself).
    source.Close();
    return SUCCEEDED(destination.Commit()) ? TransferResult::Copied : StoreFailure(storage, name);
}

bool IsMissingStorageFile(HRESULT openResult)
{
    return openResult == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
        openResult == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

const char* TransferResultText(TransferResult result)
{
    switch (result) {
    case TransferResult::Copied:
        return nullptr;
    case TransferResult::SourceMissing:
        return "the file does not exist";
    case TransferResult::SourceFailed:
        return "the file could not be opened";
    case TransferResult::DestinationFailed:
        return "the destination could not be created";
    case TransferResult::ReadFailed:
        return "reading the file failed";
    case TransferResult::WriteFailed:
        return "writing the copy failed";
    case TransferResult::ReplaceFailed:
        return "the old file could not be replaced";
    case TransferResult::StagingFailed:
        return "no temporary copy of it could be made";
    case TransferResult::ContentRefused:
        return "the console could not load it";
    case TransferResult::ReadFailedAfterWrite:
        return "reading it failed after part of it was sent, and the stored file may no longer be as it was";
    }
    return nullptr;
}

bool TransferKeptDestination(TransferResult result)
{
    return result != TransferResult::ReadFailedAfterWrite;
}
