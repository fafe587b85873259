// The trace lines start-up writes to the log service's information pipe. The test
// plays the log service: it holds the only instance of the pipe and keeps the lines
// of its own thread and program.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/groups/GroupSettingsFiles.h"
#include "console/app/VOSApp.h"
#include "handles/WinHandles.h"
#include "tests/support/FakeServers.h"
#include "tests/support/MemoryStorage.h"

namespace {

// The pipe the log service reads. The test creates the only instance of it itself.
constexpr char kInfoPipe[] = "\\\\.\\pipe\\KRC.Log.Info";

// Pipe server on a thread of its own. It accepts one client at a time and reads one message per
// connection. It keeps only the lines that end with this thread's id and this program's path,
// stored with that suffix cut off.
class LogReader {
public:
    LogReader()
    {
        // FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if any other server already holds the
        // name, and one instance is allowed. Messages arrive whole, up to the 4096-byte in-buffer.
        pipe_.reset(CreateNamedPipeA(kInfoPipe,
                                     PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 4096, 0, nullptr));
        char path[MAX_PATH + 1] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        // The suffix is built on the thread that constructs the reader, so lines written from
        // other threads of this process are dropped.
        suffix_ = "|" + std::to_string(static_cast<int>(GetCurrentThreadId())) + "|" + path;
        if (!pipe_)
            return;
        event_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        // Listening before the constructor returns: a line written right after it
        // must find the pipe ready.
        Listen();
        thread_ = std::thread([this] { Serve(); });
    }
    ~LogReader()
    {
        if (!pipe_)
            return;
        stopping_ = true;
        // A connection of our own wakes the server out of its wait.
        handles::FileHandle wake(CreateFileA(kInfoPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // If the pipe is still busy with another client, wait up to 2 s for the instance and try
        // the connection once more. Only then join, since Serve waits for a connection before it
        // checks stopping_.
        if (!wake && WaitNamedPipeA(kInfoPipe, 2000))
            wake.reset(CreateFileA(kInfoPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        thread_.join();
    }
    bool ok() const { return pipe_.valid(); }

    // The texts of this thread's lines once there are at least count of them (or
    // what came within the bound).
    std::vector<std::string> WaitForLines(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits at most 10 s and then returns whatever has arrived. A missing line thus fails the
        // EXPECT_EQ instead of hanging the test.
        arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return lines_.size() >= count; });
        return lines_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    // Starts an overlapped wait for the next client. A client that connected before the call shows
    // as ERROR_PIPE_CONNECTED rather than pending, so the event is set by hand to keep the wait in
    // Serve from blocking.
    void Listen()
    {
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_.get();
        ResetEvent(event_.get());
        if (!ConnectNamedPipe(pipe_.get(), &overlapped_) && GetLastError() == ERROR_PIPE_CONNECTED)
            SetEvent(event_.get());
    }

    // Waits for the pending operation; false when it failed.
    bool Finish(DWORD* count) { return GetOverlappedResult(pipe_.get(), &overlapped_, count, TRUE) != FALSE; }

    void Serve()
    {
        for (;;) {
            DWORD ignored = 0;
            // A failed wait still counts as a connection when the client was already connected at
            // the time of Listen.
            const bool connected = Finish(&ignored) || GetLastError() == ERROR_PIPE_CONNECTED;
            if (stopping_ || !connected)
                break;
            char buffer[4096];
            DWORD read = 0;
            overlapped_ = OVERLAPPED{};
            overlapped_.hEvent = event_.get();
            ResetEvent(event_.get());
            const bool done = ReadFile(pipe_.get(), buffer, sizeof buffer, &read, &overlapped_) ||
                (GetLastError() == ERROR_IO_PENDING && Finish(&read));
            // Only messages that end in a NUL are taken as lines. The NUL itself is not kept.
            if (done && read > 0 && buffer[read - 1] == '\0') {
                const std::string line(buffer, read - 1);
                // The line must be longer than the suffix, so a bare suffix gives no empty line.
                if (line.size() > suffix_.size() &&
                    line.compare(line.size() - suffix_.size(), suffix_.size(), suffix_) == 0) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    lines_.push_back(line.substr(0, line.size() - suffix_.size()));
                    arrived_.notify_all();
                }
            }
            // Each client is dropped after one read and the pipe listens again. That is what lets
            // the next writer connect to the single instance.
            DisconnectNamedPipe(pipe_.get());
            Listen();
        }
    }

    handles::FileHandle pipe_;
    handles::KernelHandle event_;
    // Reused for each connect and each read. The constructor's first Listen runs before the thread
    // starts, and after that only Serve touches it.
    OVERLAPPED overlapped_{};
    std::string suffix_;
    std::thread thread_;
    volatile bool stopping_ = false;
    // Guards lines_, which Serve fills and the test thread reads and clears.
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
};

using Lines = std::vector<std::string>;

class LogLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ok() is false when the pipe could not be created as its first instance.
        ASSERT_TRUE(reader.ok()) << "another log reader holds the pipe";
        ASSERT_TRUE(registry.ok());
        app_test::InstallSeams(&files, &privileges);
        app.UseServers(&files, app.Privileges());
        files.groupManager.groups = {"Default"};
        files.groupManager.resolvedGroup = "Default";
    }
    void TearDown() override
    {
        app.UseServers(nullptr, nullptr);
        app_test::RemoveSeams();
    }
    LogReader reader;
    app_test::RegistryRedirect registry;
    app_test::FakeFileObjects files;
    app_test::FakePrivilegeObject privileges;
    CVOSApp app;
};

TEST_F(LogLinesTest, SignInTracesItsOutcome)
{
    // Keeps the app's file objects and gives it the fake privileges, whose sign-in answers drive
    // the two outcomes.
    app.UseServers(app.FileObjects(), &privileges);
    ASSERT_TRUE(app.AuthenticateUser());
    EXPECT_EQ((Lines{"Authenticating User", "User Authenticated"}), reader.WaitForLines(2));

    reader.Clear();
    // An E_ABORT sign-in is traced as cancelled and makes AuthenticateUser return false.
    privileges.signIns = {E_ABORT};
    ASSERT_FALSE(app.AuthenticateUser());
    EXPECT_EQ((Lines{"Authenticating User", "User Authentication Cancelled"}), reader.WaitForLines(2));
}

TEST_F(LogLinesTest, GroupCheckTracesEachStep)
{
    app.SetCurrentGroup("Gone");
    app.VerifyLastGroup(false);
    const Lines expected = {"Enumming item", "Done looping through the list", "Previous group doesn't exist",
                            "Saving the group name", "Done verifying the last group"};
    EXPECT_EQ(expected, reader.WaitForLines(expected.size()));
}

TEST_F(LogLinesTest, PrivilegeServerFailuresAreLogged)
{
    privileges.loadResult = E_FAIL;
    ASSERT_FALSE(app.CreatePrivilegeObject());
    EXPECT_EQ((Lines{"Error loading privilege data."}), reader.WaitForLines(1));
    // The stored users that do not load are also told (PrivilegesTest).
    app_test::User().told.clear();

    reader.Clear();
    // Removing the privileges and reinstalling the seams without a privilege object makes creation
    // itself fail, which gives the second message and no box.
    app.UseServers(app.FileObjects(), nullptr);
    app_test::InstallSeams(&files, nullptr);
    ASSERT_FALSE(app.CreatePrivilegeObject());
    EXPECT_EQ((Lines{"Error creating privilege object."}), reader.WaitForLines(1));
    EXPECT_TRUE(app_test::User().told.empty());
}

TEST_F(LogLinesTest, RunningCopyIsTraced)
{
    // The process id in the name keeps copies in other test processes from counting as a running
    // copy.
    app.SetNames(app.Title(), "VOS log test " + std::to_string(GetCurrentProcessId()));
    const std::string noSuchClass = "VOS log test class that no window has";
    app.SetRunningCopyClass(noSuchClass);
    // The first app finds no copy. The second, with the same name, finds the first, which adds the
    // third line.
    ASSERT_TRUE(app.CheckRunningCopy());
    CVOSApp second;
    second.SetNames(second.Title(), app.AppName());
    second.SetRunningCopyClass(noSuchClass);
    ASSERT_FALSE(second.CheckRunningCopy());
    const Lines expected = {"Looking for running copy", "Looking for running copy",
                            "Found running copy, bringing it to foreground"};
    EXPECT_EQ(expected, reader.WaitForLines(expected.size()));
}

TEST_F(LogLinesTest, GroupSettingsFileStepsAreTracedWithTheNumberZero)
{
    vos_test::MemoryStorage storage;
    // Storage lives in memory. The file-name list and the log callback are lambdas, and the
    // callback hands each line to app.Log so it reaches the pipe.
    GroupSettingsFiles steps(
        &storage, nullptr,
        [] {
            return std::vector<std::string>{"Global.dat", ".fw"};
        },
        [this](const char* line) { app.Log(line); });
    steps.DoFileOp(kFileOpSetDefault, "Sales");
    steps.MoveAll("Sales", "Clerks");
    steps.CopyAll("Clerks", "Tellers");
    steps.DeleteAll("Clerks");
    steps.CreateFromDefault("New Group");
    // Only the ".fw" name appears in the lines, as the group's name followed by ".fw"; the default
    // group's file is ".fw" itself.
    const Lines expected = {"FileOp 0 - set Sales as default", "FileOp 0 - move Sales.fw to Clerks.fw",
                            "FileOp 0 - copy Clerks.fw to Tellers.fw", "FileOp 0 - delete Clerks.fw",
                            "FileOp 0 - create New Group.fw from .fw"};
    EXPECT_EQ(expected, reader.WaitForLines(expected.size()));
}

} // namespace
