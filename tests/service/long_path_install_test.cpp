// Installing from a program path of MAX_PATH characters or more: the path cannot be
// taken whole, and a service registered with a cut-off path could never start, so
// the administrator is told and nothing is registered. This program is built into a
// folder deep enough that its own path is that long.
#include "service/ServiceStub.h"

#include "handles/WinHandles.h"
#include "tests/support/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <process.h>

#include <string>
#include <vector>

using namespace krcrepl_test;

namespace {

constexpr DWORD kBound = 30000;

unsigned __stdcall RunInstall(void*)
{
    krcrepl::InstallService();
    return 0;
}

TEST(LongProgramPathTest, InstallShowsTheErrorAndRegistersNoCutOffPath)
{
    RemoveServiceIfPresent();
    ASSERT_FALSE(ServiceExists());
    std::vector<char> ownPath(4096);
    const DWORD length = GetModuleFileNameA(nullptr, ownPath.data(), static_cast<DWORD>(ownPath.size()));
    ASSERT_GE(length, static_cast<DWORD>(MAX_PATH)) << ownPath.data();
    ASSERT_LT(length, static_cast<DWORD>(ownPath.size()));

    const handles::KernelHandle install(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunInstall, nullptr, 0, nullptr)));
    ASSERT_TRUE(install);
    HWND box = WaitForMessageBox(GetCurrentProcessId(), install.get(), "Test", kBound);
    std::string text;
    if (box != nullptr) {
        text = MessageBoxText(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(WaitForSingleObject(install.get(), kBound), WAIT_OBJECT_0);

    EXPECT_EQ(text, "Error installing service.");
    if (ServiceExists()) {
        std::vector<BYTE> buffer;
        QUERY_SERVICE_CONFIGA* config = nullptr;
        if (QueryConfig(buffer, config))
            ADD_FAILURE() << "registered " << config->lpBinaryPathName;
    }
    RemoveServiceIfPresent();
}

} // namespace
