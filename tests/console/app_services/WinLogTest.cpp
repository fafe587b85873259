// Lines to the log service's pipes: one message per line, NUL included, dropped
// when nobody reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "console/app/WinLog.h"

#include "handles/WinHandles.h"

namespace {

std::string ProgramPath()
{
    // The buffer is one longer than the size passed and starts zero-filled, so even a truncated
    // path ends in a NUL.
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// The logger writes the writing thread's id in decimal. Expected lines are built with this helper
// on the same thread that logged.
std::string ThreadId()
{
    return std::to_string(GetCurrentThreadId());
}

// The process id keeps concurrent test runs off each other's pipes, and the purpose keeps the
// tests within one run apart.
std::string UniquePipe(const char* purpose)
{
    return std::string("\\\\.\\pipe\\vos-log-test-") + std::to_string(GetCurrentProcessId()) + "-" + purpose;
}

// 30 seconds bounds every wait in this file, so a stuck logger or a missing client fails the test
// instead of hanging it.
constexpr DWORD kBoundMs = 30000;

// The server end of a message pipe, as the log service would create it. It listens
// for one client and hands back the one message that client wrote.
class PipeReader {
public:
    // The pipe is overlapped, so ConnectNamedPipe returns at once and the wait for a client can be
    // bounded. Either a client is already there (ERROR_PIPE_CONNECTED) or the connect is pending
    // on m_event. Any other result leaves Ready false. extraFlags lets a test add
    // FILE_FLAG_FIRST_PIPE_INSTANCE.
    explicit PipeReader(const std::string& name, DWORD instances = PIPE_UNLIMITED_INSTANCES, DWORD extraFlags = 0)
        : m_pipe(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | extraFlags,
                                  PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, instances, 65536, 65536, 0,
                                  nullptr)),
          m_event(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        if (!m_pipe.valid())
            return;
        m_overlapped.hEvent = m_event.get();
        if (ConnectNamedPipe(m_pipe.get(), &m_overlapped))
            m_connected = true;
        else if (GetLastError() == ERROR_PIPE_CONNECTED)
            m_connected = true;
        else
            m_listening = GetLastError() == ERROR_IO_PENDING;
    }

    bool Ready() const { return m_pipe.valid() && (m_listening || m_connected); }
    HANDLE Pipe() const { return m_pipe.get(); }

    // Waits (bounded) for the client, then reads its message.
    bool ReadMessage(std::string& message)
    {
        // When the connect was left pending, this waits for the client to arrive and then checks
        // the connect's result.
        if (!m_connected) {
            if (WaitForSingleObject(m_event.get(), kBoundMs) != WAIT_OBJECT_0)
                return false;
            DWORD ignored = 0;
            if (!GetOverlappedResult(m_pipe.get(), &m_overlapped, &ignored, FALSE))
                return false;
            m_connected = true;
        }
        // A single read: in message mode, a message that fits arrives whole, and got is its length
        // with the NUL included. A message longer than 4096 bytes makes ReadFile fail with
        // ERROR_MORE_DATA, which returns false.
        char buffer[4096];
        OVERLAPPED read = {};
        read.hEvent = m_event.get();
        // The manual-reset event may still be set from the connect. Resetting it means the wait
        // below ends only when the read completes.
        ResetEvent(m_event.get());
        DWORD got = 0;
        if (!ReadFile(m_pipe.get(), buffer, sizeof buffer, &got, &read)) {
            if (GetLastError() != ERROR_IO_PENDING)
                return false;
            if (WaitForSingleObject(m_event.get(), kBoundMs) != WAIT_OBJECT_0)
                return false;
            if (!GetOverlappedResult(m_pipe.get(), &read, &got, FALSE))
                return false;
        }
        message.assign(buffer, got);
        return true;
    }

    // True when a client connected (and possibly left) without anything to read.
    bool ConnectedWithoutData()
    {
        // A connect still pending, with its event not set, means no client came. When connected,
        // success requires PeekNamedPipe to succeed and report zero bytes available.
        if (!m_connected && WaitForSingleObject(m_event.get(), 0) != WAIT_OBJECT_0)
            return false;
        DWORD available = 0;
        return PeekNamedPipe(m_pipe.get(), nullptr, 0, nullptr, &available, nullptr) && available == 0;
    }

private:
    handles::FileHandle m_pipe;
    handles::KernelHandle m_event;
    OVERLAPPED m_overlapped = {};
    // m_connected is set once a client is known to be connected. m_listening means a connect is
    // pending on m_event.
    bool m_connected = false;
    bool m_listening = false;
};

// Runs the call on its own thread and reports whether it came back within the bound,
// so that a logger that blocks fails the test instead of hanging it.
template <class Fn> bool ReturnsWithinBound(Fn fn)
{
    handles::KernelHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // The worker takes the raw event handle, not the owning object, so SetEvent can still use the
    // handle after the object gives it up.
    std::thread worker([fn, event = done.get()] {
        fn();
        SetEvent(event);
    });
    const bool returned = WaitForSingleObject(done.get(), kBoundMs) == WAIT_OBJECT_0;
    if (returned) {
        worker.join();
    } else {
        // The worker still holds the event and may set it later: it is left open.
        done.release();
        // A joinable std::thread must not be destroyed, so a worker that has not returned is
        // detached.
        worker.detach();
    }
    return returned;
}

// Fixes the pipe names the default logger writes to, which
// DefaultLoggerWritesToTheLogServicesPipes serves.
TEST(WinLog, PipeNamesAreTheLogServices)
{
    EXPECT_STREQ("\\\\.\\pipe\\KRC.Log.Info", kLogInfoPipe);
    EXPECT_STREQ("\\\\.\\pipe\\KRC.Log", kLogEventPipe);
}

// An info line is the text, the thread id and the program path joined by '|', and the NUL that
// ends it travels inside the message.
TEST(WinLog, InfoLineIsTextThreadAndProgramWithItsNul)
{
    const std::string infoPipe = UniquePipe("info");
    const std::string eventPipe = UniquePipe("event");
    PipeReader reader(infoPipe);
    ASSERT_TRUE(reader.Ready());
    CWinLogImpl log(infoPipe.c_str(), eventPipe.c_str());
    log.LogInfo("Testing the network");

    std::string message;
    ASSERT_TRUE(reader.ReadMessage(message));
    const std::string expected = "Testing the network|" + ThreadId() + "|" + ProgramPath();
    EXPECT_EQ(expected + '\0', message);
}

// For the arguments 12, -3, "first", null, 4056, "third", null, 7, the line is
// 12|-3|4056|first|N/A|third|N/A|7|thread. The fifth argument moves up after the second, nulls
// become N/A, and no program path follows.
TEST(WinLog, EventLineHasNumbersInDecimalAndNullTextsAsNA)
{
    const std::string infoPipe = UniquePipe("info2");
    const std::string eventPipe = UniquePipe("event2");
    PipeReader reader(eventPipe);
    ASSERT_TRUE(reader.Ready());
    CWinLogImpl log(infoPipe.c_str(), eventPipe.c_str());
    log.LogEvent(12, -3, "first", nullptr, 4056, "third", nullptr, 7);

    std::string message;
    ASSERT_TRUE(reader.ReadMessage(message));
    EXPECT_EQ("12|-3|4056|first|N/A|third|N/A|7|" + ThreadId() + '\0', message);
}

// Each PipeReader takes one client. A new reader receiving each of the three texts shows that the
// logger opens a new connection for every line.
TEST(WinLog, EachLineIsItsOwnConnection)
{
    const std::string infoPipe = UniquePipe("info3");
    CWinLogImpl log(infoPipe.c_str(), UniquePipe("event3").c_str());
    for (const char* text : {"one", "two", "three"}) {
        PipeReader reader(infoPipe);
        ASSERT_TRUE(reader.Ready());
        log.LogInfo(text);
        std::string message;
        ASSERT_TRUE(reader.ReadMessage(message)) << text;
        EXPECT_EQ(std::string(text) + "|" + ThreadId() + "|" + ProgramPath() + '\0', message);
    }
}

// The worker is joined before the read, so threadId is set. The expected line must carry the
// worker's id, not the id of the main thread.
TEST(WinLog, LinesFromAnotherThreadCarryItsId)
{
    const std::string infoPipe = UniquePipe("info4");
    PipeReader reader(infoPipe);
    ASSERT_TRUE(reader.Ready());
    CWinLogImpl log(infoPipe.c_str(), UniquePipe("event4").c_str());
    std::string threadId;
    std::thread worker([&] {
        threadId = ThreadId();
        log.LogInfo("Verifying the last group");
    });
    worker.join();
    std::string message;
    ASSERT_TRUE(reader.ReadMessage(message));
    EXPECT_NE(ThreadId(), threadId);
    EXPECT_EQ("Verifying the last group|" + threadId + "|" + ProgramPath() + '\0', message);
}

// With no server, every call must still return within the bound. Afterwards, WaitNamedPipeA
// failing with ERROR_FILE_NOT_FOUND shows that no pipe of that name exists, so the logger did not
// create one.
TEST(WinLog, WithoutReaderEveryCallReturnsAndLeavesNoPipe)
{
    const std::string infoPipe = UniquePipe("nobody-info");
    const std::string eventPipe = UniquePipe("nobody-event");
    ASSERT_TRUE(ReturnsWithinBound([&] {
        CWinLogImpl log(infoPipe.c_str(), eventPipe.c_str());
        log.LogInfo("nobody listens");
        log.LogEvent(1, 2, "a", "b", 3, "c", "d", 4);
    }));
    EXPECT_FALSE(WaitNamedPipeA(infoPipe.c_str(), NMPWAIT_USE_DEFAULT_WAIT));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_FALSE(WaitNamedPipeA(eventPipe.c_str(), NMPWAIT_USE_DEFAULT_WAIT));
}

// The reader allows one instance, and occupant holds it, so the logger only ever finds a busy
// pipe. The logger must give up within the bound, and the reader, connected to occupant, has
// nothing to read.
TEST(WinLog, BusyPipeThatStaysBusyDropsTheLine)
{
    const std::string infoPipe = UniquePipe("busy");
    PipeReader reader(infoPipe, 1);
    ASSERT_TRUE(reader.Ready());
    // Another client holds the only instance for the whole test.
    handles::FileHandle occupant(
        CreateFileA(infoPipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(occupant.valid());

    ASSERT_TRUE(ReturnsWithinBound([&] {
        CWinLogImpl log(infoPipe.c_str(), UniquePipe("busy-event").c_str());
        log.LogInfo("dropped");
    }));
    EXPECT_TRUE(reader.ConnectedWithoutData());
}

// FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail when these fixed names are already served.
// Ready being false then means the names are in use elsewhere.
TEST(WinLog, DefaultLoggerWritesToTheLogServicesPipes)
{
    PipeReader info(kLogInfoPipe, PIPE_UNLIMITED_INSTANCES, FILE_FLAG_FIRST_PIPE_INSTANCE);
    PipeReader events(kLogEventPipe, PIPE_UNLIMITED_INSTANCES, FILE_FLAG_FIRST_PIPE_INSTANCE);
    ASSERT_TRUE(info.Ready()) << "another reader holds the log service's pipe";
    ASSERT_TRUE(events.Ready()) << "another reader holds the log service's pipe";
    {
        // The default logger takes no pipe names, yet its lines reach the readers on kLogInfoPipe
        // and kLogEventPipe. The event arguments 1, 2, null, "two", 3, null, "four", 5 give
        // 1|2|3|N/A|two|N/A|four|5.
        CWinLogImpl log;
        log.LogInfo("VOS is terminating");
        log.LogEvent(1, 2, nullptr, "two", 3, nullptr, "four", 5);
    }
    std::string infoLine;
    ASSERT_TRUE(info.ReadMessage(infoLine));
    EXPECT_EQ("VOS is terminating|" + ThreadId() + "|" + ProgramPath() + '\0', infoLine);
    std::string eventLine;
    ASSERT_TRUE(events.ReadMessage(eventLine));
    EXPECT_EQ("1|2|3|N/A|two|N/A|four|5|" + ThreadId() + '\0', eventLine);
}

TEST(WinLog, LogErrorWritesTheInfoLineThroughATemporaryLogger)
{
    PipeReader info(kLogInfoPipe, PIPE_UNLIMITED_INSTANCES, FILE_FLAG_FIRST_PIPE_INSTANCE);
    ASSERT_TRUE(info.Ready()) << "another reader holds the log service's pipe";
    // LogError needs no logger object and sends the same info line format that LogInfo does.
    LogError("Error loading privilege data.");
    std::string line;
    ASSERT_TRUE(info.ReadMessage(line));
    EXPECT_EQ("Error loading privilege data.|" + ThreadId() + "|" + ProgramPath() + '\0', line);
}

// The expected result follows HasEventSource, so the test holds whether or not the event source is
// registered on this machine.
TEST(WinLog, ReportEventNeedsTheRegisteredSource)
{
    CWinLogImpl log(UniquePipe("report-info").c_str(), UniquePipe("report-event").c_str());
    const char* strings[] = {"one line"};
    const BOOL reported = log.ReportEvent(EVENTLOG_INFORMATION_TYPE, 0, 1, 1, strings, 0, nullptr);
    EXPECT_EQ(log.HasEventSource() ? TRUE : FALSE, reported);
}

} // namespace

TEST(WinLog, ReaderThatConnectsButNeverReadsDoesNotHoldTheCaller)
{
    // One instance with zero buffer sizes: the logger can connect, but its write can only complete
    // once a read happens.
    const std::string infoPipe = UniquePipe("stalled");
    // No buffer: a write completes only when the reader reads, which this one never does.
    handles::FileHandle pipe(CreateNamedPipeA(infoPipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                              PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 0, 0,
                                              nullptr));
    ASSERT_TRUE(pipe.valid());
    handles::KernelHandle connected(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED connect = {};
    connect.hEvent = connected.get();
    // ConnectNamedPipe is left pending. The event it sets when the logger connects is what the
    // last check reads.
    ConnectNamedPipe(pipe.get(), &connect);

    EXPECT_TRUE(ReturnsWithinBound([&] {
        CWinLogImpl log(infoPipe.c_str(), UniquePipe("stalled-event").c_str());
        log.LogInfo("Authenticating User");
    }));
    // The logger did reach the reader: it was the write that was given up.
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(connected.get(), 0));
}
