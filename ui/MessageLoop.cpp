/*
 * Keeps one current loop per thread as a chain: constructing a loop makes it current and remembers
 * the one before it, and destroying it puts the earlier one back. run() switches between idle work
 * and waiting. While idle is armed and the queue is empty, idle handlers run until none asks for
 * more. Then a message is taken, offered to the filters, and translated and dispatched if none
 * takes it; any message outside the frequent kinds arms idle again. Filters and handlers are
 * stored as raw pointers and are not owned, and each pass walks a copy, so they may be removed
 * while it runs.
 */
#include "ui/MessageLoop.h"

#include <algorithm>

namespace ui {
namespace {

// Each thread sees its own chain, so loops on different threads never see each other.
thread_local MessageLoop* t_loop = nullptr;

constexpr UINT kCaretBlinkTimer = 0x0118;

// Removes only the first match, so an item added twice needs two removals; false when the item is
// absent.
template <typename T> bool removeFrom(std::vector<T*>& list, T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

} // namespace

MessageLoop::MessageLoop() : m_previous(t_loop)
{
    t_loop = this;
}

MessageLoop::~MessageLoop()
{
    // Only the current loop restores its predecessor; a loop destroyed while a newer one is
    // current leaves the thread's pointer unchanged.
    if (t_loop == this)
        t_loop = m_previous;
}

MessageLoop* MessageLoop::current()
{
    return t_loop;
}

void MessageLoop::addMessageFilter(MessageFilter* filter)
{
    m_filters.push_back(filter);
}

bool MessageLoop::removeMessageFilter(MessageFilter* filter)
{
    return removeFrom(m_filters, filter);
}

void MessageLoop::addIdleHandler(IdleHandler* handler)
{
    m_idleHandlers.push_back(handler);
}

bool MessageLoop::removeIdleHandler(IdleHandler* handler)
{
    return removeFrom(m_idleHandlers, handler);
}

bool MessageLoop::preTranslateMessage(MSG* msg)
{
    // A filter may remove itself or others while it runs (a window destroyed by the
    // message it filters), so walk a copy and skip the ones gone meanwhile.
    std::vector<MessageFilter*> filters(m_filters.rbegin(), m_filters.rend());
    // The copy is reversed so the latest filter runs first; a filter added during this pass waits
    // for the next message.
    for (MessageFilter* filter : filters) {
        if (std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end())
            continue;
        if (filter->preTranslateMessage(msg))
            return true;
    }
    return false;
}

bool MessageLoop::onIdle()
{
    bool more = false;
    std::vector<IdleHandler*> handlers(m_idleHandlers);
    for (IdleHandler* handler : handlers) {
        if (std::find(m_idleHandlers.begin(), m_idleHandlers.end(), handler) == m_idleHandlers.end())
            continue;
        // Every handler runs even after one asks for more; their answers are OR-ed together.
        if (handler->onIdle())
            more = true;
    }
    return more;
}

bool MessageLoop::isIdleMessage(const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case kCaretBlinkTimer:
        return false;
    default:
        return true;
    }
}

int MessageLoop::run()
{
    bool idle = true;
    MSG msg{};
    for (;;) {
        // PM_NOREMOVE only looks at the queue. Example: a handler answering true, true, then false
        // gets three passes while the queue stays empty; after that, idle is off until an idle
        // message arrives.
        while (idle && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!onIdle())
                idle = false;
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // -1 is an error from GetMessageA; the loop skips it and waits again.
        if (got == -1)
            continue;
        // 0 means WM_QUIT, whose wParam becomes run()'s result below.
        if (got == 0)
            break;
        if (!preTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Checked after dispatch, so frequent messages such as mouse moves and paints never
        // restart idle work.
        if (isIdleMessage(msg))
            idle = true;
    }
    return static_cast<int>(msg.wParam);
}

bool dispatchPendingMessages()
{
    MSG msg;
    // Takes messages off with PM_REMOVE and never blocks. WM_QUIT is posted again so the outer
    // loop's GetMessageA still ends the loop.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

} // namespace ui
