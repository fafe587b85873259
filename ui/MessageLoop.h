// The thread's message loop: message filters see each message before it is translated
// and dispatched, idle handlers run when the queue has gone empty.
//
// A loop registers itself as its thread's loop while it lives, so windows created
// before run() (the main frame in its WM_CREATE) can find it and add their handlers.
#pragma once

#include <windows.h>

#include <vector>

namespace ui {

class MessageFilter {
public:
    // True: the message is taken and neither translated nor dispatched.
    virtual bool preTranslateMessage(MSG* msg) = 0;

protected:
    ~MessageFilter() = default;
};

class IdleHandler {
public:
    // True asks for more idle time before the next message.
    virtual bool onIdle() = 0;

protected:
    ~IdleHandler() = default;
};

class MessageLoop {
public:
    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // The loop of the calling thread, nullptr when it has none.
    static MessageLoop* current();

    void addMessageFilter(MessageFilter* filter);
    bool removeMessageFilter(MessageFilter* filter);
    void addIdleHandler(IdleHandler* handler);
    bool removeIdleHandler(IdleHandler* handler);

    // Until WM_QUIT; answers its exit code.
    int run();

    // The filters, latest added first; true when one took the message.
    bool preTranslateMessage(MSG* msg);
    // Every idle handler once; true when one asked for more.
    bool onIdle();

    // Messages after which the loop goes idle again (not mouse moves, paints or the
    // caret's timer, which come all the time).
    static bool isIdleMessage(const MSG& msg);

private:
    std::vector<MessageFilter*> m_filters;
    std::vector<IdleHandler*> m_idleHandlers;
    MessageLoop* m_previous = nullptr;
};

// For a long job on the thread that runs the loop: dispatches every message waiting
// now, without waiting for more. A WM_QUIT met on the way belongs to the loop
// outside: it is posted again and false answered.
bool dispatchPendingMessages();

} // namespace ui
