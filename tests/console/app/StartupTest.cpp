// Start-up of the application object against scripted servers: single instance,
// the connection questions, the failures that end start-up, and a whole start-up
// with its shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/app/ConsolePrivileges.h"
#include "console/app/VOSApp.h"
#include "handles/WinHandles.h"
#include "tests/support/FakeServers.h"

namespace {

using app_test::FakeFileObjects;
using app_test::FakePrivilegeObject;

// Exact texts of the two connection boxes, compared in full against what the user was told.
constexpr char kSwitchingText[] =
    "At least one service is not yet loaded and ready or Quorvane server is not responding.  Temporarily "
    "switching access method.";
constexpr char kNotReadyText[] = "Primary and alternate access methods not yet ready.";

// The process id and a per-process counter make names differ between tests in one run and between
// runs at the same time. For example, the third call in process 4312 gives "VOS test instance
// 4312-3", since the counter is raised before use.
std::string UniqueName(const char* tag)
{
    static int counter = 0;
    return std::string("VOS test ") + tag + " " + std::to_string(GetCurrentProcessId()) + "-" +
        std::to_string(++counter);
}

// Every test starts with fake file objects and a fake privilege object installed as what the
// application creates.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        app_test::InstallSeams(&files, &privileges);
        app.SetNames("Console title", app.AppName());
        app.SetNames(app.Title(), UniqueName("instance"));
        // The fake group manager knows "Default" and resolves to it, so the group check at the end
        // of start-up passes unless a test changes this.
        files.groupManager.groups = {"Default"};
        files.groupManager.resolvedGroup = "Default";
    }
    void TearDown() override { app_test::RemoveSeams(); }

    app_test::RegistryRedirect registry;
    FakeFileObjects files;
    FakePrivilegeObject privileges;
    CVOSApp app;
};

TEST_F(StartupTest, FileObjectsThatCannotBeCreatedEndStartupWithItsMessage)
{
    // Re-installs with no file objects and a creation error, so creating them fails and start-up
    // never reaches the privilege server.
    app_test::InstallSeams(nullptr, &privileges, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_EQ("Error initializing file objects", app_test::User().told[0].text);
    EXPECT_EQ("Console title", app_test::User().told[0].caption);
    // A null owner means the box is shown without an owner window, since no frame exists yet.
    EXPECT_EQ(nullptr, app_test::User().told[0].owner);
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), app_test::User().told[0].type);
    EXPECT_TRUE(privileges.calls.empty());
    app.Shutdown();
}

TEST_F(StartupTest, FileObjectsThatCannotBindEndStartupWithTheSameMessage)
{
    // Creation succeeds but Initialize fails. The box is the same as for a failed creation.
    files.initializeResult = E_FAIL;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_EQ("Error initializing file objects", app_test::User().told[0].text);
    EXPECT_EQ(std::vector<std::string>{"Initialize(null)"}, files.calls);
    app.Shutdown();
    // One reference is left after Shutdown, the fake's own, so the application released every
    // reference it took.
    EXPECT_EQ(1u, files.refs);
}

TEST_F(StartupTest, FailedFullTestSwitchesAccessAndRetriesUntilTheNormalTestSucceeds)
{
    // Trace: the full test fails, and the switching note (answered IDOK) follows. Two normal tests
    // then fail, each with a retry question answered IDRETRY, and the third succeeds. That makes
    // three boxes from the connection, plus a fourth from the failed privilege load.
    files.fullTests = {E_FAIL};
    files.normalTests = {E_FAIL, E_FAIL, S_OK};
    app_test::User().answers = {IDOK, IDRETRY, IDRETRY};
    privileges.loadResult = E_FAIL; // ends start-up right after the connection, with its own box
    EXPECT_FALSE(app.InitInstance());

    const std::vector<std::string> tests = {"Initialize(null)", "TestConnection(1)", "TestConnection(0)",
                                            "TestConnection(0)", "TestConnection(0)"};
    EXPECT_EQ(tests, files.calls);
    ASSERT_EQ(4u, app_test::User().told.size());
    // The fourth box comes from the privilege load, after the connection boxes.
    EXPECT_EQ(kPrivilegeDataUnreadableText, app_test::User().told[3].text);
    EXPECT_EQ(kSwitchingText, app_test::User().told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), app_test::User().told[0].type);
    // Boxes 1 and 2 are the two retry questions after the failed normal tests.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(kNotReadyText, app_test::User().told[i].text);
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL), app_test::User().told[i].type);
        EXPECT_EQ("Console title", app_test::User().told[i].caption);
        EXPECT_EQ(nullptr, app_test::User().told[i].owner);
    }
    // The privilege server was reached: the connection questions were over.
    EXPECT_EQ(std::vector<std::string>{"Load(storage,dunmgr.ad,1)"}, privileges.calls);
    app.Shutdown();
}

TEST_F(StartupTest, CancelInTheConnectionQuestionEndsStartup)
{
    // The second retry question is answered IDCANCEL, so start-up ends after three boxes and
    // before any privilege call.
    files.fullTests = {E_FAIL};
    files.normalTests = {E_FAIL, E_FAIL};
    app_test::User().answers = {IDOK, IDRETRY, IDCANCEL};
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(3u, app_test::User().told.size());
    EXPECT_TRUE(privileges.calls.empty());
    app.Shutdown();
    EXPECT_EQ(1u, files.refs);
}

TEST_F(StartupTest, PrivilegeServerFailureEndsStartupWithoutAMessage)
{
    // Creating the privilege object fails. Start-up ends without a box, and the file objects are
    // still released.
    app_test::InstallSeams(&files, nullptr, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(app_test::User().told.empty());
    app.Shutdown();
    EXPECT_EQ(1u, files.refs);
}

TEST_F(StartupTest, CancelledSignInEndsStartupWithoutAMessage)
{
    // The fake's first sign-in answers E_ABORT, which start-up treats as a cancelled sign-in and
    // ends without a box.
    privileges.signIns = {E_ABORT};
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(app_test::User().told.empty());
    app.Shutdown();
    EXPECT_EQ(1u, privileges.refs);
    EXPECT_EQ(1u, files.refs);
}

TEST_F(StartupTest, SecondCopyIsRefusedAndBringsTheRunningFrameForward)
{
    // The running copy's main frame, and another window in front of it.
    const std::string frameClass = UniqueName("frame");
    // A window class unique to this run stands in for the running copy's main frame, so no other
    // window of the class can be found.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = frameClass.c_str();
    ASSERT_NE(0, RegisterClassA(&wc));
    HWND frame = CreateWindowA(frameClass.c_str(), "running copy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200,
                               nullptr, nullptr, wc.hInstance, nullptr);
    HWND other = CreateWindowA("STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 200, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_TRUE(frame && other);
    // Puts another window in front, so the test can tell whether the second copy brought the frame
    // forward.
    SetForegroundWindow(other);
    ASSERT_EQ(other, GetForegroundWindow());

    // The first object claims the single-instance name before the second one starts.
    ASSERT_TRUE(app.CheckRunningCopy());
    CVOSApp second;
    // The second object uses the same application name as the first, so its check finds the
    // running copy. SetRunningCopyClass names the window class to bring forward.
    second.SetNames(second.Title(), app.AppName());
    second.SetRunningCopyClass(frameClass);
    second.SetNames("Console title", second.AppName());
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(frame, GetForegroundWindow());
    // Nothing else happened in the second copy.
    EXPECT_TRUE(app_test::User().told.empty());
    // The second copy is refused before it creates file objects.
    EXPECT_TRUE(files.calls.empty());
    second.Shutdown();

    DestroyWindow(other);
    DestroyWindow(frame);
    // The class is unregistered only after its window is destroyed.
    UnregisterClassA(frameClass.c_str(), wc.hInstance);
}

TEST_F(StartupTest, WholeStartupSignsInChecksTheGroupAndShutsDownCleanly)
{
    files.storageType = kStorageLocalFolder;
    files.fullTests = {S_OK, E_FAIL}; // first test passes, the network test finds it down
    char lastGroup[] = "Default";
    // LastGroup is stored as binary with its terminator, the form the application itself writes.
    registry.SetUserValue("LastGroup", REG_BINARY, lastGroup, sizeof lastGroup);

    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ("Admin", app.UserName());
    EXPECT_EQ("Default", app.CurrentGroup());
    EXPECT_EQ("Not Active", app.StorageText());
    // The second full test failed, so the network is reported down, with one note box.
    EXPECT_FALSE(app.NetworkUp());
    ASSERT_EQ(1u, app_test::User().told.size()); // the network-down note
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), app_test::User().told[0].type);
    EXPECT_EQ("Console title", app_test::User().told[0].caption);
    // The mutex by which the runtime service sees a running console.
    const handles::KernelHandle running(OpenMutexA(SYNCHRONIZE, FALSE, "VOS Running"));
    EXPECT_TRUE(running);
    // Start-up leaves a running network watcher thread, whose handle the application holds.
    ASSERT_NE(nullptr, app.NetworkWatcherThread());
    handles::KernelHandle watcher;
    // A duplicate with SYNCHRONIZE lets the test wait on the thread after Shutdown releases the
    // application's own handle.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), app.NetworkWatcherThread(), GetCurrentProcess(), watcher.receive(),
                                SYNCHRONIZE, FALSE, 0));

    app.CloseSplash();
    EXPECT_TRUE(app.Shutdown());
    // The watcher must end within five seconds of Shutdown.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watcher.get(), 5000));
    watcher.reset();
    EXPECT_EQ(nullptr, app.FileObjects());
    EXPECT_EQ(nullptr, app.Privileges());
    // Both fakes are back to their own single reference after Shutdown.
    EXPECT_EQ(1u, files.refs);
    EXPECT_EQ(1u, privileges.refs);
}

// Counts each WM_APP + 7 message into the int whose address is stored in GWLP_USERDATA. That
// address must be stored before any such message is dispatched.
LRESULT CALLBACK CountingProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP + 7) {
        ++*reinterpret_cast<int*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

TEST(PumpMessagesTest, DispatchesWhatWaitsInTheThreadsQueue)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VOS app test pump";
    ASSERT_NE(0, RegisterClassA(&wc));
    HWND wnd = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, wnd);
    int dispatched = 0;
    // Stored before posting, so the procedure finds the counter when the pump dispatches.
    SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&dispatched));
    PostMessageA(wnd, WM_APP + 7, 0, 0);
    PostMessageA(wnd, WM_APP + 7, 0, 0);
    PumpMessages(20);
    // Both posted messages were waiting in the queue, and PumpMessages dispatched both.
    EXPECT_EQ(2, dispatched);
    DestroyWindow(wnd);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

} // namespace
