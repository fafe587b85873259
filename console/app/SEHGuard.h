#pragma once
// A guarded call: a processor exception (access violation, division by zero, a
// software exception raised with an error code, ...) raised on this thread while the
// call runs leaves the call as a thrown CSEHException carrying the crash report.
//
//     try {
//         const int result = GuardedCall([&] { return theApp.Run(); });
//     } catch (const CSEHException& crash) {
//         ... crash.what() is the report ...
//     }
//
// The exception is thrown by the guard itself, at a safe point in its own frame,
// whatever the faulting code was compiled with. Handlers registered by the called
// code are asked first, as they would be before a C++ translator: a fault that one
// of them handles stays handled there. The frames between the guard and the fault
// are abandoned: their destructors do not run, as with a processor exception under
// the synchronous exception model. After a stack overflow the guard re-arms the
// stack's guard page. C++ exceptions thrown inside the call pass through the guard
// unchanged. Guards nest; the innermost one on the faulting thread takes the fault,
// and a thread that is in no guarded call is left to the system's own handling.
// Compiler runtime and debugger notifications, warnings and informational codes
// are never translated.

#include <optional>
#include <type_traits>
#include <utility>

#include "console/app/SEHException.h"

// Runs thunk(context) under a guard. Out of line and called through a pointer, so
// the compiler keeps the call's exception region whatever it knows of the callee.
void CallGuarded(void (*thunk)(void* context), void* context);

template <class Fn> auto GuardedCall(Fn&& fn) -> std::invoke_result_t<Fn&>
{
    using Result = std::invoke_result_t<Fn&>;
    static_assert(!std::is_reference_v<Result>, "a guarded call returns its result by value");
    using Callable = std::remove_reference_t<Fn>;
    if constexpr (std::is_void_v<Result>) {
        struct Call {
            Callable& fn;
        } call{fn};
        CallGuarded([](void* context) { static_cast<Call*>(context)->fn(); }, &call);
    } else {
        struct Call {
            Callable& fn;
            std::optional<Result> result;
        } call{fn, std::nullopt};
        CallGuarded(
            [](void* context) {
                auto& self = *static_cast<Call*>(context);
                self.result.emplace(self.fn());
            },
            &call);
        return std::move(*call.result);
    }
}

// True when the exception code stands for a processor exception or a software
// exception that the guard turns into CSEHException.
bool IsTranslatedException(DWORD code, DWORD flags);
