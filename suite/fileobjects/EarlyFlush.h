// Sends a file that is being written to the disk while the writing goes on, so that
// the flush which makes the write durable at its end finds little left to write.
//
// The system has no call that starts writing a file's data to the disk without
// waiting for the disk, so a thread of this object's own waits in FlushFileBuffers
// meanwhile, one flush at a time. Under Wine a flush does not hold up the writes
// made through the same handle; on Windows the I/O of a synchronous handle is taken
// one call at a time, and a write would wait for a flush under way.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace fileobjects {

class EarlyFlush {
public:
    // file stays open while this object lives.
    explicit EarlyFlush(HANDLE file) : file_(file) {}
    ~EarlyFlush(); // waits for a flush under way
    EarlyFlush(const EarlyFlush&) = delete;
    EarlyFlush& operator=(const EarlyFlush&) = delete;

    // Counts written bytes; once a step's worth has been written since the last
    // flush began, starts one unless one is still under way.
    void Wrote(DWORD bytes);
    // Waits for a flush under way and flushes the rest: 0 when every byte written
    // reached the disk, else the system's error code of the flush that failed.
    DWORD Finish();

    // How much is written before a flush is started: large enough that the disk
    // writes in long runs, small enough that most of a large file is on the disk
    // when its last byte is written.
    static constexpr std::uint64_t kStep = 16u << 20;

private:
    void Wait();

    HANDLE file_;
    std::uint64_t sinceFlush_ = 0;
    std::thread flusher_;
    std::atomic<bool> flushing_{false};
    std::atomic<DWORD> error_{ERROR_SUCCESS}; // of the first flush that failed
};

} // namespace fileobjects
