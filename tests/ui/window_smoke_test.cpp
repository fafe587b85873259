// Windows can be created and painted in the test run's display.
#include <gtest/gtest.h>
#include <windows.h>

#include "handles/GdiHandles.h"

TEST(WindowSmoke, TopLevelWindowIsCreatedShownAndPainted)
{
    HWND wnd = CreateWindowExA(0, "STATIC", "smoke", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    // An assert rather than an expect ends the test here, so no later call gets a null window.
    ASSERT_NE(nullptr, wnd);
    ShowWindow(wnd, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(wnd));

    {
        // The inner block ends dc's lifetime before DestroyWindow runs.
        const handles::WindowDC dc(wnd);
        ASSERT_TRUE(dc);
        EXPECT_NE(CLR_INVALID, SetPixel(dc.get(), 5, 5, RGB(255, 0, 0)));
        // Reading the same point back shows the red pixel really reached the display.
        EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc.get(), 5, 5));
    }
    EXPECT_TRUE(DestroyWindow(wnd));
}
