#pragma once
// Collects the lines written with OutputDebugString, by this or any other process,
// through the system-wide debug-output buffer, while the object lives.
#include <windows.h>

#include "handles/WinHandles.h"

#include <string>
#include <utility>
#include <vector>

namespace krcrepl_test {

class DebugTraceCapture {
public:
    DebugTraceCapture();
    ~DebugTraceCapture();
    DebugTraceCapture(const DebugTraceCapture&) = delete;
    DebugTraceCapture& operator=(const DebugTraceCapture&) = delete;

    bool active() const { return thread_.valid(); }
    // Waits (bounded) until the given process has written the given line; returns
    // every line of that process captured so far, in order, up to and with it.
    bool WaitForLine(DWORD processId, const std::string& line, DWORD timeoutMs, std::vector<std::string>& lines);

private:
    static DWORD WINAPI ThreadMain(void* self);

    handles::KernelHandle mapping_;
    handles::KernelHandle bufferReady_;
    handles::KernelHandle dataReady_;
    handles::KernelHandle lineArrived_;
    handles::KernelHandle stop_;
    handles::KernelHandle mutex_;
    handles::KernelHandle thread_;
    // After the mapping, so that it is unmapped before the mapping closes.
    handles::MappedView view_;
    CRITICAL_SECTION lock_{};
    std::vector<std::pair<DWORD, std::string>> lines_;
};

} // namespace krcrepl_test
