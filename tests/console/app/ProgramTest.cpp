// VOS.exe itself: the exit codes of the maintenance switches, and a second copy
// that ends at once and brings the running copy's main frame forward.
#include <gtest/gtest.h>

#include <string>

#include "tests/console/app/StandInServerFolder.h"

#include "handles/WinHandles.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr DWORD kProgramBoundMs = 60000;

// Runs VOS.exe with the arguments; false when it did not end within the bound (it
// is then ended).
bool RunVos(const std::string& arguments, DWORD* exitCode)
{
    std::string commandLine = "\"" + vos_test::BinFolder() + "\\VOS.exe\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const handles::KernelHandle thread(process.hThread);
    const handles::KernelHandle processHandle(process.hProcess);
    // This thread's windows keep answering while the program runs: activating a
    // window of another process goes through the thread that owns it.
    const DWORD start = GetTickCount();
    bool ended = false;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= kProgramBoundMs)
            break;
        const DWORD wait = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, kProgramBoundMs - elapsed,
                                                     QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    // Whatever the program asked of this thread's windows just before it ended.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    if (!ended)
        TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, exitCode);
    return ended;
}

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
    }
    void SetUp() override
    {
        // Inherited by VOS.exe: the file-objects stand-in keeps its settings there.
        ASSERT_NO_FATAL_FAILURE(app_test::ServeServerFromFolder(settings, "CENTRAL", storage.path()));
    }
    void TearDown() override { SetEnvironmentVariableA(fileobjects::kSettingsKeyVariable, nullptr); }

    vos_test::TestRegistryKey settings{"vos-exe"};
    vos_test::TempFolder storage{"vos-exe"};
};

struct ExitCase {
    const char* arguments;
    DWORD exitCode;
};

TEST_F(ProgramTest, MaintenanceSwitchesEndWithTheirExitCodes)
{
    const ExitCase cases[] = {
        {"-INITDEFGROUP", 0}, {"-NOSEH -INITDEFGROUP", 0}, {"-SERVER:central", 0}, {"-SERVER:NOWHERE", 1},
        {"-SERVER:", 1},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        DWORD exitCode = 12345;
        ASSERT_TRUE(RunVos(c.arguments, &exitCode));
        EXPECT_EQ(c.exitCode, exitCode);
    }
}

TEST_F(ProgramTest, SecondCopyEndsAtOnceAndBringsTheRunningFrameForward)
{
    // What a running console holds: the mutex named by its application name and
    // its main frame.
    const handles::KernelHandle mutex(CreateMutexA(nullptr, TRUE, "Kestrane Dunmarrow"));
    ASSERT_TRUE(mutex);
    ASSERT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError()) << "another console runs in this prefix";
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Dunmarrow";
    ASSERT_NE(0, RegisterClassA(&wc));
    HWND frame = CreateWindowA("Dunmarrow", "running console", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr, wc.hInstance, nullptr);
    HWND other = CreateWindowA("STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_TRUE(frame && other);
    SetForegroundWindow(other);
    ASSERT_EQ(other, GetForegroundWindow());

    DWORD exitCode = 12345;
    ASSERT_TRUE(RunVos("", &exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ(frame, GetForegroundWindow());

    DestroyWindow(other);
    DestroyWindow(frame);
    UnregisterClassA("Dunmarrow", wc.hInstance);
}

} // namespace
