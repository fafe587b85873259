// The language module: which file, from which folder, and the console's texts
// taken from it (one process, one string source: the failing load comes first).
#include <gtest/gtest.h>

#include <string>

#include "console/app/LanguageModule.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "handles/WinHandles.h"
#include "tests/support/FakeServers.h"

namespace {

struct PathCase {
    unsigned long language;
    bool pathRead;
    const char* pathValue;
    const char* expected;
};

TEST(LanguageModulePathTest, ModuleIsAlwaysNamedByItsFullPath)
{
    const PathCase cases[] = {
        {1, false, "", "C:\\Program\\qv6eng.dll"},
        {2, true, "D:\\Lang", "D:\\Lang\\dmfr4.dll"},
        {2, true, "D:\\Lang\\", "D:\\Lang\\dmfr4.dll"},
        {3, true, "D:\\Lang", "D:\\Lang\\dmger4.dll"},
        {7, true, "D:\\Lang", "D:\\Lang\\qv6eng.dll"},
        {0, false, "", "C:\\Program\\qv6eng.dll"},
        // An empty "Path" must not turn into the root of the current drive.
        {1, true, "", "C:\\Program\\qv6eng.dll"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, LanguageModulePath(c.language, c.pathRead, c.pathValue, "C:\\Program\\"));
    }
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        app_test::InstallSeams(&files, nullptr);
    }
    void TearDown() override { app_test::RemoveSeams(); }
    app_test::RegistryRedirect registry;
    app_test::FakeFileObjects files;
};

TEST_F(LanguageTest, MissingModuleIsReportedThenTheProgramFolderServesTheTexts)
{
    // "Path" names a folder without the module: both failure boxes, no texts.
    vos_test::TempFolder empty{"lang"};
    registry.SetUserValue("Path", REG_BINARY, empty.path().c_str(), static_cast<DWORD>(empty.path().size() + 1));
    CVOSApp app;
    app.InitLanguage();
    ASSERT_EQ(2u, app_test::User().told.size());
    EXPECT_EQ("Error: Unable to load resource dll.", app_test::User().told[0].text);
    EXPECT_EQ("Error...", app_test::User().told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_SYSTEMMODAL), app_test::User().told[0].type);
    EXPECT_EQ("Failure Loading The Required Language Dll.\n\nPlease Contact Kestrane For Support.",
              app_test::User().told[1].text);
    EXPECT_EQ("Dunmgr -- Dll Load Error --2", app_test::User().told[1].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), app_test::User().told[1].type);
    EXPECT_EQ(GetDesktopWindow(), app_test::User().told[1].owner);
    EXPECT_EQ("", app.Title());
    EXPECT_EQ("", app.AppName());
    EXPECT_EQ(nullptr, AppString(13));
    EXPECT_STREQ("", AppText(13));

    // Without "Path" the module comes from the program's own folder, whatever the
    // current directory holds.
    app_test::User().told.clear();
    ASSERT_TRUE(SetCurrentDirectoryA(empty.path().c_str()));
    handles::RegKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kUserSettingsKey, 0, KEY_ALL_ACCESS, key.receive()));
    RegDeleteValueA(key.get(), "Path");
    app.InitLanguage();
    EXPECT_TRUE(app_test::User().told.empty());
    EXPECT_EQ("Velmora Ostrelle", app.Title());
    EXPECT_EQ("Kestrane Dunmarrow", app.AppName());
    EXPECT_EQ(ProgramFolder() + "qv6eng.dll", StringSource().ModulePath());
    EXPECT_STREQ("Velmora Ostrelle", AppText(13));
    // An id the module does not have reads as empty text.
    EXPECT_EQ(nullptr, AppString(9999));
    EXPECT_STREQ("", AppText(9999));

    // The group question in the module's words.
    app.UseServers(&files, app.Privileges());
    files.groupManager.resolvedGroup = "Marketing";
    app_test::User().answers = {IDNO};
    std::string group = "Sales";
    app.ConfirmGroupForUser(group);
    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_EQ("User alice is not a member of the group currently being viewed/editted (Sales).\n"
              "Do you wish to change to group Marketing?",
              app_test::User().told[0].text);
    EXPECT_EQ("Question...", app_test::User().told[0].caption);

    // A group that cannot be resolved is the module's default group.
    app_test::User().told.clear();
    files.groupManager.resolveResult = E_FAIL;
    app.ConfirmGroupForUser(group);
    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_NE(std::string::npos, app_test::User().told[0].text.find("change to group Default?"));
    app.UseServers(nullptr, app.Privileges());
}

} // namespace
