#include "ui/WindowImpl.h"

namespace ui {
namespace {

const char kObjectProperty[] = "VOS.ui.WindowImpl";

// The object waiting for the first message of the window being created on this thread.
thread_local WindowImpl* t_creating = nullptr;
thread_local WNDPROC t_creatingBaseProc = nullptr;

} // namespace

WindowImpl::~WindowImpl()
{
    if (t_creating == this)
        t_creating = nullptr;
    if (m_hWnd == nullptr)
        return;
    if (m_subclassed) {
        unsubclass();
    } else if (IsWindow(m_hWnd)) {
        DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
}

HWND WindowImpl::create(const WindowClass& cls, HWND parent, const RECT* rect, const char* text, DWORD style,
                        DWORD exStyle, HMENU menuOrId, void* param)
{
    if (m_hWnd != nullptr)
        return nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    if (rect != nullptr) {
        x = rect->left;
        y = rect->top;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    } else if ((style & WS_CHILD) == 0) {
        x = y = width = height = CW_USEDEFAULT;
    }
    expectWindow(cls.baseProc);
    HWND wnd = CreateWindowExA(exStyle, cls.name.c_str(), text, style, x, y, width, height, parent, menuOrId,
                               cls.instance, param);
    forgetExpectedWindow();
    return wnd;
}

void WindowImpl::expectWindow(WNDPROC baseProc)
{
    t_creating = this;
    t_creatingBaseProc = baseProc;
}

void WindowImpl::forgetExpectedWindow()
{
    if (t_creating == this)
        t_creating = nullptr;
}

bool WindowImpl::subclass(HWND wnd)
{
    if (m_hWnd != nullptr || wnd == nullptr)
        return false;
    if (!SetWindowSubclass(wnd, &WindowImpl::subclassProc, reinterpret_cast<UINT_PTR>(this),
                           reinterpret_cast<DWORD_PTR>(this)))
        return false;
    m_hWnd = wnd;
    m_subclassed = true;
    return true;
}

bool WindowImpl::unsubclass()
{
    if (!m_subclassed)
        return false;
    BOOL removed = RemoveWindowSubclass(m_hWnd, &WindowImpl::subclassProc, reinterpret_cast<UINT_PTR>(this));
    m_subclassed = false;
    m_hWnd = nullptr;
    return removed != FALSE;
}

WindowImpl* WindowImpl::fromHandle(HWND wnd)
{
    return static_cast<WindowImpl*>(GetPropA(wnd, kObjectProperty));
}

void WindowImpl::bind(HWND wnd)
{
    m_hWnd = wnd;
    m_baseProc = t_creatingBaseProc != nullptr ? t_creatingBaseProc : &DefWindowProcA;
    SetPropA(wnd, kObjectProperty, this);
}

LRESULT CALLBACK WindowImpl::classProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowImpl* self = fromHandle(wnd);
    if (self == nullptr && t_creating != nullptr) {
        self = t_creating;
        t_creating = nullptr;
        self->bind(wnd);
    }
    if (self == nullptr) {
        // A window of our class that nobody gave an object (a control in a dialog
        // template, say): it behaves as its base class.
        const WindowClass* cls = findWindowClass(static_cast<ATOM>(GetClassWord(wnd, GCW_ATOM)));
        WNDPROC base = cls != nullptr && cls->baseProc != nullptr ? cls->baseProc : &DefWindowProcA;
        return CallWindowProcA(base, wnd, msg, wParam, lParam);
    }
    return self->dispatch(msg, wParam, lParam);
}

LRESULT CALLBACK WindowImpl::subclassProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    return reinterpret_cast<WindowImpl*>(data)->dispatch(msg, wParam, lParam);
}

LRESULT WindowImpl::dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND wnd = m_hWnd;
    ++m_depth;
    LRESULT result = 0;
    if (msg == WM_NCDESTROY) {
        if (m_subclassed) {
            RemoveWindowSubclass(wnd, &WindowImpl::subclassProc, reinterpret_cast<UINT_PTR>(this));
            result = DefSubclassProc(wnd, msg, wParam, lParam);
            m_subclassed = false;
        } else {
            result = defaultProc(msg, wParam, lParam);
            RemovePropA(wnd, kObjectProperty);
        }
        m_hWnd = nullptr;
        m_finalPending = true;
    } else {
        result = windowProc(msg, wParam, lParam);
    }
    // A window destroyed from inside one of its own handlers is finished only when the
    // outermost handler has returned, so onFinalMessage may delete the object.
    if (--m_depth == 0 && m_finalPending) {
        m_finalPending = false;
        onFinalMessage(wnd);
    }
    return result;
}

LRESULT WindowImpl::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (onMessage(msg, wParam, lParam, result))
        return result;
    if (msg == WM_COMMAND && onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
        return 0;
    if (msg == WM_NOTIFY && onNotify(reinterpret_cast<NMHDR*>(lParam), result))
        return result;
    return defaultProc(msg, wParam, lParam);
}

bool WindowImpl::onMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

bool WindowImpl::onCommand(WORD, WORD, HWND)
{
    return false;
}

bool WindowImpl::onNotify(NMHDR*, LRESULT&)
{
    return false;
}

void WindowImpl::onFinalMessage(HWND)
{
}

LRESULT WindowImpl::defaultProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_subclassed)
        return DefSubclassProc(m_hWnd, msg, wParam, lParam);
    return CallWindowProcA(m_baseProc != nullptr ? m_baseProc : &DefWindowProcA, m_hWnd, msg, wParam, lParam);
}

} // namespace ui
