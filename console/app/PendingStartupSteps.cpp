#include "console/app/PendingStartupSteps.h"

#include "console/app/NetworkWatcher.h"
#include "console/app/VOSApp.h"

namespace {

constexpr char kFrameClass[] = "Dunmarrow";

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
    case kNetworkStatusMessage:
        RunPendingNetworkStatusWork(theApp);
        return 0;
    case WM_DESTROY:
        SetNetworkStatusTarget(nullptr);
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
    RunPendingNetworkStatusWork(app);
    SetNetworkStatusTarget(app.m_hMainFrame);
    if (app.m_hMainFrame && IsNetworkStatusWorkPending())
        PostMessageA(app.m_hMainFrame, kNetworkStatusMessage, 0, 0);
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
