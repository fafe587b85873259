// The maintenance switches and the group check against the suite's file-objects
// stand-in, created through COM as the console creates it.
#include <gtest/gtest.h>

#include <string>

#include "console/app/AppSeams.h"
#include "console/app/VOSApp.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "tests/console/app/StandInServerFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test gets its own settings key and storage folder as members, so both exist from before
// SetUp until after TearDown.
class StandInFileObjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
    }
    void SetUp() override
    {
        ResetAppSeams();
        // The helper's ASSERTs only return from the helper, so ASSERT_NO_FATAL_FAILURE is what
        // stops SetUp when the key or the variable could not be set.
        ASSERT_NO_FATAL_FAILURE(app_test::ServeServerFromFolder(settings, "SRV-LOCAL1", storage.path()));
    }
    // Unsets the variable so later tests, and programs started after this one, no longer read this
    // test's key.
    void TearDown() override { SetEnvironmentVariableA(fileobjects::kSettingsKeyVariable, nullptr); }

    // RegQueryValueExA fails when the value is missing and also when it is bigger than the four
    // bytes offered, so false covers both cases.
    bool StoredNumber(const char* name, DWORD* value)
    {
        DWORD size = sizeof *value;
        return RegQueryValueExA(settings.handle(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
            ERROR_SUCCESS;
    }
    std::string StoredText(const char* name)
    {
        char text[260] = {};
        // One byte less than the buffer is offered, so the zeroed last byte still ends the text
        // even when the stored string has no terminator of its own.
        DWORD size = sizeof text - 1;
        if (RegQueryValueExA(settings.handle(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS)
            return "<absent>";
        return text;
    }

    vos_test::TestRegistryKey settings{"fo-settings"};
    vos_test::TempFolder storage{"fo-storage"};
};

TEST_F(StandInFileObjectsTest, ServerSwitchStoresAReachableServer)
{
    CVOSApp app;
    // A server whose name holds "-LOCAL" is still a server.
    EXPECT_EQ(kCommandLineSwitchDone, app.ParseCommandLine("-server:srv-local1"));
    DWORD type = 0;
    ASSERT_TRUE(StoredNumber("StorageType", &type));
    EXPECT_EQ(static_cast<DWORD>(kStorageServer), type);
    // The switch was typed in lower case but the served name is stored, so the stored text matches
    // the registered name's case.
    EXPECT_EQ("SRV-LOCAL1", StoredText("Location"));
}

TEST_F(StandInFileObjectsTest, ServerSwitchWithAnUnreachableServerStoresNothingAndFails)
{
    CVOSApp app;
    // No folder serves "NOWHERE", so the switch fails before either value is written.
    EXPECT_EQ(kCommandLineSwitchFailed, app.ParseCommandLine("-SERVER:NOWHERE"));
    DWORD type = 0;
    EXPECT_FALSE(StoredNumber("StorageType", &type));
    EXPECT_EQ("<absent>", StoredText("Location"));
}

TEST_F(StandInFileObjectsTest, EnableSecuritySwitchesSecurityOnEvenWithoutTheRuntimeService)
{
    // Nothing listens on the runtime service's port: the notice fails, the switch
    // still ends the program normally.
    DWORD shortTimeout = 500;
    // 500 ms keeps the failed connection attempt to the missing runtime service from slowing the
    // test.
    RegSetValueExA(settings.handle(), "ConnectTimeoutMs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&shortTimeout),
                   sizeof shortTimeout);
    CVOSApp app;
    EXPECT_EQ(kCommandLineSwitchDone, app.ParseCommandLine("-ENABLE_SECURITY"));
    DWORD enabled = 0;
    ASSERT_TRUE(StoredNumber("SecurityEnabled", &enabled));
    EXPECT_EQ(1u, enabled);
}

} // namespace
