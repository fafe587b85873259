// A program started with this process as its debugger, so that its debug output
// (the console traces each snap-in it loads) arrives here and can be shown beside
// the check's result; nobody else reads it.
#pragma once

#include <windows.h>

#include "handles/WinHandles.h"

#include <string>
#include <vector>

namespace win32_check {

class DebuggedProcess {
public:
    DebuggedProcess() = default;
    // A program still running then is ended.
    ~DebuggedProcess();
    DebuggedProcess(const DebuggedProcess&) = delete;
    DebuggedProcess& operator=(const DebuggedProcess&) = delete;

    // Starts "<program>" in folder; false with the system's error when it did not start.
    bool Start(const std::string& program, const std::string& folder, DWORD& error);
    // Serves the program's debug events for at most timeoutMs; true once it has ended.
    bool Wait(DWORD timeoutMs);

    HANDLE handle() const { return process_.get(); }
    DWORD id() const { return id_; }
    bool ended() const { return ended_; }
    DWORD exitCode() const { return exitCode_; }
    // Its debug output, line by line.
    const std::vector<std::string>& output() const { return output_; }

private:
    void TakeDebugString(const void* address, SIZE_T length, bool unicode);
    DWORD AnswerException(const EXCEPTION_DEBUG_INFO& info);

    handles::KernelHandle process_;
    DWORD id_ = 0;
    bool ended_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
    bool loaderBreakpointTaken_ = false;
    bool wow64LoaderBreakpointTaken_ = false;
    std::string pending_;
    std::vector<std::string> output_;
};

} // namespace win32_check
