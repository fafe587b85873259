// KRCRepl.exe run for real under the service control manager: install, remove,
// service starts with and without an update file, stop controls, the quit option and
// the companion program. Every test leaves no krcrepl service behind.
#include "tests/support/ServiceTestSupport.h"

#include "handles/WinHandles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

using namespace krcrepl_test;

namespace {

constexpr DWORD kBound = 30000;
constexpr const char* kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\krcrepl";

// Each test copies KRCRepl.exe into a folder whose name contains a blank. It also places
// MarkerProgram.exe copies as the TRWN companion and as a decoy named after the path's first word.
// The fixture both starts and ends with no krcrepl service registered.
class ServiceProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A service left over from an earlier run would turn every first install into the "already
        // exists" error.
        RemoveServiceIfPresent();
        ASSERT_FALSE(ServiceExists());
        programFolder = base / "krc repl";
        MakeFolder(programFolder);
        MakeFolder(programFolder + "\\TRWN");
        program = programFolder + "\\KRCRepl.exe";
        companion = programFolder + "\\TRWN\\KRCPROX2.EXE";
        // What an unquoted path with a blank would start instead of the named program.
        decoy = base / "krc.exe";
        CopyProgram(BinFolder() + "\\KRCRepl.exe", program);
        CopyProgram(BinFolder() + "\\MarkerProgram.exe", companion);
        // Any run of the decoy is recorded by the marker program, so MarkerRuns(decoy) reveals an
        // unquoted start.
        CopyProgram(BinFolder() + "\\MarkerProgram.exe", decoy);
        ASSERT_TRUE(FileExists(program));
        ASSERT_TRUE(FileExists(companion));
    }

    void TearDown() override
    {
        // TearDown runs even after a failed assertion, so one test's registration cannot carry
        // over into the next.
        RemoveServiceIfPresent();
        EXPECT_FALSE(ServiceExists());
    }

    DWORD Run(const std::string& arguments, const std::string& which = "")
    {
        DWORD exitCode = 0xFFFFFFFF;
        // which names another program to run and defaults to the copied KRCRepl.exe. The starting
        // value 0xFFFFFFFF differs from every exit code the tests expect.
        EXPECT_TRUE(RunProgram(which.empty() ? program : which, arguments, exitCode)) << arguments;
        return exitCode;
    }

    void Install()
    {
        ASSERT_EQ(Run("-INSTALL"), 0u);
        ASSERT_TRUE(ServiceExists());
    }

    // Starts the service and waits until it runs; returns its process.
    handles::KernelHandle StartAndWaitRunning(DWORD& processId)
    {
        EXPECT_TRUE(StartTheService());
        EXPECT_TRUE(WaitForServiceState(SERVICE_RUNNING, kBound, &processId));
        EXPECT_NE(processId, 0u);
        // SYNCHRONIZE allows the waits for the process to end, and PROCESS_QUERY_INFORMATION
        // allows GetExitCodeProcess and GetProcessTimes. Callers assert that the handle is not
        // empty.
        return handles::KernelHandle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId));
    }

    // Milliseconds between the start and the end of an ended process.
    static ULONGLONG LifetimeMs(HANDLE process)
    {
        FILETIME created{}, exited{}, kernel{}, user{};
        GetProcessTimes(process, &created, &exited, &kernel, &user);
        const auto ticks = [](const FILETIME& time) {
            return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        };
        // FILETIME counts 100-nanosecond units, so dividing by 10,000 gives milliseconds. For
        // example, 25,000,000 units apart is 2,500 ms.
        return (ticks(exited) - ticks(created)) / 10000;
    }

    TempFolder base{"krcrepl-test"};
    std::string programFolder;
    std::string program;
    std::string companion;
    std::string decoy;
};

TEST_F(ServiceProgramTest, InstallInLowerCaseRegistersTheServiceWithItsFixedSettings)
{
    ASSERT_EQ(Run("-install"), 0u);

    std::vector<BYTE> buffer;
    QUERY_SERVICE_CONFIGA* config = nullptr;
    ASSERT_TRUE(QueryConfig(buffer, config));
    // The expected registration: an interactive own-process service that starts automatically as
    // LocalSystem, with its path quoted and with no load-order group and no dependencies.
    EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS));
    EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    EXPECT_EQ(std::string(config->lpBinaryPathName), "\"" + program + "\"");
    EXPECT_EQ(std::string(config->lpDisplayName), "KRC Replication");
    EXPECT_EQ(std::string(config->lpServiceStartName), "LocalSystem");
    // The group and dependency strings may come back null; both are compared as empty.
    EXPECT_EQ(std::string(config->lpLoadOrderGroup ? config->lpLoadOrderGroup : ""), "");
    EXPECT_EQ(std::string(config->lpDependencies ? config->lpDependencies : ""), "");
}

struct InstallCase {
    const char* arguments;
    bool installs;
};

void PrintTo(const InstallCase& c, std::ostream* out)
{
    *out << '"' << c.arguments << "\" installs " << c.installs;
}

class InstallOptionTest : public ServiceProgramTest, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallOptionTest, InstallsOnlyForTheDashOptionAndNotWithQuit)
{
    EXPECT_EQ(Run(GetParam().arguments), 0u);
    EXPECT_EQ(ServiceExists(), GetParam().installs);
}

// Seen from outside, the program accepts options in any case: "-Install" and "now-installing"
// install. A slash INSTALL does not install, and any QUIT prevents the install.
INSTANTIATE_TEST_SUITE_P(Options, InstallOptionTest,
                         ::testing::Values(InstallCase{"-INSTALL", true}, InstallCase{"-Install", true},
                                           InstallCase{"now-installing", true}, InstallCase{"-INSTALL -REMOVE", true},
                                           InstallCase{"-REMOVE -INSTALL", true}, InstallCase{"/INSTALL", false},
                                           InstallCase{"/install", false}, InstallCase{"-QUIT -INSTALL", false},
                                           InstallCase{"/QUIT -INSTALL", false}));

TEST_F(ServiceProgramTest, InstallWhenTheServiceExistsShowsTheErrorCaptionedTest)
{
    Install();

    Process second;
    ASSERT_TRUE(second.Start(program, "-INSTALL"));
    // The error box is captioned "Test" and has to be dismissed before the second process can exit
    // with 0.
    HWND box = WaitForMessageBox(second, "Test", kBound);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), "Error installing service.");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 0xFFFFFFFF;
    ASSERT_TRUE(second.WaitForExit(kBound, exitCode));
    EXPECT_EQ(exitCode, 0u);

    // The first registration is untouched.
    std::vector<BYTE> buffer;
    QUERY_SERVICE_CONFIGA* config = nullptr;
    ASSERT_TRUE(QueryConfig(buffer, config));
    EXPECT_EQ(std::string(config->lpBinaryPathName), "\"" + program + "\"");
}

TEST_F(ServiceProgramTest, FirstInstallShowsNoMessage)
{
    Process first;
    ASSERT_TRUE(first.Start(program, "-INSTALL"));
    DWORD exitCode = 0xFFFFFFFF;
    // A box would keep the process from exiting until dismissed, so an exit with 0 within kBound
    // shows that a first install raises none.
    ASSERT_TRUE(first.WaitForExit(kBound, exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(ServiceExists());
}

TEST_F(ServiceProgramTest, ServiceStartsFromAFolderWithBlanksAndStartsItsCompanion)
{
    Install();
    DWORD processId = 0;
    const handles::KernelHandle process = StartAndWaitRunning(processId);
    ASSERT_TRUE(process);

    // The marker copy records each run, and one service start gives exactly one companion run.
    ASSERT_TRUE(WaitForMarkerRuns(companion, 1, kBound));
    EXPECT_EQ(MarkerRuns(companion).size(), 1u);
    // Neither the service manager nor the companion start took the path's first word.
    EXPECT_TRUE(MarkerRuns(decoy).empty());

    SERVICE_STATUS status{};
    EXPECT_TRUE(StopTheService(status));
    EXPECT_EQ(WaitForSingleObject(process.get(), kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(WaitForServiceState(SERVICE_STOPPED, kBound));
}

TEST_F(ServiceProgramTest, UpdateFileIsOpenedOnceAndItsValueIsGoneBeforeItOpens)
{
    Install();
    // The update file is a marker program: opening it runs it, and it records whether
    // the value was still there at that moment.
    const std::string updateFile = base / "update file.exe";
    CopyProgram(BinFolder() + "\\MarkerProgram.exe", updateFile);
    // The .probe file holds the key path and the value name, separated by '|'; the marker checks
    // that value when it is run.
    WriteTextFile(updateFile + ".probe", std::string(kServiceKey) + "|UpdateFile");
    ASSERT_TRUE(SetServiceStringValue("UpdateFile", updateFile));

    DWORD processId = 0;
    const handles::KernelHandle first = StartAndWaitRunning(processId);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitForMarkerRuns(updateFile, 1, kBound));
    std::vector<std::string> runs = MarkerRuns(updateFile);
    ASSERT_EQ(runs.size(), 1u);
    // "value absent" in the run's record means the service deleted the value before it opened the
    // file.
    EXPECT_NE(runs[0].find("value absent"), std::string::npos) << runs[0];
    EXPECT_FALSE(RegistryValueExists(kServiceKey, "UpdateFile"));

    SERVICE_STATUS status{};
    EXPECT_TRUE(StopTheService(status));
    EXPECT_EQ(WaitForSingleObject(first.get(), kBound), WAIT_OBJECT_0);
    ASSERT_TRUE(WaitForServiceState(SERVICE_STOPPED, kBound));

    // A second start finds no value and opens nothing.
    const handles::KernelHandle second = StartAndWaitRunning(processId);
    ASSERT_TRUE(second);
    // A second companion run shows the second start is under way before the update file's runs are
    // counted again.
    ASSERT_TRUE(WaitForMarkerRuns(companion, 2, kBound));
    EXPECT_TRUE(StopTheService(status));
    EXPECT_EQ(WaitForSingleObject(second.get(), kBound), WAIT_OBJECT_0);
    EXPECT_EQ(MarkerRuns(updateFile).size(), 1u);
}

TEST_F(ServiceProgramTest, UpdateFileValueOfAnotherTypeIsLeftAloneAndOpensNothing)
{
    Install();
    {
        handles::RegKey key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_SET_VALUE, key.receive()), ERROR_SUCCESS);
        const DWORD number = 7;
        // A REG_DWORD under the UpdateFile name is not a string; after the stop the value must
        // still be there.
        RegSetValueExA(key.get(), "UpdateFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    }

    DWORD processId = 0;
    const handles::KernelHandle process = StartAndWaitRunning(processId);
    ASSERT_TRUE(process);
    SERVICE_STATUS status{};
    EXPECT_TRUE(StopTheService(status));
    EXPECT_EQ(WaitForSingleObject(process.get(), kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(RegistryValueExists(kServiceKey, "UpdateFile"));
}

TEST_F(ServiceProgramTest, StopDuringTheWaitEndsTheServiceBeforeItsOwnTimeout)
{
    Install();
    DWORD processId = 0;
    const handles::KernelHandle process = StartAndWaitRunning(processId);
    ASSERT_TRUE(process);

    SERVICE_STATUS status{};
    ASSERT_TRUE(StopTheService(status));
    // The reply to the stop control already reports STOP_PENDING with no controls accepted.
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(status.dwControlsAccepted, 0u);
    ASSERT_EQ(WaitForSingleObject(process.get(), kBound), WAIT_OBJECT_0);
    DWORD exitCode = 0xFFFFFFFF;
    GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    // The worker waits 10,000 ms for the stop; a process that lived less did not
    // run into that timeout.
    EXPECT_LT(LifetimeMs(process.get()), 10000u);
    EXPECT_TRUE(WaitForServiceState(SERVICE_STOPPED, kBound));
}

TEST_F(ServiceProgramTest, RemoveWhileRunningStopsTheServiceThenDeletesIt)
{
    Install();
    DWORD processId = 0;
    const handles::KernelHandle process = StartAndWaitRunning(processId);
    ASSERT_TRUE(process);

    // "-remove" in lower case stops the running service and deletes it before the program exits,
    // so ServiceExists is already false.
    EXPECT_EQ(Run("-remove"), 0u);
    EXPECT_FALSE(ServiceExists());
    ASSERT_EQ(WaitForSingleObject(process.get(), kBound), WAIT_OBJECT_0);
    DWORD exitCode = 0xFFFFFFFF;
    GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    // A lifetime under 10,000 ms means the remove's stop ended the service, not the worker's own
    // timeout.
    EXPECT_LT(LifetimeMs(process.get()), 10000u);
}

TEST_F(ServiceProgramTest, RemoveOfAStoppedServiceDeletesIt)
{
    Install();
    EXPECT_EQ(Run("-REMOVE"), 0u);
    EXPECT_FALSE(ServiceExists());
}

TEST_F(ServiceProgramTest, RemoveWithoutTheServiceDoesNothing)
{
    Process remove;
    ASSERT_TRUE(remove.Start(program, "-REMOVE"));
    DWORD exitCode = 0xFFFFFFFF;
    ASSERT_TRUE(remove.WaitForExit(kBound, exitCode));
    // Without a registered service, "-REMOVE" still exits with 0 and shows no box that would hold
    // up the exit.
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(ServiceExists());
}

// The companion starts only from a program file whose name contains KRCREPL.EXE; the
// program is run directly here, so the dispatcher returns at once.
struct CompanionCase {
    const char* fileName;
    bool startsCompanion;
};

void PrintTo(const CompanionCase& c, std::ostream* out)
{
    *out << c.fileName << " starts companion " << c.startsCompanion;
}

class CompanionTest : public ServiceProgramTest, public ::testing::WithParamInterface<CompanionCase> {};

TEST_P(CompanionTest, StartsTheCompanionOnlyForItsOwnName)
{
    const std::string copy = programFolder + "\\" + GetParam().fileName;
    // The case named KRCRepl.exe is the program itself, which is not copied onto itself.
    if (copy != program)
        CopyProgram(program, copy);

    // The job takes in the program and every process it starts, so TotalProcesses still counts the
    // companion after both have ended.
    handles::KernelHandle job(CreateJobObjectA(nullptr, nullptr));
    ASSERT_TRUE(job);
    Process run;
    ASSERT_TRUE(run.Start(copy, "", job.get()));
    DWORD exitCode = 0xFFFFFFFF;
    ASSERT_TRUE(run.WaitForExit(kBound, exitCode));
    EXPECT_EQ(exitCode, 0u);

    // Every process the program started belongs to its job.
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    ASSERT_TRUE(QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
                                          sizeof(accounting), nullptr));
    job.reset();
    if (GetParam().startsCompanion) {
        // 2 is the program plus its companion; 1 is the program alone.
        EXPECT_EQ(accounting.TotalProcesses, 2u);
        ASSERT_TRUE(WaitForMarkerRuns(companion, 1, kBound));
        EXPECT_TRUE(MarkerRuns(decoy).empty());
    } else {
        EXPECT_EQ(accounting.TotalProcesses, 1u);
        EXPECT_TRUE(MarkerRuns(companion).empty());
    }
}

// The name match ignores case, so krcrepl.EXE starts the companion. KRCRepl2.exe and
// Replicator.exe do not contain the name.
INSTANTIATE_TEST_SUITE_P(Names, CompanionTest,
                         ::testing::Values(CompanionCase{"KRCRepl.exe", true}, CompanionCase{"krcrepl.EXE", true},
                                           CompanionCase{"Replicator.exe", false},
                                           CompanionCase{"KRCRepl2.exe", false}));

// The suite's replication-manager window, owned by the test.
class QuitWindowTest : public ServiceProgramTest {
protected:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void SetUp() override
    {
        ServiceProgramTest::SetUp();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        // "-QUIT" posts to a window with this class and title. Creating the window in the test's
        // own thread lets the test read whatever was posted from its own queue.
        windowClass.lpszClassName = "Kestrane Replication Manager";
        RegisterClassA(&windowClass);
        window = CreateWindowA("Kestrane Replication Manager", "KRCReplication", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        if (window != nullptr)
            DestroyWindow(window);
        ServiceProgramTest::TearDown();
    }

    // Posted destroy requests that reached the window; the program has ended, so all
    // it posted is in the queue.
    int TakeDestroyRequests()
    {
        int count = 0;
        MSG message{};
        // The WM_DESTROY..WM_DESTROY filter removes only destroy messages posted to this window.
        // Each one must carry a zero wParam and lParam.
        while (PeekMessageA(&message, window, WM_DESTROY, WM_DESTROY, PM_REMOVE)) {
            EXPECT_EQ(message.wParam, 0u);
            EXPECT_EQ(message.lParam, 0);
            ++count;
        }
        return count;
    }

    HWND window = nullptr;
};

class QuitTest : public QuitWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitTest, PostsDestroyToTheReplicationManagerWindowAndDoesNothingElse)
{
    EXPECT_EQ(Run(GetParam()), 0u);
    // A quit posts exactly one WM_DESTROY and neither registers a service nor starts the
    // companion.
    EXPECT_EQ(TakeDestroyRequests(), 1);
    EXPECT_FALSE(ServiceExists());
    EXPECT_TRUE(MarkerRuns(companion).empty());
}

INSTANTIATE_TEST_SUITE_P(Options, QuitTest,
                         ::testing::Values("-QUIT", "-quit", "/QUIT", "/Quit", "--quitting", "-QUIT -INSTALL",
                                           "-REMOVE /QUIT"));

TEST_F(QuitWindowTest, OtherOptionsPostNothing)
{
    // "-INSTALL" registers a service, the following "-REMOVE" deletes it, and neither leaves a
    // posted destroy.
    EXPECT_EQ(Run("-INSTALL"), 0u);
    EXPECT_EQ(Run("-REMOVE"), 0u);
    EXPECT_EQ(TakeDestroyRequests(), 0);
}

} // namespace
