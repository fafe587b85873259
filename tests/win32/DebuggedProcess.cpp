#include "tests/win32/DebuggedProcess.h"

namespace win32_check {

namespace {

// The loader's breakpoint in the 32-bit half of a process under WoW64.
constexpr DWORD kWow64Breakpoint = 0x4000001F;
// OutputDebugString's exceptions, as a debugger of a 32-bit program sees them:
// parameter 0 the length with the NUL, parameter 1 the text's address.
constexpr DWORD kDebugPrint = 0x40010006;
constexpr DWORD kDebugPrintWide = 0x4001000A;
constexpr DWORD kEndBoundMs = 30000;

} // namespace

DebuggedProcess::~DebuggedProcess()
{
    if (process_ && !ended_) {
        TerminateProcess(process_.get(), 1);
        Wait(kEndBoundMs);
    }
}

bool DebuggedProcess::Start(const std::string& program, const std::string& folder, DWORD& error)
{
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                        folder.c_str(), &startup, &info)) {
        error = GetLastError();
        return false;
    }
    handles::KernelHandle(info.hThread).reset();
    process_.reset(info.hProcess);
    id_ = info.dwProcessId;
    return true;
}

bool DebuggedProcess::Wait(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!ended_) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now)))
            return false;
        DWORD answer = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        // The image files come open with the events, for the debugger to close.
        case CREATE_PROCESS_DEBUG_EVENT:
            handles::KernelHandle(event.u.CreateProcessInfo.hFile).reset();
            break;
        case LOAD_DLL_DEBUG_EVENT:
            handles::KernelHandle(event.u.LoadDll.hFile).reset();
            break;
        case OUTPUT_DEBUG_STRING_EVENT:
            TakeDebugString(event.u.DebugString.lpDebugStringData, event.u.DebugString.nDebugStringLength,
                            event.u.DebugString.fUnicode != 0);
            break;
        case EXCEPTION_DEBUG_EVENT:
            answer = AnswerException(event.u.Exception);
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            ended_ = true;
            exitCode_ = event.u.ExitProcess.dwExitCode;
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
    }
    return true;
}

void DebuggedProcess::TakeDebugString(const void* address, SIZE_T length, bool unicode)
{
    std::string text;
    if (unicode) {
        std::wstring wide(length, L'\0');
        SIZE_T read = 0;
        ReadProcessMemory(process_.get(), address, wide.data(), wide.size() * sizeof(wchar_t), &read);
        wide.resize(read / sizeof(wchar_t));
        for (wchar_t c : wide)
            text += c < 0x80 ? static_cast<char>(c) : '?';
    } else {
        text.assign(length, '\0');
        SIZE_T read = 0;
        ReadProcessMemory(process_.get(), address, text.data(), text.size(), &read);
        text.resize(read);
    }
    for (char c : text) {
        if (c == '\0')
            break;
        if (c == '\n') {
            output_.push_back(pending_);
            pending_.clear();
        } else if (c != '\r') {
            pending_ += c;
        }
    }
}

DWORD DebuggedProcess::AnswerException(const EXCEPTION_DEBUG_INFO& info)
{
    // The loader stops once at start-up for a debugger (twice under WoW64); every other
    // exception is the program's own to handle.
    const EXCEPTION_RECORD& record = info.ExceptionRecord;
    const DWORD code = record.ExceptionCode;
    // A debug line taken here is handled: the program goes on after it without
    // unwinding anything.
    if ((code == kDebugPrint || code == kDebugPrintWide) && record.NumberParameters >= 2) {
        TakeDebugString(reinterpret_cast<const void*>(record.ExceptionInformation[1]),
                        static_cast<SIZE_T>(record.ExceptionInformation[0]), code == kDebugPrintWide);
        return DBG_CONTINUE;
    }
    if (code == EXCEPTION_BREAKPOINT && !loaderBreakpointTaken_) {
        loaderBreakpointTaken_ = true;
        return DBG_CONTINUE;
    }
    if (code == kWow64Breakpoint && !wow64LoaderBreakpointTaken_) {
        wow64LoaderBreakpointTaken_ = true;
        return DBG_CONTINUE;
    }
    return DBG_EXCEPTION_NOT_HANDLED;
}

} // namespace win32_check
