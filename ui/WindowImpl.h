// A window object per HWND: the window's procedure finds the object and calls its
// virtual handlers; whatever they leave alone goes on to the procedure the window had
// before (the base class's for a superclass, the previous one for a hooked window).
//
// Two ways to bind: create() a window of one of our classes (WindowClass.h), or
// subclass() a window that someone else made, which hooks it without taking it over.
// Several objects may hook the same window; each passes on to the next.
#pragma once

#include "ui/Window.h"
#include "ui/WindowClass.h"

#include <commctrl.h>

namespace ui {

class WindowImpl : public Window {
public:
    WindowImpl() = default;
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;
    // Unhooks a hooked window; destroys a created window that still exists (only the
    // base handlers run then, so owners destroy their windows first).
    virtual ~WindowImpl();

    // rect nullptr: CW_USEDEFAULT for a top-level window, empty for a child.
    HWND create(const WindowClass& cls, HWND parent, const RECT* rect, const char* text, DWORD style, DWORD exStyle = 0,
                HMENU menuOrId = nullptr, void* param = nullptr);

    bool subclass(HWND wnd);
    bool unsubclass();
    bool isSubclassing() const { return m_subclassed; }

    // The object of a window created through create(); nullptr for any other window.
    static WindowImpl* fromHandle(HWND wnd);

    // The procedure of every class registered through WindowClass.h.
    static LRESULT CALLBACK classProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    // The whole dispatch: onMessage, then onCommand / onNotify, then defaultProc.
    virtual LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Answer true with result set to take a message.
    virtual bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // WM_COMMAND; true = taken, answered 0.
    virtual bool onCommand(WORD id, WORD code, HWND control);
    // WM_NOTIFY; true = taken with result.
    virtual bool onNotify(NMHDR* header, LRESULT& result);
    // After WM_NCDESTROY, once no handler of this window is running any more; the
    // object is free from here on (it may delete itself).
    virtual void onFinalMessage(HWND wnd);
    // What the window did before this object: base class or previous hook.
    virtual LRESULT defaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // For windows not made by CreateWindowEx itself (an MDI child made by its client):
    // the next window of one of our classes created on this thread binds to this object.
    void expectWindow(WNDPROC baseProc);
    // Withdraws expectWindow() when the creation failed before any message came.
    void forgetExpectedWindow();

private:
    // The procedure of a hooked window, as an ANSI or a Unicode procedure.
    static LRESULT CALLBACK hookProcA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK hookProcW(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT hookProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool unhook(HWND wnd);
    static void releaseChain(HWND wnd);
    // The object in the slot of a window of our classes (the caller knows it is one).
    static WindowImpl* objectOf(HWND wnd);
    LRESULT dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    void bind(HWND wnd);

    WNDPROC m_baseProc = nullptr;
    bool m_subclassed = false;
    int m_depth = 0;
    bool m_finalPending = false;
};

} // namespace ui
