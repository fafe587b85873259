#pragma once
// The console's trace to the suite's log service: one line per call, written to a
// named pipe of the service when it is there and dropped when it is not.

#include <windows.h>

#include "handles/WinHandles.h"

// Pipes of the log service; the console only ever connects to them.
inline constexpr char kLogInfoPipe[] = "\\\\.\\pipe\\KRC.Log.Info";
inline constexpr char kLogEventPipe[] = "\\\\.\\pipe\\KRC.Log";

class IKRLog {
public:
    // Kept for its slot; the console has no use for it.
    virtual void Reserved(void* unused) = 0;
    virtual BOOL ReportEvent(WORD type, WORD category, DWORD eventId, WORD stringCount, const char** strings,
                             DWORD dataSize, void* data) = 0;
    virtual void LogEvent(int a, int b, const char* s1, const char* s2, int c, const char* s3, const char* s4,
                          int d) = 0;
    virtual void LogInfo(const char* text) = 0;
    virtual ~IKRLog() = default;
};

class CWinLogImpl : public IKRLog {
public:
    CWinLogImpl();
    // Same logger writing to other pipes; lets tests read the lines without
    // standing in for the log service itself.
    CWinLogImpl(const char* infoPipe, const char* eventPipe);
    ~CWinLogImpl() override;

    CWinLogImpl(const CWinLogImpl&) = delete;
    CWinLogImpl& operator=(const CWinLogImpl&) = delete;

    void Reserved(void* unused) override;
    BOOL ReportEvent(WORD type, WORD category, DWORD eventId, WORD stringCount, const char** strings, DWORD dataSize,
                     void* data) override;
    // "a|b|c|s1|s2|s3|s4|d|thread" to the event pipe; a null text is written "N/A".
    void LogEvent(int a, int b, const char* s1, const char* s2, int c, const char* s3, const char* s4, int d) override;
    // "text|thread|program path" to the information pipe.
    void LogInfo(const char* text) override;

    bool HasEventSource() const { return m_eventSource.valid(); }

private:
    handles::EventSource m_eventSource;
    const char* m_infoPipe;
    const char* m_eventPipe;
};

// Writes one line, NUL included, as one message to the named pipe; the line is
// dropped when the pipe cannot be reached. Never blocks longer than one wait for a
// busy pipe.
void WriteLogLine(const char* pipeName, const char* line);

// The information line through a logger that lives for this one call; for code
// that has no application object at hand.
void LogError(const char* text);
