// Processor exceptions inside a guarded call come out as CSEHException with the
// crash report of the faulting module.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/app/SEHGuard.h"
#include "console/app/StringResources.h"
#include "tests/console/app_services/TestPaths.h"

namespace {

using WriteFn = void (*)(int*);
using ReadFn = int (*)(const int*);

// Prints at least eight upper-case hex digits, zero-padded, and longer values in full. For
// example, 0x1234 gives "00001234", the form the report uses for addresses and offsets.
std::string Hex8(ULONG_PTR value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
    return text;
}

// The language module and the module that faults are loaded once for the suite and shared by every
// test of this fixture.
class CrashReport : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The report's texts come from the program's string source.
        const std::string english = ModuleBesideTest("qv6eng.dll");
        // Without the string source, every text part of the report is empty, as the
        // ExceptionReport tests show.
        ASSERT_TRUE(LoadLanguageModule(english.c_str()));
        const std::string faultPath = ModuleBesideTest("app_services_fault.dll");
        // The module handle is also the module's base address, which the tests subtract to get the
        // offsets the report prints.
        s_faultModule = LoadLibraryA(faultPath.c_str());
        ASSERT_NE(nullptr, s_faultModule);
    }

    // Looks up an export of the fault module; the result is null when the name is missing.
    static FARPROC Export(const char* name) { return GetProcAddress(s_faultModule, name); }

    static HMODULE s_faultModule;
};

HMODULE CrashReport::s_faultModule = nullptr;

// Runs the call in a guard and hands back the exception it left with.
template <class Fn> CSEHException CrashOf(Fn fn)
{
    // Hands back the CSEHException the guard threw. When none comes, the test fails and an empty
    // exception is returned, so callers can still call what().
    try {
        GuardedCall(fn);
    } catch (const CSEHException& crash) {
        return crash;
    }
    ADD_FAILURE() << "the guarded call came back without a CSEHException";
    return CSEHException("", "");
}

TEST_F(CrashReport, WriteFaultInAnotherModuleNamesItAndTheOffset)
{
    // The cast goes through void* because FARPROC and the target function type are unrelated
    // function pointer types.
    auto write = reinterpret_cast<WriteFn>(reinterpret_cast<void*>(Export("FaultWrite")));
    ASSERT_NE(nullptr, write);
    // Address 0x10 is not mapped, so the write faults, and the report prints the address as
    // 0x00000010.
    int* const target = reinterpret_cast<int*>(0x10);
    const CSEHException crash = CrashOf([&] { write(target); });

    // The expected offset is the export's address minus the module base. So the test expects the
    // faulting write to be the export's first instruction.
    const ULONG_PTR offset = reinterpret_cast<ULONG_PTR>(write) - reinterpret_cast<ULONG_PTR>(s_faultModule);
    EXPECT_EQ("The instruction located in module APP_SERVICES_FAULT.DLL at address 0x" + Hex8(offset) +
                  " caused exception 0xC0000005 (Access Violation) writing to 0x00000010.",
              std::string(crash.what()));
    EXPECT_EQ("APP_SERVICES_FAULT.DLL", crash.ModuleName());
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), crash.Code());
}

TEST_F(CrashReport, ReadFaultNamesTheAddressRead)
{
    auto read = reinterpret_cast<ReadFn>(reinterpret_cast<void*>(Export("FaultRead")));
    ASSERT_NE(nullptr, read);
    const int* const source = reinterpret_cast<const int*>(0x1234);
    const CSEHException crash = CrashOf([&] { return read(source); });

    const ULONG_PTR offset = reinterpret_cast<ULONG_PTR>(read) - reinterpret_cast<ULONG_PTR>(s_faultModule);
    EXPECT_EQ("The instruction located in module APP_SERVICES_FAULT.DLL at address 0x" + Hex8(offset) +
                  " caused exception 0xC0000005 (Access Violation) reading from 0x00001234.",
              std::string(crash.what()));
}

TEST_F(CrashReport, FaultWithObjectsAliveInTheFaultingFrameIsCaught)
{
    // Only the start and end of the report are checked, because the faulting instruction lies
    // somewhere inside the function and its offset is not known.
    auto fault = reinterpret_cast<int (*)(int*)>(reinterpret_cast<void*>(Export("FaultWithLocals")));
    ASSERT_NE(nullptr, fault);
    const CSEHException crash = CrashOf([&] { return fault(nullptr); });
    const std::string prefix = "The instruction located in module APP_SERVICES_FAULT.DLL at address 0x";
    EXPECT_EQ(prefix, std::string(crash.what()).substr(0, prefix.size()));
    const std::string suffix = " caused exception 0xC0000005 (Access Violation) writing to 0x00000000.";
    const std::string report = crash.what();
    ASSERT_GE(report.size(), suffix.size());
    EXPECT_EQ(suffix, report.substr(report.size() - suffix.size()));
}

// noinline and the volatile store keep the write as a real store in this program's own code, so
// the faulting instruction belongs to the executable.
__attribute__((noinline)) void WriteThroughPointer(int* target)
{
    *static_cast<volatile int*>(target) = 7;
}

TEST_F(CrashReport, FaultInTheProgramNamesTheProgram)
{
    // Calling through a volatile pointer stops the compiler from inlining the call or folding the
    // null write.
    void (*volatile write)(int*) = &WriteThroughPointer;
    const CSEHException crash = CrashOf([&] { write(nullptr); });
    const std::string prefix = "The instruction located in module " + UpperBaseName(nullptr) + " at address 0x";
    const std::string report = crash.what();
    EXPECT_EQ(prefix, report.substr(0, prefix.size()));
    EXPECT_NE(std::string::npos, report.find(" caused exception 0xC0000005 (Access Violation) writing to 0x00000000."));
    EXPECT_EQ(UpperBaseName(nullptr), crash.ModuleName());
}

TEST_F(CrashReport, FaultOutsideEveryModuleGivesTheRawAddress)
{
    // Code in memory that belongs to no module: a write to address 0x20, then return.
    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    ASSERT_NE(nullptr, page);
    const unsigned char code[] = {0xC7, 0x04, 0x25, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xC3};
    std::memcpy(page, code, sizeof code);
    // The instruction cache is flushed after the bytes are written, so the processor runs the new
    // code.
    FlushInstructionCache(GetCurrentProcess(), page, sizeof code);
    auto run = reinterpret_cast<void (*)()>(page);
    const CSEHException crash = CrashOf([&] { run(); });
    // The page is freed after the call; from here on its address is used only as a number in the
    // expected text.
    VirtualFree(page, 0, MEM_RELEASE);

    // For a fault outside every module, the report says "at" instead of "at address" and gives the
    // absolute address instead of an offset.
    EXPECT_EQ("The instruction located in module <unknown> at 0x" + Hex8(reinterpret_cast<ULONG_PTR>(page)) +
                  " caused exception 0xC0000005 (Access Violation) writing to 0x00000020.",
              std::string(crash.what()));
    EXPECT_EQ("<unknown>", crash.ModuleName());
}

TEST_F(CrashReport, JumpIntoFreedMemoryIsAttributedToNoModule)
{
    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    ASSERT_NE(nullptr, page);
    // Freeing right away leaves a known address that is no longer mapped, so the call faults at
    // the jump target itself. Only the start of the report is checked.
    VirtualFree(page, 0, MEM_RELEASE);
    auto run = reinterpret_cast<void (*)()>(page);
    const CSEHException crash = CrashOf([&] { run(); });
    const std::string prefix = "The instruction located in module <unknown> at 0x" +
        Hex8(reinterpret_cast<ULONG_PTR>(page)) + " caused exception 0xC0000005 (Access Violation) ";
    EXPECT_EQ(prefix, std::string(crash.what()).substr(0, prefix.size()));
}

// noinline keeps the division for run time, so dividing by zero raises the processor exception
// instead of being folded at compile time.
__attribute__((noinline)) int Divide(int a, int b)
{
    return a / b;
}

TEST_F(CrashReport, DescriptionsOfOtherProcessorExceptions)
{
    int (*volatile divide)(int, int) = &Divide;
    const std::string divideReport = CrashOf([&] { return divide(1, 0); }).what();
    EXPECT_NE(std::string::npos, divideReport.find(" caused exception 0xC0000094 (Integer Divide By Zero)."))
        << divideReport;

    const std::string breakReport = CrashOf([] { DebugBreak(); }).what();
    EXPECT_NE(std::string::npos, breakReport.find(" caused exception 0x80000003 (Breakpoint).")) << breakReport;

    // ud2 always raises the illegal instruction exception.
    const std::string illegalReport = CrashOf([] { __asm__ volatile("ud2"); }).what();
    EXPECT_NE(std::string::npos, illegalReport.find(" caused exception 0xC000001D (Illegal Instruction)."))
        << illegalReport;
}

// Each call takes a 512-byte volatile frame. The depth limit is never reached, so the stack
// overflows first.
__attribute__((noinline)) int Recurse(volatile int* sink, int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    *sink = depth;
    // Far deeper than any thread's stack allows.
    if (depth > 100000000)
        return 0;
    // Adding frame[0] after the recursive call keeps it from being a tail call that could reuse
    // the frame.
    return Recurse(sink, depth + 1) + frame[0];
}

TEST_F(CrashReport, StackOverflowIsCaughtMoreThanOnce)
{
    int (*volatile recurse)(volatile int*, int) = &Recurse;
    // Three rounds show the guard still catches stack overflow after an earlier one in the same
    // thread.
    for (int round = 0; round < 3; ++round) {
        volatile int sink = 0;
        const std::string report = CrashOf([&] { return recurse(&sink, 0); }).what();
        EXPECT_NE(std::string::npos, report.find(" caused exception 0xC00000FD (Stack Overflow)."))
            << round << ": " << report;
    }
}

TEST_F(CrashReport, SoftwareExceptionWithAnErrorCodeIsUnknown)
{
    // A software exception with no parameters: the code is kept, and the description is "Unknown".
    const CSEHException crash = CrashOf([] { RaiseException(0xE0001234, 0, 0, nullptr); });
    const std::string report = crash.what();
    EXPECT_EQ(0u, report.find("The instruction located in module ")) << report;
    const std::string suffix = " caused exception 0xE0001234 (Unknown).";
    ASSERT_GE(report.size(), suffix.size());
    EXPECT_EQ(suffix, report.substr(report.size() - suffix.size()));
    EXPECT_EQ(0xE0001234u, crash.Code());
}

TEST_F(CrashReport, GuardCatchesAgainAndAgain)
{
    auto write = reinterpret_cast<WriteFn>(reinterpret_cast<void*>(Export("FaultWrite")));
    ASSERT_NE(nullptr, write);
    // Twenty-five faults in a row, with a normal guarded call between each, check that the guard
    // recovers every time.
    for (int round = 0; round < 25; ++round) {
        const std::string report = CrashOf([&] { write(nullptr); }).what();
        EXPECT_NE(std::string::npos, report.find("APP_SERVICES_FAULT.DLL")) << round;
        // A call that does not fault still goes through normally between faults.
        EXPECT_EQ(round * 2, GuardedCall([&] { return round * 2; }));
    }
}

TEST_F(CrashReport, NestedGuardsTakeTheFaultInTheInnermost)
{
    auto write = reinterpret_cast<WriteFn>(reinterpret_cast<void*>(Export("FaultWrite")));
    ASSERT_NE(nullptr, write);
    int innerCaught = 0;
    // The inner guard takes every fault in the loop, so the outer call finishes normally and
    // returns 42.
    const int outerResult = GuardedCall([&] {
        for (int round = 0; round < 3; ++round) {
            try {
                GuardedCall([&] { write(nullptr); });
            } catch (const CSEHException&) {
                ++innerCaught;
            }
        }
        return 42;
    });
    EXPECT_EQ(3, innerCaught);
    EXPECT_EQ(42, outerResult);

    // After the inner guard is gone, the outer one takes the next fault.
    bool outerCaught = false;
    try {
        GuardedCall([&] {
            // The inner guard ends normally first, so the fault that follows belongs to the outer
            // guard.
            GuardedCall([] { return 1; });
            write(nullptr);
        });
    } catch (const CSEHException&) {
        outerCaught = true;
    }
    EXPECT_TRUE(outerCaught);
}

TEST_F(CrashReport, CppExceptionsPassThroughTheGuardUnchanged)
{
    try {
        // A C++ throw must reach the caller as the same exception type and text, not as a crash
        // report.
        GuardedCall([] { throw std::runtime_error("snap-in failed"); });
        FAIL() << "no exception";
    } catch (const CSEHException&) {
        FAIL() << "a C++ exception became a crash report";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("snap-in failed", error.what());
    }
    // The guard is gone afterwards; the next guarded fault is still caught.
    auto write = reinterpret_cast<WriteFn>(reinterpret_cast<void*>(Export("FaultWrite")));
    EXPECT_NE(std::string::npos, std::string(CrashOf([&] { write(nullptr); }).what()).find("0xC0000005"));
}

TEST_F(CrashReport, CaughtAsStandardExceptionLikeAnyOther)
{
    auto write = reinterpret_cast<WriteFn>(reinterpret_cast<void*>(Export("FaultWrite")));
    try {
        GuardedCall([&] { write(nullptr); });
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        // Catching as std::exception works, so CSEHException derives from it.
        EXPECT_EQ(0u, std::string(error.what()).find("The instruction located in module APP_SERVICES_FAULT.DLL"));
    }
}

TEST_F(CrashReport, ThreadWithItsOwnGuardIsIndependent)
{
    auto write = reinterpret_cast<WriteFn>(reinterpret_cast<void*>(Export("FaultWrite")));
    std::string workerReport;
    // CrashOf runs on the worker and sets up its own guard there, independent of the main thread's
    // guards.
    std::thread worker([&] { workerReport = CrashOf([&] { write(nullptr); }).what(); });
    worker.join();
    EXPECT_NE(std::string::npos, workerReport.find("APP_SERVICES_FAULT.DLL"));
}

// Reads the thread's exception handler list head from gs:0, the first field of the thread's
// information block.
EXCEPTION_REGISTRATION_RECORD* HandlerChainHead()
{
    EXCEPTION_REGISTRATION_RECORD* head;
    __asm__ volatile("movq %%gs:0, %0" : "=r"(head));
    return head;
}

// Writes that head, linking or unlinking a registration by hand.
void SetHandlerChainHead(EXCEPTION_REGISTRATION_RECORD* head)
{
    __asm__ volatile("movq %0, %%gs:0" : : "r"(head) : "memory");
}

int g_passOnCalls = 0;

// Counts only search calls, since unwind calls carry EXCEPTION_UNWINDING or EXCEPTION_EXIT_UNWIND.
// It always passes the exception on to the next handler.
EXCEPTION_DISPOSITION NTAPI PassOn(EXCEPTION_RECORD* record, void*, CONTEXT*, void*)
{
    if (!(record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)))
        ++g_passOnCalls;
    return ExceptionContinueSearch;
}

TEST_F(CrashReport, HandlerRegisteredInsideTheCallIsAskedBeforeTheGuard)
{
    auto write = reinterpret_cast<WriteFn>(reinterpret_cast<void*>(Export("FaultWrite")));
    ASSERT_NE(nullptr, write);
    EXCEPTION_REGISTRATION_RECORD* const before = HandlerChainHead();
    g_passOnCalls = 0;
    const CSEHException crash = CrashOf([&] {
        // The registration lives on the lambda's stack and is put at the head of the chain, so it
        // is asked before the guard's handler.
        EXCEPTION_REGISTRATION_RECORD passOn = {};
        passOn.Next = HandlerChainHead();
        passOn.Handler = &PassOn;
        SetHandlerChainHead(&passOn);
        write(reinterpret_cast<int*>(0x30));
        // The write faults, so this unlinking line is never reached; the check below shows the
        // chain is restored anyway.
        SetHandlerChainHead(passOn.Next);
    });
    // The handler was asked exactly once during the search, and the guard still produced the
    // report.
    EXPECT_EQ(1, g_passOnCalls);
    EXPECT_NE(std::string::npos, std::string(crash.what()).find("APP_SERVICES_FAULT.DLL at address 0x"));
    EXPECT_NE(std::string::npos, std::string(crash.what()).find("writing to 0x00000030."));
    // The abandoned registration is gone from the chain.
    EXPECT_EQ(before, HandlerChainHead());
}

TEST_F(CrashReport, FaultHandledInsideTheCallStaysThere)
{
    // lstrlenA answers 0 for an unreadable text under its own handler.
    EXPECT_EQ(0, GuardedCall([] { return lstrlenA(reinterpret_cast<const char*>(0x10)); }));
    // The guarded call still returns plain results after the handled fault.
    EXPECT_EQ(5, GuardedCall([] { return lstrlenA("fault"); }));
}

TEST(GuardCodes, OnlyErrorsAndProcessorTrapsAreTranslated)
{
    // Each case pairs an exception code and flags with whether the guard turns it into a
    // CSEHException. A noncontinuable flag alone turns translation off even for an access
    // violation.
    struct Case {
        DWORD code;
        DWORD flags;
        bool translated;
    } const cases[] = {
        {EXCEPTION_ACCESS_VIOLATION, 0, true},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, 0, true},
        {EXCEPTION_STACK_OVERFLOW, 0, true},
        {EXCEPTION_BREAKPOINT, 0, true},
        {EXCEPTION_SINGLE_STEP, 0, true},
        {EXCEPTION_DATATYPE_MISALIGNMENT, 0, true},
        {0xE0001234, 0, true}, // a program's own error code
        {EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, false},
        {0x20474343, 0, false}, // a C++ throw of this compiler
        {0x21474343, 0, false},
        {0x22474343, 0, false},
        {0xE06D7363, 0, false}, // a C++ throw of another compiler
        {0x40010006, 0, false}, // debug output
        {0x4001000A, 0, false},
        {0x406D1388, 0, false}, // thread name
        {STATUS_GUARD_PAGE_VIOLATION, 0, false},
        {0x000006BA, 0, false}, // RPC status
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.translated, IsTranslatedException(c.code, c.flags)) << std::hex << c.code;
}

TEST(GuardCodes, DebugOutputInsideAGuardedCallIsNoCrash)
{
    // Debug output codes are not translated, so the call returns its own value instead of a crash
    // report.
    EXPECT_EQ(3, GuardedCall([] {
                  OutputDebugStringA("guarded trace line");
                  return 3;
              }));
}

int g_plainCalls = 0;

void PlainFunction()
{
    ++g_plainCalls;
}

TEST(GuardedCallForms, FunctionsAndLambdasWithAndWithoutResults)
{
    g_plainCalls = 0;
    // A function name and a function pointer both work; each call adds one.
    GuardedCall(PlainFunction);
    GuardedCall(&PlainFunction);
    EXPECT_EQ(2, g_plainCalls);
    // A result is passed back by value through the guard.
    const auto text = GuardedCall([] { return std::string("kept by value"); });
    EXPECT_EQ("kept by value", text);
    int counter = 0;
    auto increment = [&counter] { ++counter; };
    // The same lambda, passed as an lvalue, runs each time.
    GuardedCall(increment);
    GuardedCall(increment);
    EXPECT_EQ(2, counter);
}

// The report itself, built from a known exception record.
TEST(ExceptionReport, WithoutLanguageModuleOnlyNumbersRemain)
{
    // A default auto_string_resources has no language module, so every text part of the report is
    // empty.
    auto_string_resources noModule;
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    // The fault address is set inside Divide, so the executable is found as the faulting module.
    record.ExceptionAddress = reinterpret_cast<void*>(&Divide);
    record.NumberParameters = 2;
    // For an access violation, the first parameter gives the kind of access (0 is a read) and the
    // second gives the address, printed here as 00000ABC.
    record.ExceptionInformation[0] = 0;
    record.ExceptionInformation[1] = 0xABC;
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers = {&record, &context};
    char module[512];
    char message[1024];
    // A return of 1 means the report was built.
    ASSERT_EQ(1, FormatExceptionReport(&pointers, module, sizeof module, message, sizeof message, noModule));
    // The offset printed is the fault address minus the executable's base.
    const ULONG_PTR offset = reinterpret_cast<ULONG_PTR>(&Divide) -
        reinterpret_cast<ULONG_PTR>(GetModuleHandleA(nullptr));
    // Every text part is empty; the blanks, the numbers and the final "." remain.
    EXPECT_EQ(" " + UpperBaseName(nullptr) + " " + Hex8(offset) + "C0000005 00000ABC.", std::string(message));
    EXPECT_EQ(UpperBaseName(nullptr), std::string(module));
}

TEST(ExceptionReport, BuffersAreCutToTheirSize)
{
    auto_string_resources noModule;
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_BREAKPOINT;
    record.ExceptionAddress = reinterpret_cast<void*>(&Divide);
    // A null context and no parameters are accepted for a breakpoint.
    EXCEPTION_POINTERS pointers = {&record, nullptr};
    char module[6];
    char message[10];
    // The buffers hold 6 and 10 bytes, so the texts are cut to 5 and 9 characters plus a
    // terminator.
    ASSERT_EQ(1, FormatExceptionReport(&pointers, module, sizeof module, message, sizeof message, noModule));
    EXPECT_EQ(UpperBaseName(nullptr).substr(0, 5), std::string(module));
    EXPECT_EQ(9u, std::string(message).size());
}

TEST(ExceptionReport, ModuleListsAgreeOnTheFaultingModule)
{
    // The same address is looked up through two different module lists, which must agree on the
    // name and the offset.
    const auto address = reinterpret_cast<ULONG_PTR>(&Divide);
    const ULONG_PTR expectedOffset = address - reinterpret_cast<ULONG_PTR>(GetModuleHandleA(nullptr));
    std::string statusName;
    ULONG_PTR statusOffset = 0;
    ASSERT_EQ(ModuleSearch::Found, FindModuleByProcessStatus(address, statusName, statusOffset));
    EXPECT_EQ(UpperBaseName(nullptr), statusName);
    EXPECT_EQ(expectedOffset, statusOffset);

    auto_string_resources noModule;
    std::string helpName;
    ULONG_PTR helpOffset = 0;
    ASSERT_EQ(ModuleSearch::Found, FindModuleByToolHelp(address, helpName, helpOffset, noModule));
    // The Tool Help name comes back in its own case, so it is upper-cased before it is compared.
    CharUpperBuffA(helpName.data(), static_cast<DWORD>(helpName.size()));
    EXPECT_EQ(UpperBaseName(nullptr), helpName);
    EXPECT_EQ(expectedOffset, helpOffset);

    // The base address itself is not inside the module: the range is open below.
    const auto base = reinterpret_cast<ULONG_PTR>(GetModuleHandleA(nullptr));
    EXPECT_EQ(ModuleSearch::NotFound, FindModuleByProcessStatus(base, statusName, statusOffset));
    EXPECT_EQ(ModuleSearch::NotFound, FindModuleByToolHelp(base, helpName, helpOffset, noModule));
}

} // namespace
