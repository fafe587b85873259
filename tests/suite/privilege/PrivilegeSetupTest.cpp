// privsetup.exe makes a location's first user through the file-objects server;
// the privilege server then signs that user in from the file it wrote.

#include <fstream>
#include <iterator>
#include <sstream>

#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "tests/suite/privilege/PrivilegeTestSupport.h"

namespace {

// Long enough for the child's key derivation to finish. If the wait runs out, RunSetup reports
// finished as false and the exit code is whatever GetExitCodeProcess returns for a running
// process.
constexpr DWORD kSetupTimeoutMs = 60000;

struct SetupRun {
    // Stays at this value when CreateProcessA fails, so a run that never started is never read as
    // exit code 0.
    DWORD exitCode = 0xFFFFFFFF;
    bool finished = false;
};

// Runs privsetup with the given password in its environment (none when null).
SetupRun RunSetup(const std::string& arguments, const char* password)
{
    // The child gets a copy of this process's environment because the environment argument is
    // null, so the password has to be set before CreateProcessA. A null password removes the
    // variable, so the child sees none.
    SetEnvironmentVariableA("VOS_FIRST_USER_PASSWORD", password);
    std::string command = "\"" + vos_test::BinFolder() + "\\privsetup.exe\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    SetupRun run;
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process);
    // Cleared as soon as the child exists so that later runs, and the rest of the test process, do
    // not inherit this password.
    SetEnvironmentVariableA("VOS_FIRST_USER_PASSWORD", nullptr);
    if (!started)
        return run;
    const handles::KernelHandle thread(process.hThread);
    const handles::KernelHandle child(process.hProcess);
    // A run counts as finished only when the child ended inside the timeout; a failed or timed-out
    // wait leaves it false.
    run.finished = WaitForSingleObject(child.get(), kSetupTimeoutMs) == WAIT_OBJECT_0;
    GetExitCodeProcess(child.get(), &run.exitCode);
    return run;
}

// One command-line argument in quotes; backslashes before the closing quote are
// doubled so the quote stays a quote.
std::string Quoted(const std::string& argument)
{
    std::string text = "\"" + argument;
    // Counts the trailing backslashes, using unsigned wraparound when find_last_not_of returns
    // npos. For "C:\dir\" the last other character is at size-2, so trailing is 1 and the text
    // ends in two backslashes before the quote. For an empty argument the count is 0; for an
    // argument made only of backslashes it is the whole size.
    std::size_t trailing = argument.size() - argument.find_last_not_of('\\') - 1;
    text.append(trailing, '\\');
    return text + "\"";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps the bytes unchanged. A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrivilegeSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPrivilegeServer();
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
        // The trailing backslash is why arguments built from this location go through Quoted.
        location_ = "FOLDER:" + folder_.path() + "\\";
    }

    // The privilege server loaded from the folder through the file-objects server.
    void LoadThroughFileObjects(ComPtr<IPrivilegeObject>& privileges)
    {
        // files_ is a member rather than a local, so the file-objects server lives as long as the
        // test.
        ASSERT_EQ(
            S_OK,
            CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects, files_.receiveVoid()));
        ASSERT_EQ(S_OK, files_->Initialize(location_.c_str(), static_cast<DWORD>(location_.size())));
        IFileStorage* storage = nullptr;
        ASSERT_EQ(S_OK, files_->GetFileStorage(&storage));
        ASSERT_EQ(S_OK, CreatePrivilegeObject(privileges));
        ASSERT_EQ(S_OK, privileges->Load(storage, kPrivilegeDataFile, 1));
    }

    ComApartment apartment_;
    vos_test::TempFolder folder_{"privsetup"};
    std::string location_;
    ComPtr<IFileObjects> files_;
};

TEST_F(PrivilegeSetupTest, MakesTheFirstUserWhoThenSignsIn)
{
    SetupRun run = RunSetup("--location " + Quoted(location_) + " Keeper", "setup-pass-9");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(0u, run.exitCode);
    std::string file = ReadFile(folder_.file(kPrivilegeDataFile));
    ASSERT_FALSE(file.empty());
    // The password must not appear in plain text anywhere in the written file.
    EXPECT_EQ(std::string::npos, file.find("setup-pass-9"));

    ComPtr<IPrivilegeObject> privileges;
    LoadThroughFileObjects(privileges);
    // Checking a wrong password first shows that the sign-in really compares passwords.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE), privileges->SetSignedInUser("Keeper", "setup-pass-8", 1));
    ASSERT_EQ(S_OK, privileges->SetSignedInUser("Keeper", "setup-pass-9", 1));
    // The first user receives the console application's privilege 7 with modify rights.
    EXPECT_EQ(S_OK, privileges->CheckPrivilege(kConsoleApplicationId, 7, PrivilegeModify, 0));
}

TEST_F(PrivilegeSetupTest, LeavesALocationWithUsersAsItIs)
{
    ASSERT_EQ(0u, RunSetup("--location " + Quoted(location_), "first-pass-1").exitCode);
    std::string before = ReadFile(folder_.file(kPrivilegeDataFile));
    SetupRun again = RunSetup("--location " + Quoted(location_) + " Intruder", "second-pass-2");
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(0u, again.exitCode);
    // A location that already has a user is left untouched, byte for byte, but the run still exits
    // with 0.
    EXPECT_EQ(before, ReadFile(folder_.file(kPrivilegeDataFile)));

    ComPtr<IPrivilegeObject> privileges;
    LoadThroughFileObjects(privileges);
    EXPECT_EQ(S_OK, privileges->SetSignedInUser("Admin", "first-pass-1", 1)); // the default name
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE), privileges->SetSignedInUser("Intruder", "second-pass-2", 1));
}

TEST_F(PrivilegeSetupTest, RefusesToRunWithoutAPasswordOrWithAShortOne)
{
    SetupRun none = RunSetup("--location " + Quoted(location_), nullptr);
    ASSERT_TRUE(none.finished);
    // A missing password exits with 2 and a too-short one with 1, so the two refusals can be told
    // apart.
    EXPECT_EQ(2u, none.exitCode);
    SetupRun shortOne = RunSetup("--location " + Quoted(location_), "abc");
    ASSERT_TRUE(shortOne.finished);
    EXPECT_EQ(1u, shortOne.exitCode);
    // Neither refused run may leave a privilege file behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder_.file(kPrivilegeDataFile).c_str()));
}

} // namespace
