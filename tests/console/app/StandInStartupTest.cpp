// A whole start-up against the suite's stand-ins, created through COM as the
// console creates them: a fresh local storage folder, the first console user made at
// the first sign-in, the group "Default" created, and the console's privileges
// answered by the privilege server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/app/AppSeams.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/VOSApp.h"
#include "handles/WinHandles.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "tests/support/FakeServers.h"

namespace {

// Both COM servers are real. Only the message boxes are answered by the test, and the
// application's registry values go through the redirect.
class StandInStartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
        // The privilege server is registered as well, since start-up signs in through it.
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\privilege.dll"));
    }
    void SetUp() override
    {
        // Checked first, so nothing the application writes during the test lands outside the
        // redirect.
        ASSERT_TRUE(registry.ok());
        // Only the message boxes are answered by the test; both servers are real.
        app_test::InstallSeams(nullptr, nullptr);
        ResetAppSeams();
        // The file-objects stand-in's settings: a local folder of this test.
        handles::RegKey settings;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  settings.receive(), nullptr));
        const DWORD local = kStorageLocalFolder;
        // The stored location ends in a separator, like the folder that ServeServerFromFolder
        // stores.
        const std::string folder = storage.path() + "\\";
        RegSetValueExA(settings.get(), "StorageType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&local),
                       sizeof local);
        // The size counts the terminating zero, so the stored REG_SZ value is terminated.
        RegSetValueExA(settings.get(), "Location", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        ASSERT_TRUE(SetEnvironmentVariableA("VOS_FILEOBJECTS_KEY", kSettingsKey));
        // The first test's expected user name "admin" comes from this script. The second test
        // swaps in a different password to make the sign-in fail.
        ASSERT_TRUE(SetEnvironmentVariableA("VOS_PRIVILEGE_SCRIPT", "ok:admin:First-Secret-1"));

        app.SetNames("Velmora Ostrelle", app.AppName());
        // The first call sets the title and keeps the application name. The second keeps that
        // title and makes the name unique to this process, so the single-instance check does not
        // see another test run as a running copy.
        app.SetNames(app.Title(), "VOS stand-in start-up " + std::to_string(GetCurrentProcessId()));
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("VOS_FILEOBJECTS_KEY", nullptr);
        SetEnvironmentVariableA("VOS_PRIVILEGE_SCRIPT", nullptr);
        app_test::RemoveSeams();
    }

    static constexpr char kSettingsKey[] = "Software\\VOS app test stand-in settings";
    app_test::RegistryRedirect registry;
    vos_test::TempFolder storage{"startup"};
    // Members are built in declaration order, so the redirect and folder exist before the
    // application object. They are destroyed in reverse, so the application goes first.
    CVOSApp app;
};

TEST_F(StandInStartupTest, FirstStartMakesTheFirstUserAndTheDefaultGroup)
{
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ("admin", app.UserName());
    EXPECT_EQ("Default", app.CurrentGroup());
    EXPECT_EQ("Not Active", app.StorageText());
    EXPECT_TRUE(app.NetworkUp());
    EXPECT_TRUE(app_test::User().told.empty());

    // The group exists now and is the default group.
    IGroupManager* groups = nullptr;
    // The group manager comes from the same file-objects instance the application holds, so it
    // sees the group made during start-up.
    ASSERT_EQ(S_OK, app.FileObjects()->GetGroupManager(&groups));
    char defaultGroup[260] = {};
    ASSERT_EQ(S_OK, groups->GetDefaultGroup(defaultGroup, sizeof defaultGroup));
    EXPECT_STREQ("Default", defaultGroup);

    // Stored for the next start.
    std::vector<BYTE> data;
    DWORD type = 0;
    ASSERT_TRUE(registry.GetUserValue("LastUser", &data, &type));
    // LastUser is stored as the whole 260-byte buffer, padded with zeros. LastGroup, below, holds
    // just the name and its terminator, eight bytes for "Default".
    EXPECT_EQ(260u, data.size());
    EXPECT_STREQ("admin", reinterpret_cast<const char*>(data.data()));
    ASSERT_TRUE(registry.GetUserValue("LastGroup", &data, &type));
    EXPECT_EQ(std::vector<BYTE>({'D', 'e', 'f', 'a', 'u', 'l', 't', 0}), data);
    // The privilege data reached the storage location.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(storage.file(kPrivilegeDataFile).c_str()));

    // The first user holds the console's privileges as registered.
    EXPECT_TRUE(HasPrivilege(app.Privileges(), kPrivModifySecuritySettings, PrivilegeModify));
    EXPECT_TRUE(HasPrivilege(app.Privileges(), kPrivChangePassword, PrivilegeUse));
    // Full window access to the groups window follows from the privileges checked just above.
    EXPECT_EQ(WindowAccess::Full, CheckWindowPrivilege(app.Privileges(), nullptr, kPrivGroups));

    // The splash is closed before Shutdown, in the order a normal start uses.
    app.CloseSplash();
    app.Shutdown();
}

TEST_F(StandInStartupTest, WrongPasswordThreeTimesEndsStartupWithoutAMessage)
{
    // The first start creates the user whose password the second start then gets wrong.
    ASSERT_TRUE(app.InitInstance());
    app.CloseSplash();
    app.Shutdown();

    CVOSApp second;
    // The second object gets its own application name, separate from the first.
    second.SetNames(second.Title(), app.AppName() + " second");
    // With the wrong password in the script, every sign-in attempt fails. Start-up ends with false
    // and no box is shown, as the checks below expect.
    ASSERT_TRUE(SetEnvironmentVariableA("VOS_PRIVILEGE_SCRIPT", "ok:admin:wrong"));
    EXPECT_FALSE(second.InitInstance());
    EXPECT_TRUE(app_test::User().told.empty());
    second.Shutdown();
}

TEST_F(StandInStartupTest, FailedConnectionTestsAskUntilTheUserCancels)
{
    handles::RegKey settings;
    // Opens the key that SetUp created, to add one more setting before start-up.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, settings.receive()));
    // Ten failed tests are more than the run makes before the user cancels, so every connection
    // test fails.
    const DWORD failures = 10;
    RegSetValueExA(settings.get(), "FailConnectionTests", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&failures),
                   sizeof failures);
    app_test::User().answers = {IDRETRY, IDRETRY};
    // Going by the three boxes expected below, the queued answers go to the first two boxes and
    // the fallback IDCANCEL goes to the third, which ends start-up.
    app_test::User().answer = IDCANCEL;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(3u, app_test::User().told.size());
    EXPECT_EQ("At least one service is not yet loaded and ready or Quorvane server is not responding.  Temporarily "
              "switching access method.",
              app_test::User().told[0].text);
    EXPECT_EQ("Primary and alternate access methods not yet ready.", app_test::User().told[1].text);
    EXPECT_EQ("Primary and alternate access methods not yet ready.", app_test::User().told[2].text);
    // Only the later boxes ask Retry or Cancel; the first one just tells of the switch.
    EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL), app_test::User().told[2].type);
    EXPECT_EQ("Velmora Ostrelle", app_test::User().told[2].caption);
    app.Shutdown();
}

} // namespace
