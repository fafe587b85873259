// KRCRepl's whole-program exception guard: a processor fault or a C++ exception on
// the main thread shows "An Exception Has Occurred." captioned "Pennoral" and the
// program ends with code 0.
#include "tests/support/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace krcrepl_test;

namespace {

constexpr DWORD kBound = 30000;

class ExceptionGuardTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExceptionGuardTest, ShowsTheFixedMessageAndEndsWithCodeZero)
{
    Process probe;
    ASSERT_TRUE(probe.Start(BinFolder() + "\\service_fault_probe.exe", GetParam()));
    HWND box = WaitForMessageBox(probe, "Pennoral", kBound);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), "An Exception Has Occurred.");
    EXPECT_NE(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 0xFFFFFFFF;
    ASSERT_TRUE(probe.WaitForExit(kBound, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, ExceptionGuardTest, ::testing::Values("fault", "throw"));

TEST(ExceptionGuardTest, ABodyThatSucceedsReturnsItsOwnCodeWithoutAMessage)
{
    Process probe;
    ASSERT_TRUE(probe.Start(BinFolder() + "\\service_fault_probe.exe", "fine"));
    DWORD exitCode = 0xFFFFFFFF;
    ASSERT_TRUE(probe.WaitForExit(kBound, exitCode));
    EXPECT_EQ(exitCode, 7u);
}

} // namespace
