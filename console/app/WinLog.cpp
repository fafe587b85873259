#include "console/app/WinLog.h"

#include <string>

namespace {

constexpr char kEventSourceName[] = "Kestrane";
constexpr DWORD kBusyPipeWaitMs = 1000;
constexpr char kNotAvailable[] = "N/A";

class PipeHandle {
public:
    explicit PipeHandle(HANDLE handle) : m_handle(handle) {}
    ~PipeHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    PipeHandle(const PipeHandle&) = delete;
    PipeHandle& operator=(const PipeHandle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

HANDLE OpenLogPipe(const char* name)
{
    // The reader is whoever created the pipe; it may learn who we are but may not
    // act as us.
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
}

void ReportToDebugger(const char* format, DWORD error, const char* line)
{
    char text[128];
    wsprintfA(text, format, static_cast<int>(error));
    OutputDebugStringA(text);
    OutputDebugStringA(line);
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
    PipeHandle pipe(handle);
    if (!pipe.valid())
        return;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) {
        ReportToDebugger("Error %d setting pipe handle state:", GetLastError(), line);
        return;
    }
    const DWORD size = static_cast<DWORD>(lstrlenA(line) + 1);
    DWORD written = 0;
    if (!WriteFile(pipe.get(), line, size, &written, nullptr))
        ReportToDebugger("Error %d writing message into pipe:", GetLastError(), line);
}

CWinLogImpl::CWinLogImpl() : CWinLogImpl(kLogInfoPipe, kLogEventPipe) {}

CWinLogImpl::CWinLogImpl(const char* infoPipe, const char* eventPipe)
    : m_eventSource(RegisterEventSourceA(nullptr, kEventSourceName)), m_infoPipe(infoPipe),
      m_eventPipe(eventPipe)
{
}

CWinLogImpl::~CWinLogImpl()
{
    if (m_eventSource)
        DeregisterEventSource(m_eventSource);
}

void CWinLogImpl::Reserved(void*) {}

BOOL CWinLogImpl::ReportEvent(WORD type, WORD category, DWORD eventId, WORD stringCount,
                              const char** strings, DWORD dataSize, void* data)
{
    if (!m_eventSource)
        return FALSE;
    return ::ReportEventA(m_eventSource, type, category, eventId, nullptr, stringCount, dataSize,
                          strings, data);
}

void CWinLogImpl::LogEvent(int a, int b, const char* s1, const char* s2, int c, const char* s3,
                           const char* s4, int d)
{
    std::string line = std::to_string(a) + '|' + std::to_string(b) + '|' + std::to_string(c) + '|' +
                       OrNotAvailable(s1) + '|' + OrNotAvailable(s2) + '|' + OrNotAvailable(s3) +
                       '|' + OrNotAvailable(s4) + '|' + std::to_string(d) + '|' +
                       std::to_string(static_cast<int>(GetCurrentThreadId()));
    WriteLogLine(m_eventPipe, line.c_str());
}

void CWinLogImpl::LogInfo(const char* text)
{
    std::string line = std::string(text ? text : "") + '|' +
                       std::to_string(static_cast<int>(GetCurrentThreadId())) + '|' + ProgramPath();
    WriteLogLine(m_infoPipe, line.c_str());
}

void LogError(const char* text)
{
    CWinLogImpl log;
    log.LogInfo(text);
}
