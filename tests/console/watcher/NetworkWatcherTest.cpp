// The network-status watcher: the signal it waits for, the work it hands to the main
// thread (test, flag, message, group check, in that order), one change at a time, and
// its end at shutdown with work still waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/app/AppSeams.h"
#include "console/app/NetworkWatcher.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "handles/WinHandles.h"
#include "tests/support/FakeServers.h"

namespace {

using app_test::FakeFileObjects;
using app_test::FakePrivilegeObject;

constexpr DWORD kBound = 10000;

struct Box {
    std::string text;
    std::string caption;
    HWND owner;
    UINT type;
    DWORD thread;
    size_t groupCallsBefore;
    BOOL networkFlag;
};

std::vector<Box> g_boxes;
FakeFileObjects* g_files = nullptr;
CVOSApp* g_app = nullptr;

// What the console was doing while each box was up.
void RecordBox(const vos_test::ToldBox& box)
{
    g_boxes.push_back({box.text, box.caption, box.owner, box.type, GetCurrentThreadId(),
                       g_files->groupManager.calls.size(), g_app->NetworkUp() ? TRUE : FALSE});
}

std::string String(int id)
{
    return AppText(id);
}

class WatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StringSource().Load("qv6eng.dll"); }

    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        app_test::InstallSeams(&files, &privileges);
        app_test::User().whileUp = RecordBox;
        g_boxes.clear();
        g_files = &files;
        g_app = &app;
        app.SetNames("Console title", app.AppName());
        app.SetCurrentGroup("Default");
        app.UseServers(&files, app.Privileges());
        files.AddRef();
        files.groupManager.groups = {"Default", "Sales"};
        files.groupManager.resolvedGroup = "Default";
        eventName = "VOS watcher test " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        SetNetworkStatusEventName(eventName.c_str());
    }

    void TearDown() override
    {
        app.Shutdown();
        if (watcher) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watcher.get(), kBound));
            watcher.reset();
        }
        statusEvent.reset();
        SetNetworkStatusTarget(nullptr);
        SetNetworkStatusEventName(nullptr);
        app_test::RemoveSeams();
    }

    void CreateStatusEvent(const char* name)
    {
        statusEvent.reset(CreateEventA(nullptr, FALSE, FALSE, name));
        ASSERT_TRUE(statusEvent);
    }

    // The watcher as start-up starts it; `watcher` is a handle of the test's own.
    void StartWatcher()
    {
        ASSERT_TRUE(app.StartNetworkWatcher());
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), app.NetworkWatcherThread(), GetCurrentProcess(),
                                    watcher.receive(), SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0));
    }

    // Waits, within the bound, for the watcher to end, and reads its exit code.
    void WaitForWatcherEnd(DWORD* code)
    {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watcher.get(), kBound));
        ASSERT_TRUE(GetExitCodeThread(watcher.get(), code));
    }

    bool SignalAndWaitForHandOver()
    {
        SetEvent(statusEvent.get());
        return WaitForSingleObject(NetworkStatusPendingEvent(), kBound) == WAIT_OBJECT_0;
    }

    size_t FullTests() const
    {
        size_t count = 0;
        for (const std::string& call : files.calls)
            count += call == "TestConnection(1)";
        return count;
    }

    static int counter;
    app_test::RegistryRedirect registry;
    FakeFileObjects files;
    FakePrivilegeObject privileges;
    CVOSApp app;
    std::string eventName;
    handles::KernelHandle statusEvent;
    handles::KernelHandle watcher;
};

int WatcherTest::counter = 0;

TEST_F(WatcherTest, WithoutTheRuntimeServicesEventItEndsAtOnce)
{
    StartWatcher();
    DWORD code = 0;
    ASSERT_NO_FATAL_FAILURE(WaitForWatcherEnd(&code));
    EXPECT_EQ(static_cast<DWORD>(-1), code);
    EXPECT_FALSE(IsNetworkStatusWorkPending());
    EXPECT_TRUE(files.calls.empty());
}

TEST_F(WatcherTest, StopEventEndsItWithZero)
{
    CreateStatusEvent(eventName.c_str());
    StartWatcher();
    app.StopNetworkWatcher();
    DWORD code = 1;
    ASSERT_NO_FATAL_FAILURE(WaitForWatcherEnd(&code));
    EXPECT_EQ(0u, code);
}

struct ChangeCase {
    const char* name;
    HRESULT test;
    BOOL flagBefore;
    BOOL flagAfter;
    int textId;
};

class WatcherChangeTest : public WatcherTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(WatcherChangeTest, MainThreadTestsSetsTheFlagTellsTheUserThenChecksTheGroup)
{
    const ChangeCase& change = GetParam();
    files.fullTests = {change.test};
    app.SetNetworkUp(change.flagBefore != FALSE);
    app.SetCurrentGroup("Gone");
    CreateStatusEvent(eventName.c_str());
    StartWatcher();
    ASSERT_TRUE(SignalAndWaitForHandOver());

    // Nothing is touched until the main thread takes the work.
    EXPECT_EQ(0u, FullTests());
    EXPECT_EQ(change.flagBefore != FALSE, app.NetworkUp());
    EXPECT_EQ("Gone", app.CurrentGroup());

    ASSERT_TRUE(app.RunPendingNetworkStatusWork());
    EXPECT_EQ(1u, FullTests());
    EXPECT_EQ(change.flagAfter != FALSE, app.NetworkUp());
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ(String(change.textId), g_boxes[0].text);
    EXPECT_FALSE(g_boxes[0].text.empty());
    EXPECT_EQ("Console title", g_boxes[0].caption);
    EXPECT_EQ(nullptr, g_boxes[0].owner);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), g_boxes[0].type);
    EXPECT_EQ(GetCurrentThreadId(), g_boxes[0].thread);
    // The flag is set before the box, the group check follows it.
    EXPECT_EQ(change.flagAfter, g_boxes[0].networkFlag);
    EXPECT_EQ(0u, g_boxes[0].groupCallsBefore);
    ASSERT_FALSE(files.groupManager.calls.empty());
    EXPECT_EQ("EnumGroups", files.groupManager.calls[0]);
    // The missing group was replaced by the default one.
    EXPECT_EQ("Default", app.CurrentGroup());
    EXPECT_FALSE(app.RunPendingNetworkStatusWork());
}

INSTANTIATE_TEST_SUITE_P(Changes, WatcherChangeTest,
                         ::testing::Values(ChangeCase{"ServerDown", E_FAIL, TRUE, FALSE, 101},
                                           ChangeCase{"ServerUp", S_OK, FALSE, TRUE, 102}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST_F(WatcherTest, ChangeSignalledWhileTheBoxIsUpIsHandledAfterIt)
{
    files.fullTests = {E_FAIL, S_OK};
    CreateStatusEvent(eventName.c_str());
    StartWatcher();
    ASSERT_TRUE(SignalAndWaitForHandOver());
    // The second change comes before the main thread is through with the first.
    SetEvent(statusEvent.get());
    ASSERT_TRUE(app.RunPendingNetworkStatusWork());
    ASSERT_EQ(1u, g_boxes.size());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(NetworkStatusPendingEvent(), kBound));
    ASSERT_TRUE(app.RunPendingNetworkStatusWork());
    ASSERT_EQ(2u, g_boxes.size());
    EXPECT_EQ(String(101), g_boxes[0].text);
    EXPECT_EQ(String(102), g_boxes[1].text);
    EXPECT_TRUE(app.NetworkUp());
    EXPECT_EQ(2u, FullTests());
}

// A window of the main thread standing in for the frame: it runs the work when the
// posted message reaches it.
LRESULT CALLBACK TargetProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kNetworkStatusMessage) {
        g_app->RunPendingNetworkStatusWork();
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

TEST_F(WatcherTest, WithAFrameTheWorkArrivesAsAPostedMessage)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VOS watcher test target";
    RegisterClassA(&wc);
    HWND target = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, target);
    SetNetworkStatusTarget(target);
    files.fullTests = {E_FAIL};
    CreateStatusEvent(eventName.c_str());
    StartWatcher();
    SetEvent(statusEvent.get());
    MSG msg;
    for (int i = 0; i < 100 && g_boxes.empty(); ++i) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kBound, QS_POSTMESSAGE) != WAIT_OBJECT_0)
            break;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ(String(101), g_boxes[0].text);
    EXPECT_EQ(GetCurrentThreadId(), g_boxes[0].thread);
    EXPECT_FALSE(app.NetworkUp());
    DestroyWindow(target);
}

TEST_F(WatcherTest, ShutdownStopsTheWatcherAndDropsItsWaitingWorkBeforeReleasingTheServers)
{
    CreateStatusEvent(eventName.c_str());
    StartWatcher();
    ASSERT_TRUE(SignalAndWaitForHandOver());
    const ULONG refsBefore = files.refs;
    app.Shutdown();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watcher.get(), 0));
    EXPECT_EQ(refsBefore - 1, files.refs);
    EXPECT_EQ(nullptr, app.FileObjects());
    EXPECT_FALSE(IsNetworkStatusWorkPending());
    EXPECT_FALSE(app.RunPendingNetworkStatusWork());
    EXPECT_EQ(0u, FullTests());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(WatcherTest, WaitsOnTheRuntimeServicesEventByItsName)
{
    // Never signalled here: a console of another test program may be waiting on the
    // same event.
    SetNetworkStatusEventName(nullptr);
    CreateStatusEvent("Global\\KRC.VTRN.NetStatusChanged");
    StartWatcher();
    // Ending with 0 shows it found the event by that name: without it the watcher
    // ends with -1 whatever the stop event says.
    app.StopNetworkWatcher();
    DWORD code = 1;
    ASSERT_NO_FATAL_FAILURE(WaitForWatcherEnd(&code));
    EXPECT_EQ(0u, code);
}

} // namespace
