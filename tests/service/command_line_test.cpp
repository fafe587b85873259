// The command-line choices of KRCRepl and the companion program's command line.
#include "service/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using krcrepl::Action;
using krcrepl::BuildCompanionCommandLine;
using krcrepl::ChooseAction;

namespace {

// One command line paired with the action ChooseAction must pick for it. ChooseAction matches only
// upper-case options, so "-quit" falls through to RunService.
struct ActionCase {
    const char* upperCommandLine;
    Action expected;
};

void PrintTo(const ActionCase& c, std::ostream* out)
{
    *out << '"' << c.upperCommandLine << "\" -> " << static_cast<int>(c.expected);
}

class ChooseActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ChooseActionTest, FindsTheOptionAnywhereInOrderOfPrecedence)
{
    EXPECT_EQ(ChooseAction(GetParam().upperCommandLine), GetParam().expected) << GetParam().upperCommandLine;
}

// Options are found as substrings anywhere, as in "X-QUITY" and "PRE-INSTALLED". QUIT accepts '-'
// or '/', while INSTALL and REMOVE accept only '-'. Quit outranks both others and Install outranks
// Remove, whatever their order, and a line without a dashed option runs the service.
INSTANTIATE_TEST_SUITE_P(
    Options, ChooseActionTest,
    ::testing::Values(ActionCase{"", Action::RunService}, ActionCase{"-QUIT", Action::Quit},
                      ActionCase{"/QUIT", Action::Quit}, ActionCase{"X-QUITY", Action::Quit},
                      ActionCase{"-INSTALL", Action::Install}, ActionCase{"/INSTALL", Action::RunService},
                      ActionCase{"-REMOVE", Action::Remove}, ActionCase{"/REMOVE", Action::RunService},
                      ActionCase{"-INSTALL -REMOVE", Action::Install}, ActionCase{"-REMOVE -INSTALL", Action::Install},
                      ActionCase{"-QUIT -INSTALL", Action::Quit}, ActionCase{"-REMOVE /QUIT", Action::Quit},
                      ActionCase{"PRE-INSTALLED", Action::Install}, ActionCase{"-quit", Action::RunService},
                      ActionCase{"INSTALL REMOVE QUIT", Action::RunService}));

// A null command line is treated like an empty one.
TEST(ChooseActionTest, NullCommandLineRunsTheService)
{
    EXPECT_EQ(ChooseAction(nullptr), Action::RunService);
}

struct CompanionCase {
    const char* programPath;
    bool found;
    const char* commandLine;
};

void PrintTo(const CompanionCase& c, std::ostream* out)
{
    *out << '"' << c.programPath << '"';
}

class CompanionCommandLineTest : public ::testing::TestWithParam<CompanionCase> {};

TEST_P(CompanionCommandLineTest, QuotesTheCompanionBesideTheProgram)
{
    // commandLine starts as "untouched", so a call that finds no name can be seen to leave it
    // alone.
    std::string commandLine = "untouched";
    EXPECT_EQ(BuildCompanionCommandLine(GetParam().programPath, commandLine), GetParam().found);
    EXPECT_EQ(commandLine, GetParam().commandLine);
}

// The result is the path cut where KRCREPL.EXE first appears, followed by TRWN\KRCPROX2.EXE, all
// in double quotes so a blank in a folder name does not split it. KRCREPL2.EXE does not contain
// the name and an empty path has none, so both return false.
INSTANTIATE_TEST_SUITE_P(Paths, CompanionCommandLineTest,
                         ::testing::Values(CompanionCase{"C:\\PROGRAM FILES\\KESTRANE\\KRCREPL.EXE", true,
                                                         "\"C:\\PROGRAM FILES\\KESTRANE\\TRWN\\KRCPROX2.EXE\""},
                                           CompanionCase{"C:\\KRCREPL.EXE", true, "\"C:\\TRWN\\KRCPROX2.EXE\""},
                                           // Cut at the first place the name appears, as the program always has.
                                           CompanionCase{"C:\\KRCREPL.EXE.D\\KRCREPL.EXE", true,
                                                         "\"C:\\TRWN\\KRCPROX2.EXE\""},
                                           CompanionCase{"C:\\TOOLS\\REPLICATOR.EXE", false, "untouched"},
                                           CompanionCase{"C:\\TOOLS\\KRCREPL2.EXE", false, "untouched"},
                                           CompanionCase{"", false, "untouched"}));

TEST(CompanionCommandLineTest, APathThatWouldNotFitStartsNothing)
{
    // 242 characters before the name leave 259 exactly with the companion's 17.
    const std::string fits = "C:\\" + std::string(239, 'A') + "KRCREPL.EXE";
    std::string commandLine;
    ASSERT_TRUE(BuildCompanionCommandLine(fits.c_str(), commandLine));
    // The 261 characters are the 259-character companion path plus its two quotes.
    EXPECT_EQ(commandLine.size(), 259u + 2u);

    const std::string tooLong = "C:\\" + std::string(240, 'A') + "KRCREPL.EXE";
    commandLine = "untouched";
    // One more 'A' makes the companion path 260 characters, so the call fails and leaves
    // commandLine as it was.
    EXPECT_FALSE(BuildCompanionCommandLine(tooLong.c_str(), commandLine));
    EXPECT_EQ(commandLine, "untouched");
}

} // namespace
