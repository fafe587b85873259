#include "console/app/SEHGuard.h"

#include <malloc.h>

#include <mutex>

// How a fault reaches the guard.
//
// The guard registers a frame-based handler in the thread's handler chain, so it is
// asked in its turn, after every handler of the code it called, the way a C++
// translator would be: a library that probes memory under its own handler (a string
// length of a bad pointer, say) keeps doing so inside a guarded call.
//
// A vectored handler takes the fault first when nothing was registered above the
// guard. It does not depend on the system walking the faulting code's frames, which
// fails for code without unwind information (a jump into freed memory).
//
// Either handler makes the faulting thread continue in ResumeAtGuard, which jumps
// back into the guard's own frame; the guard then throws CSEHException there.

namespace {

// One guarded call on one thread. It lives in the guard's own stack frame, which
// outlives everything the call does.
struct GuardFrame {
    // The guard's entry in the thread's handler chain.
    EXCEPTION_REGISTRATION_RECORD registration = {};
    GuardFrame* previous = nullptr;
    // Where the guard resumes after a fault (__builtin_setjmp's five words).
    void* resume[5] = {};
    EXCEPTION_RECORD record = {};
    CONTEXT context = {};
};

DWORD g_guardSlot = TLS_OUT_OF_INDEXES;
std::once_flag g_installOnce;

// Compiler runtimes raise these to carry their own exceptions; a debugger prints
// through the next two.
constexpr DWORD kGccThrow = 0x20474343;
constexpr DWORD kGccUnwind = 0x21474343;
constexpr DWORD kGccForcedUnwind = 0x22474343;
constexpr DWORD kMsvcThrow = 0xE06D7363;
constexpr DWORD kDebugPrint = 0x40010006;
constexpr DWORD kDebugPrintWide = 0x4001000A;

// The head of the thread's frame-based handler chain: the first word of the thread
// information block.
EXCEPTION_REGISTRATION_RECORD* HandlerChain()
{
    EXCEPTION_REGISTRATION_RECORD* chain;
#if defined(__x86_64__)
    __asm__ volatile("movq %%gs:0, %0" : "=r"(chain));
#else
    __asm__ volatile("movl %%fs:0, %0" : "=r"(chain));
#endif
    return chain;
}

void SetHandlerChain(EXCEPTION_REGISTRATION_RECORD* chain)
{
#if defined(__x86_64__)
    __asm__ volatile("movq %0, %%gs:0" : : "r"(chain) : "memory");
#else
    __asm__ volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
#endif
}

GuardFrame* CurrentFrame()
{
    const DWORD lastError = GetLastError();
    auto* frame = static_cast<GuardFrame*>(TlsGetValue(g_guardSlot));
    SetLastError(lastError);
    return frame;
}

// Entered in place of the faulting instruction, on the faulting thread, once the
// system has finished dispatching; leaves for the guard's resume point.
[[noreturn]] __attribute__((noinline)) void ResumeAtGuard()
{
    GuardFrame* frame = CurrentFrame();
    __builtin_longjmp(frame->resume, 1);
}

// Keeps the exception for the report and makes the thread continue at the guard.
void RedirectToGuard(GuardFrame* frame, const EXCEPTION_RECORD& record, CONTEXT& context)
{
    TlsSetValue(g_guardSlot, frame);
    frame->record = record;
    frame->record.ExceptionRecord = nullptr;
    frame->context = context;
    // A fresh call frame below the faulting one; the stack above is given up by the
    // jump.
#if defined(__x86_64__)
    context.Rsp = (context.Rsp & ~static_cast<DWORD64>(15)) - 8;
    context.Rip = reinterpret_cast<DWORD64>(&ResumeAtGuard);
#elif defined(__i386__)
    context.Esp = (context.Esp & ~static_cast<DWORD>(15)) - 4;
    context.Eip = reinterpret_cast<DWORD>(&ResumeAtGuard);
#else
#error "unsupported processor"
#endif
}

LONG CALLBACK GuardVectoredHandler(EXCEPTION_POINTERS* exception)
{
    GuardFrame* frame = CurrentFrame();
    if (!frame || !exception || !exception->ExceptionRecord || !exception->ContextRecord)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (!IsTranslatedException(record.ExceptionCode, record.ExceptionFlags))
        return EXCEPTION_CONTINUE_SEARCH;
    // Someone above the guard registered a handler: it gets its turn first, and the
    // guard's own registered handler comes after it.
    if (HandlerChain() != &frame->registration)
        return EXCEPTION_CONTINUE_SEARCH;
    RedirectToGuard(frame, record, *exception->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

EXCEPTION_DISPOSITION NTAPI GuardFrameHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT* context, void*)
{
    if (!record || !context || !establisher)
        return ExceptionContinueSearch;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    if (!IsTranslatedException(record->ExceptionCode, record->ExceptionFlags))
        return ExceptionContinueSearch;
    // The registration is the frame's first member.
    RedirectToGuard(static_cast<GuardFrame*>(establisher), *record, *context);
    return ExceptionContinueExecution;
}

void InstallGuardHandler()
{
    std::call_once(g_installOnce, [] {
        g_guardSlot = TlsAlloc();
        AddVectoredExceptionHandler(1, GuardVectoredHandler);
    });
}

// Returns true when the call came back normally, false when a fault left it.
__attribute__((noinline)) bool RunInFrame(GuardFrame* frame, void (*thunk)(void*), void* context)
{
    if (__builtin_setjmp(frame->resume)) {
        // The frames above were abandoned: none of their handlers may be called again.
        SetHandlerChain(frame->registration.Next);
        TlsSetValue(g_guardSlot, frame->previous);
        return false;
    }
    frame->registration.Next = HandlerChain();
    frame->registration.Handler = &GuardFrameHandler;
    SetHandlerChain(&frame->registration);
    TlsSetValue(g_guardSlot, frame);
    thunk(context);
    SetHandlerChain(frame->registration.Next);
    return true;
}

class FrameRegistration {
public:
    explicit FrameRegistration(GuardFrame& frame) : m_frame(frame), m_chain(HandlerChain())
    {
        frame.previous = CurrentFrame();
    }
    // Leaves the thread's guard and handler chains as they were, however the call
    // ended.
    ~FrameRegistration()
    {
        SetHandlerChain(m_chain);
        TlsSetValue(g_guardSlot, m_frame.previous);
    }
    FrameRegistration(const FrameRegistration&) = delete;
    FrameRegistration& operator=(const FrameRegistration&) = delete;

private:
    GuardFrame& m_frame;
    EXCEPTION_REGISTRATION_RECORD* m_chain;
};

} // namespace

bool IsTranslatedException(DWORD code, DWORD flags)
{
    if (flags & EXCEPTION_NONCONTINUABLE)
        return false;
    switch (code) {
    case kGccThrow:
    case kGccUnwind:
    case kGccForcedUnwind:
    case kMsvcThrow:
    case kDebugPrint:
    case kDebugPrintWide:
        return false;
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_SINGLE_STEP:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return true;
    default:
        // Error severity: the processor exceptions and what a program raises as an
        // error. Informational and warning codes (guard pages, thread names, RPC
        // status) belong to whoever raised them.
        return (code & 0xC0000000u) == 0xC0000000u;
    }
}

void CallGuarded(void (*thunk)(void* context), void* context)
{
    InstallGuardHandler();
    GuardFrame frame;
    FrameRegistration registration(frame);
    if (!RunInFrame(&frame, thunk, context)) {
        // The overflow used up the stack's guard page; without a new one the next
        // overflow would end the process before anybody could report it.
        if (frame.record.ExceptionCode == EXCEPTION_STACK_OVERFLOW)
            _resetstkoflw();
        EXCEPTION_POINTERS pointers = {&frame.record, &frame.context};
        TranslateSEHToException(frame.record.ExceptionCode, &pointers);
    }
}
