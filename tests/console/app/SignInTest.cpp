// Sign-in at start-up: the user offered, the three attempts, cancel, and what is
// remembered for the next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/app/VOSApp.h"
#include "tests/support/FakeServers.h"

namespace {

using app_test::FakeFileObjects;
using app_test::FakePrivilegeObject;

class SignInTest : public ::testing::Test {
protected:
    // The registry is checked first so that no sign-in read or write reaches a registry that is
    // not ready; the servers are attached directly, without CreatePrivilegeObject.
    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        app_test::InstallSeams(&files, &privileges);
        app.UseServers(&files, &privileges);
    }
    void TearDown() override
    {
        // Reverse of setup: detach the app from the fakes before the seams go.
        app.UseServers(nullptr, nullptr);
        app_test::RemoveSeams();
    }
    app_test::RegistryRedirect registry;
    FakeFileObjects files;
    FakePrivilegeObject privileges;
    CVOSApp app;
};

TEST_F(SignInTest, FirstStartOffersAdminAndRemembersTheWholeUserBuffer)
{
    privileges.signedInName = "Operator";
    // No LastUser value exists, so "Admin" is offered.
    ASSERT_TRUE(app.AuthenticateUser());
    EXPECT_EQ(std::vector<std::string>{"Admin"}, privileges.offeredUsers);
    EXPECT_EQ(std::vector<std::string>{"SignIn(null,null)"}, privileges.calls);
    EXPECT_EQ("Operator", app.UserName());

    std::vector<BYTE> stored;
    DWORD type = 0;
    ASSERT_TRUE(registry.GetUserValue("LastUser", &stored, &type));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    // The whole 260-byte name buffer is stored, with zeros after "Operator", not just the name.
    std::vector<BYTE> expected(260, 0);
    std::memcpy(expected.data(), "Operator", 8);
    EXPECT_EQ(expected, stored);
}

TEST_F(SignInTest, LastUserIsOffered)
{
    // Stored the same way a successful sign-in stores it: a 260-byte binary buffer.
    char last[260] = "bob";
    registry.SetUserValue("LastUser", REG_BINARY, last, sizeof last);
    ASSERT_TRUE(app.AuthenticateUser());
    EXPECT_EQ(std::vector<std::string>{"bob"}, privileges.offeredUsers);
}

TEST_F(SignInTest, PromptNamesTheLocalComputerOrTheServer)
{
    // The prompt names the local computer for local-folder storage and names the location for
    // server storage.
    files.storageType = kStorageLocalFolder;
    ASSERT_TRUE(app.AuthenticateUser());
    files.storageType = kStorageServer;
    files.location = "CENTRAL01";
    ASSERT_TRUE(app.AuthenticateUser());
    const std::vector<std::string> prompts = {"Connecting to Local Computer", "Connecting to CENTRAL01"};
    EXPECT_EQ(prompts, privileges.prompts);
}

TEST_F(SignInTest, ThirdAttemptMaySucceed)
{
    // Two refusals, then success: each attempt offers the user again.
    privileges.signIns = {E_ACCESSDENIED, E_ACCESSDENIED, S_OK};
    EXPECT_TRUE(app.AuthenticateUser());
    EXPECT_EQ(3u, privileges.offeredUsers.size());
}

TEST_F(SignInTest, ThreeFailuresEndWithoutAMessageAndLeaveLastUserAlone)
{
    // The fourth result is never used, because three failures end sign-in whatever the error code.
    privileges.signIns = {E_ACCESSDENIED, E_FAIL, E_ACCESSDENIED, S_OK};
    EXPECT_FALSE(app.AuthenticateUser());
    EXPECT_EQ(3u, privileges.offeredUsers.size());
    std::vector<BYTE> stored;
    DWORD type = 0;
    EXPECT_FALSE(registry.GetUserValue("LastUser", &stored, &type));
    EXPECT_TRUE(app_test::User().told.empty());
    EXPECT_TRUE(app.UserName().empty());
}

TEST_F(SignInTest, CancelEndsAtOnce)
{
    // E_ABORT ends sign-in after the second attempt, with no third try and no message.
    privileges.signIns = {E_ACCESSDENIED, E_ABORT, S_OK};
    EXPECT_FALSE(app.AuthenticateUser());
    EXPECT_EQ(2u, privileges.offeredUsers.size());
    EXPECT_TRUE(app_test::User().told.empty());
}

} // namespace
