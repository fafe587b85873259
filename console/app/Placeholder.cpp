// Minimal console window until the application object takes over the entry point.
#include <windows.h>

namespace {

// Paints the program's name centred on one line across the client area and ends the message loop
// when the window is destroyed; every other message goes to the default procedure.
LRESULT CALLBACK PlaceholderProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT rc;
        GetClientRect(wnd, &rc);
        DrawTextA(dc, "Velmora Ostrelle", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        // Without the quit message the loop in WinMain would keep waiting after the window closes
        // and the process would not exit.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlaceholderProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is how a window class asks for that colour's brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Dunmarrow";
    if (!RegisterClassA(&wc))
        return 0;
    HWND wnd = CreateWindowA("Dunmarrow", "VOS", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             800, 600, nullptr, nullptr, instance, nullptr);
    if (!wnd)
        return 0;
    ShowWindow(wnd, show);
    MSG msg;
    // GetMessageA returns 0 on WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
