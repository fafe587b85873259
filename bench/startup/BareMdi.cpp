// The baseline of the start-up bench: the least a Win32 MDI program does before its
// main frame shows (a frame class, a frame with a menu, its MDI client, one message
// loop), so that what VOS does beyond it stands out. What it does before its frame
// comes from the BeforeFrame linked with it.
#include <windows.h>

#include "bench/startup/BeforeFrame.h"

namespace {

constexpr char kFrameClass[] = "VOSBenchBareMDI";
constexpr UINT kFirstChildId = 50000;

HWND g_client = nullptr;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        CLIENTCREATESTRUCT client{};
        client.hWindowMenu = GetSubMenu(GetMenu(window), 0);
        client.idFirstChild = kFirstChildId;
        g_client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                   WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0,
                                   window, nullptr, GetModuleHandleA(nullptr), &client);
        return g_client != nullptr ? 0 : -1;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefFrameProcA(window, g_client, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    BeforeFrame();
    WNDCLASSEXA frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frameClass.lpszClassName = kFrameClass;
    if (RegisterClassExA(&frameClass) == 0) {
        return 1;
    }
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Window");
    HWND frame = CreateWindowExA(0, kFrameClass, "Bare MDI", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu, instance, nullptr);
    if (frame == nullptr) {
        return 1;
    }
    ShowWindow(frame, show);
    UpdateWindow(frame);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!TranslateMDISysAccel(g_client, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return static_cast<int>(message.wParam);
}
