#include "console/app/SEHGuard.h"

#include <mutex>

namespace {

// One guarded call on one thread. It lives in the guard's own stack frame, which
// outlives everything the call does.
struct GuardFrame {
    GuardFrame* previous = nullptr;
    // Where the guard resumes after a fault (__builtin_setjmp's five words).
    void* resume[5] = {};
    // The frame-based handler chain at the guard; restored when the frames above are
    // abandoned, so that no handler of theirs is ever called again.
    void* handlerChain = nullptr;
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
void* HandlerChain()
{
    void* chain;
#if defined(__x86_64__)
    __asm__ volatile("movq %%gs:0, %0" : "=r"(chain));
#else
    __asm__ volatile("movl %%fs:0, %0" : "=r"(chain));
#endif
    return chain;
}

void SetHandlerChain(void* chain)
{
#if defined(__x86_64__)
    __asm__ volatile("movq %0, %%gs:0" : : "r"(chain) : "memory");
#else
    __asm__ volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
#endif
}

GuardFrame* CurrentFrame()
{
    return static_cast<GuardFrame*>(TlsGetValue(g_guardSlot));
}

// Entered in place of the faulting instruction, on the faulting thread, once the
// system has finished dispatching; leaves for the guard's resume point.
[[noreturn]] __attribute__((noinline)) void ResumeAtGuard()
{
    GuardFrame* frame = CurrentFrame();
    __builtin_longjmp(frame->resume, 1);
}

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* exception)
{
    const DWORD lastError = GetLastError();
    GuardFrame* frame = CurrentFrame();
    SetLastError(lastError);
    if (!frame || !exception || !exception->ExceptionRecord || !exception->ContextRecord)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (!IsTranslatedException(record.ExceptionCode, record.ExceptionFlags))
        return EXCEPTION_CONTINUE_SEARCH;

    frame->record = record;
    frame->record.ExceptionRecord = nullptr;
    frame->context = *exception->ContextRecord;

    // Continue on a fresh call frame below the faulting one; the stack above is
    // given up by the jump.
    CONTEXT& context = *exception->ContextRecord;
#if defined(__x86_64__)
    context.Rsp = (context.Rsp & ~static_cast<DWORD64>(15)) - 8;
    context.Rip = reinterpret_cast<DWORD64>(&ResumeAtGuard);
#elif defined(__i386__)
    context.Esp = (context.Esp & ~static_cast<DWORD>(15)) - 4;
    context.Eip = reinterpret_cast<DWORD>(&ResumeAtGuard);
#else
#error "unsupported processor"
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallGuardHandler()
{
    std::call_once(g_installOnce, [] {
        g_guardSlot = TlsAlloc();
        // First in line: the thread's own frames would otherwise see the fault first
        // and end the process.
        AddVectoredExceptionHandler(1, GuardHandler);
    });
}

// Returns true when the call came back normally, false when a fault left it.
__attribute__((noinline)) bool RunInFrame(GuardFrame* frame, void (*thunk)(void*), void* context)
{
    if (__builtin_setjmp(frame->resume)) {
        SetHandlerChain(frame->handlerChain);
        TlsSetValue(g_guardSlot, frame->previous);
        return false;
    }
    TlsSetValue(g_guardSlot, frame);
    thunk(context);
    return true;
}

class FrameRegistration {
public:
    explicit FrameRegistration(GuardFrame& frame) : m_frame(frame)
    {
        frame.previous = CurrentFrame();
        frame.handlerChain = HandlerChain();
    }
    // Leaves the thread's guard chain as it was, however the call ended.
    ~FrameRegistration() { TlsSetValue(g_guardSlot, m_frame.previous); }
    FrameRegistration(const FrameRegistration&) = delete;
    FrameRegistration& operator=(const FrameRegistration&) = delete;

private:
    GuardFrame& m_frame;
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
        EXCEPTION_POINTERS pointers = {&frame.record, &frame.context};
        TranslateSEHToException(frame.record.ExceptionCode, &pointers);
    }
}
