#pragma once
// Owners of the local files the copy opens: a plain kernel file handle, and a
// temporary file beside a destination that becomes the destination only on commit
// and is deleted otherwise.

#include <windows.h>

#include <string>

class LocalFile {
public:
    LocalFile() = default;
    explicit LocalFile(HANDLE handle) : m_handle(handle) {}
    ~LocalFile() { Close(); }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    HANDLE Get() const { return m_handle; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    // Takes handle over, closing the one held before.
    void Reset(HANDLE handle)
    {
        Close();
        m_handle = handle;
    }
    // False when the system reports a failure while closing.
    bool Close();

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

class TemporaryFileFor {
public:
    // Creates an empty temporary file in the folder of destination; IsOpen tells.
    explicit TemporaryFileFor(const std::string& destination);
    // Deletes the temporary file unless it was committed.
    ~TemporaryFileFor();
    TemporaryFileFor(const TemporaryFileFor&) = delete;
    TemporaryFileFor& operator=(const TemporaryFileFor&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    HANDLE Get() const { return m_file.Get(); }
    // Closes the temporary file, then moves it over the destination.
    bool Commit();

private:
    std::string m_destination;
    std::string m_path;
    LocalFile m_file;
};
