// A program that runs one scenario of the entry point's last-chance handling and
// writes what happened, one line each, to the file named by its second argument:
// "crash <report>", "internal error", and "unhandled <code>" when the process ends
// through the system's handling of an unhandled exception.
//
//     LastChanceChild.exe <scenario> <file>
//
// Scenarios: fault, fault-in-crash-report, throw, fault-in-internal-error,
// throw-in-internal-error, return.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/app/LastChance.h"

namespace {

std::string g_scenario;
std::string g_file;

void Note(const std::string& line)
{
    if (FILE* file = std::fopen(g_file.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

[[gnu::noinline]] void WriteThroughNull()
{
    // An address the compiler cannot see through, so the write really happens.
    volatile UINT_PTR address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
}

int Run()
{
    if (g_scenario == "return")
        return 7;
    if (g_scenario == "fault" || g_scenario == "fault-in-crash-report")
        WriteThroughNull();
    throw 42;
}

void ShowCrash(const char* report)
{
    Note(std::string("crash ") + (std::strstr(report, "C0000005") ? "C0000005" : report));
    if (g_scenario == "fault-in-crash-report")
        WriteThroughNull();
}

void ShowInternalError()
{
    Note("internal error");
    if (g_scenario == "fault-in-internal-error")
        WriteThroughNull();
    if (g_scenario == "throw-in-internal-error")
        throw 43;
}

LONG WINAPI LastFilter(EXCEPTION_POINTERS* exception)
{
    char line[64];
    std::snprintf(line, sizeof line, "unhandled %08lX",
                  exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0ul);
    Note(line);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    g_scenario = argv[1];
    g_file = argv[2];
    SetUnhandledExceptionFilter(LastFilter);
    const int result = RunWithLastChanceHandling(Run, LastChanceReports{ShowCrash, ShowInternalError});
    Note("returned " + std::to_string(result));
    return result;
}
