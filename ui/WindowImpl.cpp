#include "ui/WindowImpl.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace ui {
namespace {

// Every class we register ends its extra bytes with the slot of the window's object
// (WindowClass.cpp). Reading it costs no trip to the window server under Wine, where a
// window property does: a list of thousands of rows sends its parent a notification
// per row, and each message used to look its object up that way.
int objectSlot(HWND wnd)
{
    return static_cast<int>(GetClassLongPtrA(wnd, GCL_CBWNDEXTRA)) - static_cast<int>(sizeof(LONG_PTR));
}

// The hooks on a window someone else made, latest first, and the procedure it had
// before the first. Kept per thread: a window's messages come on its own thread only.
// The common controls' own subclassing would do the same, but under Wine it looks its
// data up as a window property, three trips to the window server per message.
struct HookChain {
    WNDPROC previous = nullptr;
    bool unicode = false;
    std::vector<WindowImpl*> hooks;
};
thread_local std::unordered_map<HWND, HookChain> t_hookChains;

HookChain* hookChainOf(HWND wnd)
{
    auto found = t_hookChains.find(wnd);
    return found == t_hookChains.end() ? nullptr : &found->second;
}

LRESULT callPrevious(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HookChain* chain = hookChainOf(wnd);
    if (chain == nullptr)
        return DefWindowProcA(wnd, msg, wParam, lParam);
    const WNDPROC previous = chain->previous;
    return chain->unicode ? CallWindowProcW(previous, wnd, msg, wParam, lParam)
                          : CallWindowProcA(previous, wnd, msg, wParam, lParam);
}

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
    if (m_hWnd != nullptr || wnd == nullptr || GetWindowThreadProcessId(wnd, nullptr) != GetCurrentThreadId())
        return false;
    HookChain* chain = hookChainOf(wnd);
    if (chain == nullptr) {
        // The window keeps its character set: a Unicode window's hooks see its
        // messages as Unicode, as they would under the common controls' subclassing.
        HookChain added;
        added.unicode = IsWindowUnicode(wnd) != FALSE;
        added.previous = reinterpret_cast<WNDPROC>(
            added.unicode ? SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowImpl::hookProcW))
                          : SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowImpl::hookProcA)));
        if (added.previous == nullptr)
            return false;
        chain = &t_hookChains.emplace(wnd, std::move(added)).first->second;
    }
    chain->hooks.insert(chain->hooks.begin(), this);
    m_hWnd = wnd;
    m_subclassed = true;
    return true;
}

bool WindowImpl::unsubclass()
{
    if (!m_subclassed)
        return false;
    const bool removed = unhook(m_hWnd);
    m_subclassed = false;
    m_hWnd = nullptr;
    return removed;
}

bool WindowImpl::unhook(HWND wnd)
{
    HookChain* chain = hookChainOf(wnd);
    if (chain == nullptr)
        return false;
    auto found = std::find(chain->hooks.begin(), chain->hooks.end(), this);
    if (found == chain->hooks.end())
        return false;
    chain->hooks.erase(found);
    if (chain->hooks.empty())
        releaseChain(wnd);
    return true;
}

// The window gets its own procedure back once nobody hooks it, unless someone hooked
// it after us: then the empty chain stays and passes everything on until the window
// is gone.
void WindowImpl::releaseChain(HWND wnd)
{
    HookChain* chain = hookChainOf(wnd);
    if (chain == nullptr || !chain->hooks.empty())
        return;
    const LONG_PTR ours = reinterpret_cast<LONG_PTR>(chain->unicode ? &WindowImpl::hookProcW : &WindowImpl::hookProcA);
    const LONG_PTR current = chain->unicode ? GetWindowLongPtrW(wnd, GWLP_WNDPROC)
                                            : GetWindowLongPtrA(wnd, GWLP_WNDPROC);
    if (current != ours && IsWindow(wnd))
        return;
    if (current == ours) {
        if (chain->unicode)
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->previous));
        else
            SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->previous));
    }
    t_hookChains.erase(wnd);
}

WindowImpl* WindowImpl::fromHandle(HWND wnd)
{
    // Only a window of our classes has the slot; another's last bytes are its own.
    if (wnd == nullptr || GetClassLongPtrA(wnd, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&WindowImpl::classProc))
        return nullptr;
    return objectOf(wnd);
}

WindowImpl* WindowImpl::objectOf(HWND wnd)
{
    const int slot = objectSlot(wnd);
    return slot >= 0 ? reinterpret_cast<WindowImpl*>(GetWindowLongPtrA(wnd, slot)) : nullptr;
}

void WindowImpl::bind(HWND wnd)
{
    m_hWnd = wnd;
    m_baseProc = t_creatingBaseProc != nullptr ? t_creatingBaseProc : &DefWindowProcA;
    SetWindowLongPtrA(wnd, objectSlot(wnd), reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK WindowImpl::classProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowImpl* self = objectOf(wnd);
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

LRESULT CALLBACK WindowImpl::hookProcA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return hookProc(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK WindowImpl::hookProcW(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return hookProc(wnd, msg, wParam, lParam);
}

LRESULT WindowImpl::hookProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HookChain* chain = hookChainOf(wnd);
    const LRESULT result = chain != nullptr && !chain->hooks.empty()
        ? chain->hooks.front()->dispatch(msg, wParam, lParam)
        : callPrevious(wnd, msg, wParam, lParam);
    // Each hook has let go by now; a chain left behind would meet the next window
    // that gets this handle.
    if (msg == WM_NCDESTROY)
        t_hookChains.erase(wnd);
    return result;
}

LRESULT WindowImpl::dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND wnd = m_hWnd;
    ++m_depth;
    LRESULT result = 0;
    if (msg == WM_NCDESTROY) {
        if (m_subclassed) {
            // The hooks after this one and the window's own procedure see it first.
            result = defaultProc(msg, wParam, lParam);
            unhook(wnd);
            m_subclassed = false;
        } else {
            result = defaultProc(msg, wParam, lParam);
            SetWindowLongPtrA(wnd, objectSlot(wnd), 0);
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
    if (m_subclassed) {
        const HookChain* chain = hookChainOf(m_hWnd);
        if (chain != nullptr) {
            auto self = std::find(chain->hooks.begin(), chain->hooks.end(), this);
            if (self != chain->hooks.end() && self + 1 != chain->hooks.end())
                return (*(self + 1))->dispatch(msg, wParam, lParam);
        }
        return callPrevious(m_hWnd, msg, wParam, lParam);
    }
    return CallWindowProcA(m_baseProc != nullptr ? m_baseProc : &DefWindowProcA, m_hWnd, msg, wParam, lParam);
}

} // namespace ui
