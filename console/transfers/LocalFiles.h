#pragma once
// Owners of the local files the copy opens: a plain kernel file handle, a
// temporary file on a destination's volume (in a private folder of a list's, or
// beside it) that becomes the destination only on commit and is deleted otherwise,
// and a private temporary file that holds a whole source while it is sent; and the
// buffer that gathers the copy's blocks into fewer, larger writes to such a file.

#include <windows.h>

#include "handles/WinHandles.h"

#include <map>
#include <memory>
#include <string>

class LocalFile {
public:
    LocalFile() = default;
    explicit LocalFile(HANDLE handle) : m_handle(handle) {}

    HANDLE Get() const { return m_handle.get(); }
    bool IsOpen() const { return m_handle.valid(); }
    // Takes handle over, closing the one held before.
    void Reset(HANDLE handle) { m_handle.reset(handle); }
    // False when the system reports a failure while closing.
    bool Close();

private:
    handles::FileHandle m_handle;
};

// Private folders, one inside each destination folder of a list of copies, that take
// the temporary files while they are written. Under Wine every new name in a folder
// costs a read of the whole folder: a temporary made beside its destination in a
// folder of thousands of files pays that read twice (made, then moved in), one made
// in a folder of its own once, as a plain copy of the file does. The folders are
// hidden, held open while their owner lives and go with it; one that something else
// put a file into stays. What a killed export left in a destination folder is taken
// away at the first file for it (LeftoverFolders).
class TemporaryFolders {
public:
    TemporaryFolders() = default;
    ~TemporaryFolders();
    TemporaryFolders(const TemporaryFolders&) = delete;
    TemporaryFolders& operator=(const TemporaryFolders&) = delete;

    // The folder, with its final backslash, where a temporary for a file of
    // destinationFolder (with its final backslash) is made: the private one, made at
    // its first file, or destinationFolder itself when none can be made there.
    const std::string& For(const std::string& destinationFolder);

private:
    struct Place {
        std::string folder;       // where the temporaries go
        handles::FileHandle hold; // of the private folder, when there is one
    };
    std::map<std::string, Place> m_places; // by destination folder
};

class TemporaryFileFor {
public:
    // Creates an empty temporary file for destination, in the folder temporaries
    // gives for it or else in the destination's own folder; IsOpen tells.
    explicit TemporaryFileFor(const std::string& destination, TemporaryFolders* temporaries = nullptr);
    // Deletes the temporary file unless it was committed.
    ~TemporaryFileFor();
    TemporaryFileFor(const TemporaryFileFor&) = delete;
    TemporaryFileFor& operator=(const TemporaryFileFor&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    HANDLE Get() const { return m_file.Get(); }
    // Closes the temporary file, then moves it over the destination; false when the
    // destination is marked read-only.
    bool Commit();

private:
    // Makes the temporary in folder (with its final backslash).
    bool Create(const std::string& folder);

    std::string m_destination;
    std::string m_path;
    LocalFile m_file;
};

// A file of the user's temporary folder that only this handle reaches: it takes a
// whole source first, so that nothing read from the user's file can fail once
// sending it has begun. The system deletes it when the handle closes.
class StagingFile {
public:
    StagingFile();
    ~StagingFile();
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    HANDLE Get() const { return m_file.Get(); }
    // Back to the first byte, for the next reader.
    bool Rewind();

private:
    std::string m_path;
    LocalFile m_file;
};

// Blocks are read straight into the buffer and written to the file together, when
// the buffer has no room for the next block and at the end. The bytes written are
// the blocks' bytes in their order, whatever size each block came in.
class GatheredWrites {
public:
    // file: open for writing, not owned; capacity: the largest single write.
    GatheredWrites(HANDLE file, DWORD capacity);

    // Where the next block of at most size bytes goes, writing out what is held first
    // when the room left is smaller; null when that write failed or size is larger
    // than the capacity.
    BYTE* Room(DWORD size);
    // count bytes of the room handed out last were filled.
    void Filled(DWORD count) { m_held += count; }
    // Writes out what is held; false when the write failed.
    bool Flush();

private:
    HANDLE m_file;
    DWORD m_capacity;
    DWORD m_held = 0;
    std::unique_ptr<BYTE[]> m_buffer;
};
