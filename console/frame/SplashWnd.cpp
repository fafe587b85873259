/*
 * Shows the start-up splash on a thread of its own and lets another thread wait for its window.
 * SplashThreadProc creates the window, publishes its handle into the caller's field and wakes
 * waiters through g_published, then pumps messages until WM_QUIT. WaitForSplashWindow sleeps on
 * that condition variable until the field is set or the timeout passes. The window destroys itself
 * after kCloseTimerMs or on WM_CLOSE.
 */
#include "console/frame/SplashWnd.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "console/app/StringResources.h"
#include "ui/ResourceModule.h"

namespace {

// Lets a waiter learn that a splash thread has published its window, without
// polling the field.
std::mutex g_publishLock;
std::condition_variable g_published;

void Publish(HWND* field, HWND wnd)
{
    {
        std::lock_guard<std::mutex> lock(g_publishLock);
        // The store is made under the lock, so a waiter that has just found the field empty cannot
        // miss the notify that follows.
        reinterpret_cast<std::atomic<HWND>*>(field)->store(wnd);
    }
    g_published.notify_all();
}

const ui::WindowClass* SplashClass()
{
    return ui::registerWindowClass(CSplashWnd::kClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                   reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), LoadCursor(nullptr, IDC_ARROW));
}

} // namespace

static_assert(sizeof(std::atomic<HWND>) == sizeof(HWND), "the splash field is published in place");

HWND CSplashWnd::Create()
{
    const ui::WindowClass* cls = SplashClass();
    if (cls == nullptr)
        return nullptr;
    const RECT rect{0, 0, kWidth, kHeight};
    return create(*cls, nullptr, &rect, "", WS_POPUP | WS_DLGFRAME, WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
}

void CSplashWnd::OnCreate()
{
    const char* text = AppString(kIdsInitializing);
    // lstrcpynA cuts the text to fit the buffer and ends it with a terminator; a null string gives
    // an empty text.
    lstrcpynA(m_text, text ? text : "", sizeof m_text);
    SetTimer(m_hWnd, kCloseTimerId, kCloseTimerMs, nullptr);

    const RECT client = clientRect();
    // The static fills the whole client area, so its centred text sits in the middle of the
    // splash.
    m_hText = CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", m_text, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0,
                              0, client.right - client.left, client.bottom - client.top, m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), ui::resourceModule(), nullptr);
    if (m_hText)
        SendMessageA(m_hText, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);

    // Centred on the screen; it takes no input, so clicks on it do nothing.
    RECT window = windowRect();
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // For example, a window 300 wide on a screen 1920 wide goes to x = (1920 - 300) / 2 = 810.
    SetWindowPos(m_hWnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(m_hWnd, FALSE);
}

bool CSplashWnd::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        OnCreate();
        result = 0;
        return true;
    case WM_TIMER:
        if (wParam != kCloseTimerId)
            return false;
        DestroyWindow(m_hWnd);
        result = 0;
        return true;
    case kSetTextMessage:
        // The text is read here while the sender waits on the synchronous send, and UpdateWindow
        // repaints at once rather than waiting for the queue.
        if (m_hText)
            SetWindowTextA(m_hText, reinterpret_cast<const char*>(lParam));
        UpdateWindow(m_hWnd);
        result = 0;
        return true;
    case WM_CLOSE:
        DestroyWindow(m_hWnd);
        result = 0;
        return true;
    case WM_DESTROY:
        KillTimer(m_hWnd, kCloseTimerId);
        m_hText = nullptr;
        return false;
    default:
        return false;
    }
}

DWORD WINAPI SplashThreadProc(LPVOID splashWindowField)
{
    auto* field = static_cast<HWND*>(splashWindowField);
    CSplashWnd splash;
    HWND wnd = splash.Create();
    if (wnd) {
        if (field)
            Publish(field, wnd);
        ShowWindow(wnd, SW_SHOWNORMAL);
        SetForegroundWindow(wnd);
        UpdateWindow(wnd);
    }
    MSG msg;
    // GetMessageA gives 0 on WM_QUIT and -1 on error, and either one ends the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Gone already when the 60-second timer took it.
    if (splash.isWindow())
        DestroyWindow(splash.handle());
    return 0;
}

HWND WaitForSplashWindow(HWND* splashWindowField, DWORD timeoutMs)
{
    auto* field = reinterpret_cast<std::atomic<HWND>*>(splashWindowField);
    std::unique_lock<std::mutex> lock(g_publishLock);
    // The predicate covers spurious wakeups and a publish made before the wait began. After a
    // timeout, the field's current value is returned, which may be nullptr.
    g_published.wait_for(lock, std::chrono::milliseconds(timeoutMs), [field] { return field->load() != nullptr; });
    return field->load();
}
