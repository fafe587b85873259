// The maintenance switches: which switch runs, the calls each makes on a fresh
// file-objects object, and the answer that becomes the exit code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/app/AclGrants.h"
#include "console/app/CommandLine.h"
#include "console/app/VOSApp.h"
#include "tests/support/FakeServers.h"

namespace {

using app_test::FakeFileObjects;
using app_test::FakePrivilegeObject;

// Expected first calls for -LOCAL and for -ENABLE_SECURITY.
constexpr char kLocalInit[] = "Initialize(FOLDER:C:\\Program Files\\Kestrane\\Velmora Tervane 6.0\\settings\\)";
constexpr char kRuntimeInit[] = "Initialize(WINSERVER:127.0.0.1:34348)";

// Which call of the fake is made to fail for a case. None leaves every call succeeding.
enum class Fault { None, Create, Initialize, Test, StoreType, StoreLocation, Invoke };

// commandLine is parsed, fault is injected, answer is the expected return value, calls is the
// exact ordered list of calls on the fake, and noSeh is the NoSEH flag expected afterwards.
struct SwitchCase {
    const char* commandLine;
    Fault fault;
    int answer;
    std::vector<std::string> calls;
    bool noSeh;
};

// Cases to note: only the first switch acts ("-INITDEFGROUP -ENABLE_SECURITY" makes no calls,
// "-LOCAL -SERVER:srv" runs -LOCAL). A failed Initialize still answers done for -ENABLE_SECURITY
// but failed for -LOCAL. A failed Invoke skips FreeReply. Server names are upper-cased. "-SERVER:"
// with no name fails before any call. A quoted "-LOCAL X" is one word, so it is no switch and
// gives a normal run.
const SwitchCase kCases[] = {
    {"", Fault::None, kCommandLineNormalRun, {}, false},
    {"-NOSEH", Fault::None, kCommandLineNormalRun, {}, true},
    {"-INITDEFGROUP", Fault::None, kCommandLineSwitchDone, {}, false},
    {"-noseh -initdefgroup", Fault::None, kCommandLineSwitchDone, {}, true},
    {"-INITDEFGROUPS", Fault::None, kCommandLineNormalRun, {}, false},
    {"-ENABLE_SECURITY",
     Fault::None,
     kCommandLineSwitchDone,
     {kRuntimeInit, "SetSecurityEnabled(1)", "Invoke(36)", "FreeReply"},
     false},
    {"-enable_security",
     Fault::Invoke,
     kCommandLineSwitchDone,
     {kRuntimeInit, "SetSecurityEnabled(1)", "Invoke(36)"},
     false},
    {"-ENABLE_SECURITY", Fault::Initialize, kCommandLineSwitchDone, {kRuntimeInit}, false},
    {"-INITDEFGROUP -ENABLE_SECURITY", Fault::None, kCommandLineSwitchDone, {}, false},
    {"-SERVER:srv1",
     Fault::None,
     kCommandLineSwitchDone,
     {"Initialize(WINSERVER:SRV1)", "TestConnection(0)", "SetStorageType(2)", "SetLocation(SRV1)"},
     false},
    {"-SERVER:   host.example  -NOSEH",
     Fault::None,
     kCommandLineSwitchDone,
     {"Initialize(WINSERVER:HOST.EXAMPLE)", "TestConnection(0)", "SetStorageType(2)", "SetLocation(HOST.EXAMPLE)"},
     true},
    {"-SERVER:SRV-LOCAL1",
     Fault::None,
     kCommandLineSwitchDone,
     {"Initialize(WINSERVER:SRV-LOCAL1)", "TestConnection(0)", "SetStorageType(2)", "SetLocation(SRV-LOCAL1)"},
     false},
    {"-LOCAL -SERVER:srv",
     Fault::None,
     kCommandLineSwitchDone,
     {kLocalInit, "TestConnection(0)", "SetStorageType(1)", "SetLocation()"},
     false},
    {"-local",
     Fault::None,
     kCommandLineSwitchDone,
     {kLocalInit, "TestConnection(0)", "SetStorageType(1)", "SetLocation()"},
     false},
    {"-LOCALX", Fault::None, kCommandLineNormalRun, {}, false},
    {"-SERVER:srv", Fault::Test, kCommandLineSwitchFailed, {"Initialize(WINSERVER:SRV)", "TestConnection(0)"}, false},
    {"-LOCAL", Fault::Initialize, kCommandLineSwitchFailed, {kLocalInit}, false},
    {"-LOCAL", Fault::Create, kCommandLineSwitchFailed, {}, false},
    {"-LOCAL",
     Fault::StoreType,
     kCommandLineSwitchFailed,
     {kLocalInit, "TestConnection(0)", "SetStorageType(1)"},
     false},
    {"-SERVER:srv",
     Fault::StoreLocation,
     kCommandLineSwitchFailed,
     {"Initialize(WINSERVER:SRV)", "TestConnection(0)", "SetStorageType(2)", "SetLocation(SRV)"},
     false},
    {"-SERVER:", Fault::None, kCommandLineSwitchFailed, {}, false},
    // Installers write switches in quotes.
    {"\"-LOCAL\"",
     Fault::None,
     kCommandLineSwitchDone,
     {kLocalInit, "TestConnection(0)", "SetStorageType(1)", "SetLocation()"},
     false},
    {"\"-SERVER:central\"",
     Fault::None,
     kCommandLineSwitchDone,
     {"Initialize(WINSERVER:CENTRAL)", "TestConnection(0)", "SetStorageType(2)", "SetLocation(CENTRAL)"},
     false},
    {"-SERVER: \"central\"",
     Fault::None,
     kCommandLineSwitchDone,
     {"Initialize(WINSERVER:CENTRAL)", "TestConnection(0)", "SetStorageType(2)", "SetLocation(CENTRAL)"},
     false},
    {"\"-noseh\" \"-INITDEFGROUP\"", Fault::None, kCommandLineSwitchDone, {}, true},
    {"\"-LOCAL X\"", Fault::None, kCommandLineNormalRun, {}, false},
};

class CommandLineTest : public ::testing::Test {
protected:
    // Seams are installed afresh inside each test, so TearDown only has to remove them.
    void TearDown() override { app_test::RemoveSeams(); }
    app_test::RegistryRedirect registry;
};

TEST_F(CommandLineTest, EachCommandLineMakesItsCallsAndGivesItsAnswer)
{
    for (const SwitchCase& c : kCases) {
        SCOPED_TRACE(std::string("command line: \"") + c.commandLine + "\"");
        FakeFileObjects files;
        // Only the fault chosen for the case is set. Every other result keeps the fake's default.
        switch (c.fault) {
        case Fault::Initialize:
            files.initializeResult = E_FAIL;
            break;
        case Fault::Test:
            files.normalTests = {E_FAIL};
            break;
        case Fault::StoreType:
            files.setStorageTypeResult = E_ACCESSDENIED;
            break;
        case Fault::StoreLocation:
            files.setLocationResult = E_ACCESSDENIED;
            break;
        case Fault::Invoke:
            files.invokeResult = HRESULT_FROM_WIN32(WSAECONNREFUSED);
            break;
        default:
            break;
        }
        // Fault::Create passes no object, so the switch has nothing to call and its expected call
        // list is empty.
        app_test::InstallSeams(c.fault == Fault::Create ? nullptr : &files, nullptr, REGDB_E_CLASSNOTREG);
        CVOSApp app;
        EXPECT_EQ(c.answer, app.ParseCommandLine(c.commandLine));
        EXPECT_EQ(c.calls, files.calls);
        EXPECT_EQ(c.noSeh, app.NoSEH());
        // Every fresh object is released by the code that made it.
        EXPECT_EQ(1u, files.refs);
        // No message box may be shown for any case.
        EXPECT_TRUE(app_test::User().told.empty());
    }
}

TEST_F(CommandLineTest, SecurityChangeSendsTheSettingsChangedRequest)
{
    FakeFileObjects files;
    app_test::InstallSeams(&files, nullptr);
    CVOSApp app;
    ASSERT_EQ(kCommandLineSwitchDone, app.ParseCommandLine("-ENABLE_SECURITY"));
    // The request must be 36 bytes long. Its first two DWORDs are copied out with memcpy, which
    // reads them without caring about alignment.
    ASSERT_EQ(36u, files.lastRequest.size());
    DWORD command = 0;
    // 99 rather than 0, so an expected 0 proves the second DWORD was really read.
    DWORD part = 99;
    std::memcpy(&command, files.lastRequest.data(), 4);
    std::memcpy(&part, files.lastRequest.data() + 4, 4);
    EXPECT_EQ(918u, command);
    EXPECT_EQ(0u, part);
}

TEST_F(CommandLineTest, SwitchingSecurityOffNeedsLocalSystem)
{
    // Running as Local System the switch would be allowed, so the check that it makes no calls
    // only holds for other accounts.
    if (IsLocalSystem())
        GTEST_SKIP() << "this test process runs as Local System";
    FakeFileObjects files;
    app_test::InstallSeams(&files, nullptr);
    CVOSApp app;
    EXPECT_EQ(kCommandLineSwitchDone, app.ParseCommandLine("-DISABLE_SECURITY"));
    EXPECT_TRUE(files.calls.empty());
}

TEST(CommandLineWordsTest, SplitsAtBlanksAndUpperCases)
{
    const std::vector<std::string> expected = {"-SERVER:", "MIXED.HOST", "-NOSEH"};
    // Blanks and tabs both separate words, runs of them give no empty words, and a null command
    // line gives an empty list.
    EXPECT_EQ(expected, CommandLineWords("  -server: \tMixed.Host   -noseh "));
    EXPECT_TRUE(CommandLineWords(nullptr).empty());
}

TEST(CommandLineWordsTest, QuotesAreStrippedAndKeepTheirBlanks)
{
    const std::vector<std::string> expected = {"-LOCAL", "-SERVER:CENTRAL", "A B", "", "-NOSEH"};
    // Quotes are removed wherever they stand, so -no"seh" joins into -NOSEH. A quoted pair with
    // nothing inside still yields one empty word.
    EXPECT_EQ(expected, CommandLineWords("\"-local\" \"-server:\"central \"a b\" \"\" -no\"seh\""));
    // A quote left open runs to the end.
    EXPECT_EQ(std::vector<std::string>{"-LOCAL "}, CommandLineWords("\"-local "));
}

} // namespace
