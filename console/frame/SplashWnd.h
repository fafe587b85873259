// The start-up splash: a small borderless window with one line of text, on a thread
// of its own, driven by the main thread through synchronous messages
// (CVOSApp::SetSplashText) and ended by WM_QUIT to its thread (CVOSApp::CloseSplash).
#pragma once

#include <windows.h>

#include "ui/WindowImpl.h"

class CSplashWnd : public ui::WindowImpl {
public:
    static constexpr const char* kClassName = "KRC_SplashWnd";
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 75;
    static constexpr int kTextId = 200;
    static constexpr UINT_PTR kCloseTimerId = 12;
    static constexpr UINT kCloseTimerMs = 60000;
    // WM_USER+20: lParam is the new text.
    static constexpr UINT kSetTextMessage = WM_USER + 20;
    static constexpr int kIdsInitializing = 47;

    // No parent, WS_POPUP | WS_DLGFRAME, tool window; nullptr when it cannot be made.
    HWND Create();
    const char* Text() const { return m_text; }

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnCreate();

    char m_text[260] = {};
    HWND m_hText = nullptr;
};

// The splash thread. The parameter is the application's splash-window field, written
// once the window exists (left alone when it could not be made). Ends on WM_QUIT,
// whether the window is still there or not; answers 0.
DWORD WINAPI SplashThreadProc(LPVOID splashWindowField);

// Waits at most timeoutMs until a splash thread has written the field it was given;
// the field's value then (nullptr when the window did not appear in time).
HWND WaitForSplashWindow(HWND* splashWindowField, DWORD timeoutMs);
