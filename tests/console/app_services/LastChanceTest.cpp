// The entry point's last-chance handling, each scenario in a process of its own: a
// crash ends through the system's handling of an unhandled exception, also when the
// handling itself fails, never in the runtime's terminate.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

#include "handles/WinHandles.h"

namespace {

// One minute per child. A child that hangs fails the wait expectation instead of blocking the
// whole suite.
constexpr DWORD kChildWaitMs = 60000;

struct Outcome {
    DWORD exitCode = 0;
    std::string lines;
};

// Starts LastChanceChild.exe from the build folder, passing the scenario and a notes file in a
// fresh temporary folder. It waits for the child to end and returns the child's exit code together
// with every line the child appended. If the child cannot start, the outcome stays at exit code 0
// with no lines, and the test fails on both.
Outcome RunChild(const std::string& scenario)
{
    vos_test::TempFolder folder{"lastchance"};
    const std::string notes = folder.file("notes.txt");
    std::string commandLine = "\"" + vos_test::BinFolder() + "\\LastChanceChild.exe\" " + scenario + " \"" + notes +
        "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    Outcome outcome;
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start the child: " << vos_test::LastErrorText();
        return outcome;
    }
    {
        // The handles close when this block ends, before the notes are read.
        const handles::KernelHandle thread(process.hThread);
        const handles::KernelHandle child(process.hProcess);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.get(), kChildWaitMs));
        GetExitCodeProcess(child.get(), &outcome.exitCode);
    }
    // If the notes file is missing, the text read is empty, and that fails the line comparison of
    // every scenario.
    std::ifstream file(notes);
    std::stringstream text;
    text << file.rdbuf();
    outcome.lines = text.str();
    return outcome;
}

struct Scenario {
    const char* name;
    DWORD exitCode;
    const char* lines;
};

class LastChanceTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(LastChanceTest, EndsAsTheScenarioSays)
{
    const Scenario& s = GetParam();
    const Outcome outcome = RunChild(s.name);
    EXPECT_EQ(s.exitCode, outcome.exitCode) << std::hex << outcome.exitCode;
    EXPECT_EQ(s.lines, outcome.lines);
}

// Each expected text lists the child's notes in order. Every scenario that faults ends with exit
// code 0xC0000005 and an "unhandled" note from the child's filter, even when the crash report or
// internal-error report faults in turn. A plain throw returns 0 after the internal-error note.
// Only the throw of 43 from inside the internal-error report leaves the process with E06D7363.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, LastChanceTest,
    ::testing::Values(Scenario{"return", 7, "returned 7\n"}, Scenario{"throw", 0, "internal error\nreturned 0\n"},
                      Scenario{"fault", 0xC0000005, "crash C0000005\nunhandled C0000005\n"},
                      Scenario{"fault-in-crash-report", 0xC0000005, "crash C0000005\nunhandled C0000005\n"},
                      Scenario{"fault-in-internal-error", 0xC0000005,
                               "internal error\ncrash C0000005\nunhandled C0000005\n"},
                      Scenario{"throw-in-internal-error", 0xE06D7363, "internal error\nunhandled E06D7363\n"}),
    [](const ::testing::TestParamInfo<Scenario>& info) {
        // Test names allow no hyphen, so "fault-in-crash-report" becomes fault_in_crash_report.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

} // namespace
