// After the storage location changed, every window inside the MDI client hears of
// it, not only the top-level children.
#include "console/frame/StorageLocationChange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Windows that received the storage notification; global because a window procedure cannot capture
// state.
std::vector<HWND> g_told;

LRESULT CALLBACK RecordingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Records only WM_SETTINGCHANGE with wParam 0 and lParam equal to the section string compared
    // here; everything still goes to DefWindowProcA.
    if (msg == WM_SETTINGCHANGE && wParam == 0 && lParam != 0 &&
        std::strcmp(reinterpret_cast<const char*>(lParam), "KRCStorageSettings") == 0)
        g_told.push_back(window);
    return DefWindowProcA(window, msg, wParam, lParam);
}

// A child of parent when one is given, otherwise an overlapped top-level window; 10x10 and never
// shown.
HWND Make(const char* cls, HWND parent)
{
    return CreateWindowExA(0, cls, "", parent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

TEST(StorageLocationChange, EveryWindowInsideTheClientIsTold)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VOS_StorageChangeTest";
    ASSERT_NE(0, RegisterClassA(&wc));
    // Tree: frame holds client and outside; client holds child and secondChild; child holds
    // grandChild.
    HWND frame = Make(wc.lpszClassName, nullptr);
    HWND client = Make(wc.lpszClassName, frame);
    HWND child = Make(wc.lpszClassName, client);
    HWND grandChild = Make(wc.lpszClassName, child);
    HWND secondChild = Make(wc.lpszClassName, client);
    HWND outside = Make(wc.lpszClassName, frame);
    ASSERT_TRUE(frame && client && child && grandChild && secondChild && outside);

    NotifyWindowsInside(client);
    // The client itself and outside are not told, but the grandchild is; both lists are sorted
    // because the order of notification is not checked.
    std::vector<HWND> expected = {child, grandChild, secondChild};
    std::sort(expected.begin(), expected.end());
    std::sort(g_told.begin(), g_told.end());
    EXPECT_EQ(expected, g_told);

    g_told.clear();
    // A null client tells no window.
    NotifyWindowsInside(nullptr);
    EXPECT_TRUE(g_told.empty());
    DestroyWindow(frame);
}

} // namespace
