// The desktop a benchmark's windows live in, said on the first line of its output.
// On an X display without a window manager Wine waits about 2 s at every window's
// close for a manager that never answers, so a figure taken there charges the
// console with time no user spends. scripts/run-bench.sh runs the benchmarks in
// Wine's virtual desktop, which manages the windows itself as a user's desktop
// does. The line names the desktop and what closing one bare window cost in it, so
// a run outside that script shows at once why its closes are slow.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/support/Stopwatch.h"

namespace bench_desktop {

// Wine's own settings: the virtual desktop every program of the prefix starts in.
inline std::string WineSetting(const char* key, const char* value)
{
    char text[128] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return {};
    return text;
}

inline std::string ThreadDesktopName()
{
    char name[128] = {};
    DWORD needed = 0;
    GetUserObjectInformationA(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, name, sizeof name, &needed);
    return name;
}

// Shows a bare top-level window, lets its messages through, and times its close.
inline double SecondsToCloseABareWindow()
{
    HWND window = CreateWindowExA(0, "STATIC", "desktop probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return -1;
    UpdateWindow(window);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    const Stopwatch close;
    DestroyWindow(window);
    return close.Seconds();
}

} // namespace bench_desktop

inline void PrintDesktop()
{
    using namespace bench_desktop;
    const std::string name = ThreadDesktopName();
    // A desktop named in Wine's settings with a size, or one that explorer /desktop=
    // made under a name of its own, is a virtual one.
    const std::string configured = WineSetting("Software\\Wine\\Explorer", "Desktop");
    const bool isVirtual = (!configured.empty() && configured == name &&
                            !WineSetting("Software\\Wine\\Explorer\\Desktops", name.c_str()).empty()) ||
        (!name.empty() && name != "Default");
    const double close = SecondsToCloseABareWindow();
    std::printf("desktop: %s \"%s\", %dx%d; a bare window closes in %.0f ms%s\n",
                isVirtual ? "Wine's virtual desktop" : "the display itself, no virtual desktop", name.c_str(),
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), close * 1000,
                isVirtual ? ""
                          : " (without a window manager every close waits for one: run through "
                            "scripts/run-bench.sh)");
}
