// Through the real main frame: what follows a change of the storage location.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/app/VOSApp.h"
#include "console/frame/StorageLocationChange.h"
#include "console/frame/VOSFrameWnd.h"
#include "handles/WinHandles.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FrameOverFakesFixture.h"
#include "ui/StatusBarCtrl.h"

namespace {

// Each window that got the storage-change notice, in the order the notices arrived; it is global
// because the window procedure below has no other place to put what it sees.
std::vector<HWND> g_told;

// Records a window only for WM_SETTINGCHANGE whose lParam is a string equal to the storage-change
// text; the zero check keeps strcmp off a null pointer, and every message still goes on to the
// default handling.
LRESULT CALLBACK RecordingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTINGCHANGE && lParam != 0 &&
        std::strcmp(reinterpret_cast<const char*>(lParam), kStorageSettingsChangeText) == 0)
        g_told.push_back(window);
    return DefWindowProcA(window, msg, wParam, lParam);
}

class StorageChangeRouteTest : public frame_test::FrameOverFakesTest<CVOSFrameWnd> {};

TEST_F(StorageChangeRouteTest, GroupCheckSnapinsWindowsAndPanesFollowInOrder)
{
    samples.Add("A");
    ASSERT_NE(nullptr, frame.CreateFrame());
    // Clears what creating the frame logged, so the searches below see only what the storage
    // change caused.
    samples.TakeLog();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VOS_StorageRouteTest";
    ASSERT_NE(0, RegisterClassA(&wc));
    HWND child = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, frame.mdiClient(), nullptr,
                                 wc.hInstance, nullptr);
    // A grandchild as well as a child of the MDI client, so the test shows the notice reaches
    // nested windows and not only the client's direct children.
    HWND grandChild = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 5, 5, child, nullptr, wc.hInstance,
                                      nullptr);
    ASSERT_TRUE(child && grandChild);

    // The console now stands on a server, signed in there as another user.
    files.storageType = kStorageServer;
    const char info[] = "Central server";
    handles::RegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRuntimeSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.receive(), nullptr));
    // sizeof info counts the closing null, which a REG_SZ value stores with its text.
    RegSetValueExA(key.get(), "StorageInfo", 0, REG_SZ, reinterpret_cast<const BYTE*>(info), sizeof info);
    privileges.signedInName = "Clerk";

    FollowStorageLocationChange(app, snapins, frame.handle());

    EXPECT_EQ("Clerk", app.UserName());
    EXPECT_EQ("Central server", app.StorageText());
    EXPECT_EQ("Quorvane: Central server", ui::StatusBarCtrl(frame.StatusBar()).paneText(1));
    // The group reached the snap-in before the file-objects object did.
    const std::vector<std::string> log = samples.TakeLog();
    const auto group = std::find(log.begin(), log.end(), "A 11 Default");
    // rfind with position 0 matches only at the start, so this finds the first line beginning with
    // "A 28".
    const auto files28 = std::find_if(log.begin(), log.end(),
                                      [](const std::string& line) { return line.rfind("A 28", 0) == 0; });
    ASSERT_NE(log.end(), group);
    ASSERT_NE(log.end(), files28);
    EXPECT_LT(group - log.begin(), files28 - log.begin());
    std::vector<HWND> expected = {child, grandChild};
    // Both lists are sorted and g_told is cut down to the two test windows, so neither the order
    // of delivery nor notices to other windows change the result.
    std::sort(expected.begin(), expected.end());
    std::vector<HWND> inside;
    for (HWND window : g_told)
        if (window == child || window == grandChild)
            inside.push_back(window);
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(expected, inside);
    DestroyWindow(child);
}

} // namespace
