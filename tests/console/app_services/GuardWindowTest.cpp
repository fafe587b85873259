// A guarded message loop: a window procedure that faults during DispatchMessage
// leaves the loop as a crash report, and the loop can run again afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "console/app/SEHGuard.h"
#include "console/app/StringResources.h"
#include "tests/console/app_services/TestPaths.h"

namespace {

// Posting kFaultMessage with lParam 0x40 makes FaultingProc write to address 0x40 inside
// DispatchMessageA, which raises an access violation there. kQuietMessage ends the loop the normal
// way through PostQuitMessage.
constexpr UINT kFaultMessage = WM_APP + 1;
constexpr UINT kQuietMessage = WM_APP + 2;
// Counts quiet messages, so the last check shows that the loop run after the three crashes
// dispatched exactly one.
int g_quietSeen = 0;

LRESULT CALLBACK FaultingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFaultMessage)
        *reinterpret_cast<volatile int*>(lParam) = 1;
    if (message == kQuietMessage) {
        ++g_quietSeen;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Returns the wParam of WM_QUIT, which is 0 after PostQuitMessage(0). A crash never reaches the
// return: it leaves through the exception that GuardedCall throws.
int RunLoop()
{
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

TEST(GuardedLoop, FaultInAWindowProcedureLeavesTheLoopAsACrashReport)
{
    // The report text is compared with fixed words below, so the language module is loaded before
    // any report is made.
    ASSERT_TRUE(LoadLanguageModule(ModuleBesideTest("qv6eng.dll").c_str()));
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FaultingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "GuardedLoopTest";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    HWND window = CreateWindowA("GuardedLoopTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);

    // The fault happens in this test program's own window procedure, so the report must name the
    // program's file in capitals, which is what UpperBaseName(nullptr) gives.
    const std::string program = UpperBaseName(nullptr);

    // Each round posts one fault message and expects one report, which shows that the loop can be
    // entered again after every crash.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(PostMessageA(window, kFaultMessage, 0, 0x40));
        std::string report;
        try {
            GuardedCall(RunLoop);
        } catch (const CSEHException& crash) {
            report = crash.what();
        }
        // find must return 0, so the report has to begin with this phrase, not just contain it.
        EXPECT_EQ(0u, report.find("The instruction located in module " + program + " at address 0x")) << report;
        EXPECT_NE(std::string::npos,
                  report.find(" caused exception 0xC0000005 (Access Violation) writing to 0x00000040."))
            << report;
    }

    // The same loop, guarded again, still runs to its normal end.
    ASSERT_TRUE(PostMessageA(window, kQuietMessage, 0, 0));
    // When nothing faults, GuardedCall returns RunLoop's own result, here the 0 from the quit
    // message.
    EXPECT_EQ(0, GuardedCall(RunLoop));
    EXPECT_EQ(1, g_quietSeen);
    DestroyWindow(window);
}

} // namespace
