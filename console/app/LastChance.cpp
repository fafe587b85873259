#include "console/app/LastChance.h"

#include <windows.h>

#include <string>

#include "console/app/SEHGuard.h"

namespace {

// The code under which the system knows a C++ exception that nobody caught.
constexpr DWORD kUncaughtCppException = 0xE06D7363;

// Ends the process the way the system ends it after an unhandled exception: the
// process's unhandled-exception filter (and with it the system's error reporting or
// a debugger) sees the exception, and the exit code is its code. A C++ exception
// thrown out of the entry point would instead end in the runtime's terminate.
[[noreturn]] void EndAsUnhandled(DWORD code)
{
    EXCEPTION_RECORD record{};
    record.ExceptionCode = code;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    CONTEXT context{};
    RtlCaptureContext(&context);
    record.ExceptionAddress = reinterpret_cast<void*>(
#if defined(__x86_64__)
        context.Rip
#else
        context.Eip
#endif
    );
    EXCEPTION_POINTERS pointers{&record, &context};
    UnhandledExceptionFilter(&pointers);
    TerminateProcess(GetCurrentProcess(), code);
    for (;;)
        ExitProcess(code);
}

// Shows the crash report, then ends as unhandled; a failure while showing it does
// not keep the process from ending.
[[noreturn]] void ReportAndEnd(const LastChanceReports& reports, const char* report, DWORD code)
{
    try {
        GuardedCall([&] { reports.showCrash(report); });
    } catch (...) {
    }
    EndAsUnhandled(code);
}

// What the handling keeps of a crash once its exception is gone.
struct Crash {
    bool happened = false;
    DWORD code = 0;
    std::string report;

    void Take(const CSEHException& crash) noexcept
    {
        happened = true;
        code = crash.Code();
        try {
            report = crash.what();
        } catch (...) {
            report.clear();
        }
    }
};

} // namespace

int RunWithLastChanceHandling(int (*run)(), const LastChanceReports& reports)
{
    // The clauses only take what they need; the showing happens outside them.
    Crash crash;
    try {
        return GuardedCall(run);
    } catch (const CSEHException& exception) {
        crash.Take(exception);
    } catch (...) {
    }
    if (crash.happened)
        ReportAndEnd(reports, crash.report.c_str(), crash.code);

    // Any other exception: the internal-error text. Should showing it fail in turn,
    // the failure goes where it would anywhere else in the program.
    try {
        GuardedCall([&] { reports.showInternalError(); });
        return 0;
    } catch (const CSEHException& exception) {
        crash.Take(exception);
    } catch (...) {
        EndAsUnhandled(kUncaughtCppException);
    }
    ReportAndEnd(reports, crash.report.c_str(), crash.code);
}
