/*
 * Shows one fixed error box for any failure on the thread that called RunWithExceptionMessage,
 * whether a C++ exception or a fault that reaches the unhandled-exception filter.
 */
#include "service/ExceptionGuard.h"

#include <windows.h>

#include <atomic>

namespace krcrepl {

namespace {

constexpr const char* kExceptionText = "An Exception Has Occurred.";
constexpr const char* kExceptionCaption = "Pennoral";

// Atomic because the filter runs on whichever thread faulted.
std::atomic<DWORD> guardedThread{0};

void ShowExceptionMessage()
{
    MessageBoxA(GetDesktopWindow(), kExceptionText, kExceptionCaption,
                MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);
}

LONG WINAPI GuardFilter(EXCEPTION_POINTERS*)
{
    if (GetCurrentThreadId() != guardedThread.load())
        return EXCEPTION_CONTINUE_SEARCH;
    ShowExceptionMessage();
    // Ends the process here, so the filter never returns for the guarded thread and the fault goes
    // no further.
    ExitProcess(0);
}

} // namespace

int RunWithExceptionMessage(ProgramBody body, char* commandLine)
{
    guardedThread = GetCurrentThreadId();
    SetUnhandledExceptionFilter(GuardFilter);
    try {
        return body(commandLine);
    } catch (...) {
        ShowExceptionMessage();
        return 0;
    }
}

} // namespace krcrepl
