/*
 * Listens for OutputDebugString output through the named DBWin mutex, the shared 4096-byte buffer
 * and its two named events. A background thread copies each written buffer into lines_. The thread
 * and WaitForLine share lines_ under lock_, and lineArrived_ wakes a waiter after each new line.
 * If any object the thread needs is missing, the thread is never started and active() reports
 * false.
 */
#include "tests/service/DebugTraceCapture.h"

#include <cstring>

namespace krcrepl_test {

namespace {
constexpr DWORD kBufferSize = 4096;
}

DebugTraceCapture::DebugTraceCapture()
{
    InitializeCriticalSection(&lock_);
    mutex_.reset(CreateMutexA(nullptr, FALSE, "DBWinMutex"));
    mapping_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, "DBWIN_BUFFER"));
    bufferReady_.reset(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY"));
    dataReady_.reset(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY"));
    lineArrived_.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    // stop_ is manual-reset, so once set it stays signalled for every later wait in the thread.
    stop_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (mapping_)
        view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, kBufferSize));
    // The thread starts only when the view and all four events exist. Otherwise thread_ stays
    // empty, and the destructor has nothing to stop.
    if (view_ && bufferReady_ && dataReady_ && lineArrived_ && stop_)
        thread_.reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
}

DebugTraceCapture::~DebugTraceCapture()
{
    if (thread_) {
        SetEvent(stop_.get());
        // The thread reads the members and lock_, so it must have returned before the critical
        // section is deleted and the members are destroyed.
        WaitForSingleObject(thread_.get(), INFINITE);
    }
    DeleteCriticalSection(&lock_);
}

DWORD WINAPI DebugTraceCapture::ThreadMain(void* self)
{
    auto* capture = static_cast<DebugTraceCapture*>(self);
    const HANDLE waits[] = {capture->stop_.get(), capture->dataReady_.get()};
    for (;;) {
        // Signalling bufferReady_ tells a writer the buffer is free. The wait then returns index 0
        // for stop_ or index 1 for dataReady_. Any result other than dataReady_, including a
        // failed wait, ends the thread.
        SetEvent(capture->bufferReady_.get());
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return 0;
        // The buffer: the writer's process id, then its text with a NUL.
        const auto* bytes = static_cast<const char*>(capture->view_.get());
        DWORD processId = 0;
        std::memcpy(&processId, bytes, sizeof(processId));
        const char* text = bytes + sizeof(DWORD);
        // strnlen bounds the text to the 4092 bytes after the process id, so a buffer without a
        // NUL cannot make the copy run past the view.
        std::string line(text, strnlen(text, kBufferSize - sizeof(DWORD)));
        EnterCriticalSection(&capture->lock_);
        capture->lines_.emplace_back(processId, std::move(line));
        LeaveCriticalSection(&capture->lock_);
        SetEvent(capture->lineArrived_.get());
    }
}

bool DebugTraceCapture::WaitForLine(DWORD processId, const std::string& line, DWORD timeoutMs,
                                    std::vector<std::string>& lines)
{
    // The deadline is absolute, so all the repeated waits together last at most timeoutMs.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // lines is rebuilt from the start of lines_ on every pass. It therefore holds that
        // process's lines in order, stopping at the first match.
        lines.clear();
        bool found = false;
        EnterCriticalSection(&lock_);
        for (const auto& [id, text] : lines_) {
            if (id != processId)
                continue;
            lines.push_back(text);
            if (text == line) {
                found = true;
                break;
            }
        }
        LeaveCriticalSection(&lock_);
        if (found)
            return true;
        const ULONGLONG now = GetTickCount64();
        // Without the thread no line can ever arrive, so an inactive capture gives up at once
        // instead of waiting out the timeout.
        if (!active() || now >= deadline)
            return false;
        WaitForSingleObject(lineArrived_.get(), static_cast<DWORD>(deadline - now));
    }
}

} // namespace krcrepl_test
