#include "console/app/WinLog.h"

#include "handles/WinHandles.h"

#include <string>

namespace {

constexpr char kEventSourceName[] = "Kestrane";
constexpr DWORD kBusyPipeWaitMs = 1000;
constexpr DWORD kStalledWriteWaitMs = 1000;
constexpr char kNotAvailable[] = "N/A";

HANDLE OpenLogPipe(const char* name)
{
    // The reader is whoever created the pipe; it may learn who we are but may not
    // act as us.
    // Overlapped, so that a write the reader never takes can be given up.
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
}

void ReportToDebugger(const char* format, DWORD error, const char* line)
{
    char text[128];
    wsprintfA(text, format, static_cast<int>(error));
    OutputDebugStringA(text);
    OutputDebugStringA(line);
}

// A reader that accepts the connection but never reads would otherwise hold the
// caller (the console's start-up among them) for as long as it likes.
bool WriteWithin(HANDLE pipe, const char* data, DWORD size, DWORD waitMs)
{
    handles::KernelHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!done)
        return false;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = done.get();
    DWORD written = 0;
    if (WriteFile(pipe, data, size, &written, &overlapped))
        return true;
    if (GetLastError() != ERROR_IO_PENDING)
        return false;
    if (WaitForSingleObject(done.get(), waitMs) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        // The buffer must not go before the system has let go of it.
        GetOverlappedResult(pipe, &overlapped, &written, TRUE);
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    return GetOverlappedResult(pipe, &overlapped, &written, FALSE) != FALSE;
}

const char* OrNotAvailable(const char* text)
{
    return text ? text : kNotAvailable;
}

std::string ProgramPath()
{
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

} // namespace

void WriteLogLine(const char* pipeName, const char* line)
{
    HANDLE handle = OpenLogPipe(pipeName);
    // A busy pipe gets one bounded wait and one more try; after that the line goes.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY &&
        WaitNamedPipeA(pipeName, kBusyPipeWaitMs))
        handle = OpenLogPipe(pipeName);
    handles::FileHandle pipe(handle);
    if (!pipe.valid())
        return;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) {
        ReportToDebugger("Error %d setting pipe handle state:", GetLastError(), line);
        return;
    }
    const DWORD size = static_cast<DWORD>(lstrlenA(line) + 1);
    if (!WriteWithin(pipe.get(), line, size, kStalledWriteWaitMs))
        ReportToDebugger("Error %d writing message into pipe:", GetLastError(), line);
}

CWinLogImpl::CWinLogImpl() : CWinLogImpl(kLogInfoPipe, kLogEventPipe)
{
}

CWinLogImpl::CWinLogImpl(const char* infoPipe, const char* eventPipe)
    : m_eventSource(RegisterEventSourceA(nullptr, kEventSourceName)), m_infoPipe(infoPipe), m_eventPipe(eventPipe)
{
}

CWinLogImpl::~CWinLogImpl() = default;

void CWinLogImpl::Reserved(void*)
{
}

BOOL CWinLogImpl::ReportEvent(WORD type, WORD category, DWORD eventId, WORD stringCount, const char** strings,
                              DWORD dataSize, void* data)
{
    if (!m_eventSource)
        return FALSE;
    return ::ReportEventA(m_eventSource.get(), type, category, eventId, nullptr, stringCount, dataSize, strings, data);
}

void CWinLogImpl::LogEvent(int a, int b, const char* s1, const char* s2, int c, const char* s3, const char* s4, int d)
{
    std::string line = std::to_string(a) + '|' + std::to_string(b) + '|' + std::to_string(c) + '|' +
        OrNotAvailable(s1) + '|' + OrNotAvailable(s2) + '|' + OrNotAvailable(s3) + '|' + OrNotAvailable(s4) + '|' +
        std::to_string(d) + '|' + std::to_string(static_cast<int>(GetCurrentThreadId()));
    WriteLogLine(m_eventPipe, line.c_str());
}

void CWinLogImpl::LogInfo(const char* text)
{
    std::string line = std::string(text ? text : "") + '|' + std::to_string(static_cast<int>(GetCurrentThreadId())) +
        '|' + ProgramPath();
    WriteLogLine(m_infoPipe, line.c_str());
}

void LogError(const char* text)
{
    CWinLogImpl log;
    log.LogInfo(text);
}
