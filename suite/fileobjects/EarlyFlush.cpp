#include "suite/fileobjects/EarlyFlush.h"

#include <system_error>

namespace fileobjects {

EarlyFlush::~EarlyFlush()
{
    Wait();
}

void EarlyFlush::Wait()
{
    if (flusher_.joinable())
        flusher_.join();
}

void EarlyFlush::Wrote(DWORD bytes)
{
    sinceFlush_ += bytes;
    if (sinceFlush_ < kStep || flushing_.load())
        return;
    Wait(); // the last one has ended: its thread is joined at once
    sinceFlush_ = 0;
    flushing_ = true;
    try {
        flusher_ = std::thread([this] {
            if (!FlushFileBuffers(file_)) {
                DWORD none = ERROR_SUCCESS;
                error_.compare_exchange_strong(none, GetLastError());
            }
            flushing_ = false;
        });
    } catch (const std::system_error&) {
        flushing_ = false; // no thread to spare: the flush at the end writes it all
    }
}

DWORD EarlyFlush::Finish()
{
    Wait();
    if (!FlushFileBuffers(file_))
        return GetLastError();
    return error_.load();
}

} // namespace fileobjects
