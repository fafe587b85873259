#pragma once
// Collects the lines written with OutputDebugString, by this or any other process,
// through the system-wide debug-output buffer, while the object lives.
#include <windows.h>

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

    bool active() const { return thread_ != nullptr; }
    // Waits (bounded) until the given process has written the given line; returns
    // every line of that process captured so far, in order, up to and with it.
    bool WaitForLine(DWORD processId, const std::string& line, DWORD timeoutMs, std::vector<std::string>& lines);

private:
    static DWORD WINAPI ThreadMain(void* self);

    HANDLE mapping_ = nullptr;
    HANDLE bufferReady_ = nullptr;
    HANDLE dataReady_ = nullptr;
    HANDLE lineArrived_ = nullptr;
    HANDLE stop_ = nullptr;
    HANDLE mutex_ = nullptr;
    HANDLE thread_ = nullptr;
    void* view_ = nullptr;
    CRITICAL_SECTION lock_{};
    std::vector<std::pair<DWORD, std::string>> lines_;
};

} // namespace krcrepl_test
