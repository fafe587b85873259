#include "console/app/PendingStartupSteps.h"

#include "console/app/VOSApp.h"

namespace {

constexpr char kSplashClass[] = "KRC_StartupSplash";
constexpr int kSplashTextId = 200;
constexpr char kFrameClass[] = "Dunmarrow";

LRESULT CALLBACK SplashProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case kSplashSetTextMessage:
        SetDlgItemTextA(wnd, kSplashTextId, reinterpret_cast<const char*>(lParam));
        UpdateWindow(wnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(wnd);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT rc;
        GetClientRect(wnd, &rc);
        const std::string line = theApp.m_currentGroup + "  -  " + theApp.m_userName;
        DrawTextA(dc, line.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        theApp.m_hMainFrame = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

bool RegisterOnce(const char* name, WNDPROC proc)
{
    WNDCLASSA wc{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc))
        return true;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

} // namespace

DWORD WINAPI SplashThreadProc(LPVOID splashWindowField)
{
    auto* field = static_cast<HWND*>(splashWindowField);
    HWND splash = nullptr;
    if (RegisterOnce(kSplashClass, SplashProc)) {
        splash = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, kSplashClass, "", WS_POPUP | WS_DLGFRAME,
                                 (GetSystemMetrics(SM_CXSCREEN) - 300) / 2, (GetSystemMetrics(SM_CYSCREEN) - 75) / 2,
                                 300, 75, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    if (splash) {
        RECT rc;
        GetClientRect(splash, &rc);
        HWND text = CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", "",
                                    WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0, rc.right, rc.bottom,
                                    splash, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSplashTextId)),
                                    GetModuleHandleA(nullptr), nullptr);
        SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);
        EnableWindow(splash, FALSE);
        *field = splash;
        ShowWindow(splash, SW_SHOWNORMAL);
        SetForegroundWindow(splash);
        UpdateWindow(splash);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (splash)
        DestroyWindow(splash);
    return 0;
}

DWORD WINAPI NetworkWatcherThreadProc(LPVOID app)
{
    // Waits for the end of the console only; status changes are not yet followed.
    auto* application = static_cast<CVOSApp*>(app);
    if (application->m_hStopEvent)
        WaitForSingleObject(application->m_hStopEvent, INFINITE);
    return 0;
}

void PrepareWindowModule(CVOSApp&)
{
}

bool CreateMainFrame(CVOSApp& app)
{
    if (!RegisterOnce(kFrameClass, FrameProc))
        return false;
    app.m_hMainFrame = CreateWindowExA(0, kFrameClass, app.m_title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                       CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    app.CloseSplash();
    return app.m_hMainFrame != nullptr;
}

void BroadcastGroupToSnapins(CVOSApp&)
{
}

HWND SnapinHostMainWindow(CVOSApp& app)
{
    return app.m_hMainFrame;
}

void RunReplicationPrompt(CVOSApp&)
{
}
