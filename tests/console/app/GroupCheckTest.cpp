// The check of the current group: exact names, the default group as fallback, the
// question when the Windows user's group differs, and what is stored afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/app/VOSApp.h"
#include "tests/support/FakeServers.h"

namespace {

using app_test::FakeFileObjects;

class GroupCheckTest : public ::testing::Test {
protected:
    // resolvedGroup is the group the fake reports for the Windows user. SetUp makes it equal to
    // the current group so no question is asked unless a test changes it.
    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        app_test::InstallSeams(&files, nullptr);
        // Passing app.Privileges() back keeps the app's privilege object and swaps in only the
        // fake file objects.
        app.UseServers(&files, app.Privileges());
        files.groupManager.groups = {"Default", "Sales", "Marketing"};
        files.groupManager.resolvedGroup = "Sales";
    }
    void TearDown() override
    {
        // Detaches the fake from the app before the fixture's members are destroyed.
        app.UseServers(nullptr, app.Privileges());
        app_test::RemoveSeams();
    }
    // Returns the raw bytes of "LastGroup", terminating NUL included, or "<absent>" when there is
    // no value. That is why the expectations below carry a '\0'.
    std::string StoredLastGroup()
    {
        std::vector<BYTE> data;
        DWORD type = 0;
        if (!registry.GetUserValue("LastGroup", &data, &type))
            return "<absent>";
        return std::string(data.begin(), data.end());
    }
    app_test::RegistryRedirect registry;
    FakeFileObjects files;
    CVOSApp app;
};

TEST_F(GroupCheckTest, ExistingGroupIsKeptAndStoredWithItsNul)
{
    app.SetCurrentGroup("Sales");
    app.VerifyLastGroup(true);
    EXPECT_EQ("Sales", app.CurrentGroup());
    EXPECT_EQ(std::string("Sales\0", 6), StoredLastGroup());
    EXPECT_TRUE(app_test::User().told.empty());
    // The group list fetched from the manager is freed exactly once.
    EXPECT_EQ(1, files.groupManager.freeListCalls);
}

TEST_F(GroupCheckTest, GroupThatDiffersOnlyInCaseCountsAsMissing)
{
    app.SetCurrentGroup("sales");
    // Resolving to "DEFAULT" against the stored "Default" also differs only in case.
    files.groupManager.resolvedGroup = "DEFAULT";
    app.VerifyLastGroup(true);
    EXPECT_EQ("Default", app.CurrentGroup());
    EXPECT_EQ(std::string("Default\0", 8), StoredLastGroup());
    // The exact calls, in order. The lowercase name is not found by EnumGroups, so the default
    // group is read and the user's group is resolved.
    const std::vector<std::string> calls = {"EnumGroups", "GetDefaultGroup(260)", "ResolveGroup(null,null,259)"};
    EXPECT_EQ(calls, files.groupManager.calls);
    // The resolved group differs only in case: no question.
    EXPECT_TRUE(app_test::User().told.empty());
}

TEST_F(GroupCheckTest, MissingGroupIsReplacedByTheDefaultGroup)
{
    app.SetCurrentGroup("Gone");
    files.groupManager.defaultGroup = "Marketing";
    app.VerifyLastGroup(false);
    EXPECT_EQ("Marketing", app.CurrentGroup());
}

TEST_F(GroupCheckTest, EmptyCurrentGroupTakesTheDefaultGroup)
{
    app.VerifyLastGroup(false);
    EXPECT_EQ("Default", app.CurrentGroup());
}

TEST_F(GroupCheckTest, NoReadableDefaultGroupCreatesDefault)
{
    // "Default" is not in the list and no default group can be read, so the expected calls add
    // "Default" and make it the default.
    files.groupManager.groups = {"Sales"};
    files.groupManager.defaultResult = E_FAIL;
    app.SetCurrentGroup("Gone");
    app.VerifyLastGroup(false);
    EXPECT_EQ("Default", app.CurrentGroup());
    const std::vector<std::string> calls = {"EnumGroups", "GetDefaultGroup(260)", "AddGroup(Default)",
                                            "SetDefaultGroup(Default)"};
    EXPECT_EQ(calls, files.groupManager.calls);
}

TEST_F(GroupCheckTest, FailedListingCountsAsMissing)
{
    // With listing failing, even a group that exists cannot be found, so the default group is
    // taken.
    files.groupManager.enumResult = E_FAIL;
    app.SetCurrentGroup("Sales");
    app.VerifyLastGroup(false);
    EXPECT_EQ("Default", app.CurrentGroup());
}

TEST_F(GroupCheckTest, WithoutGroupManagerTheGroupIsKeptAndStillStored)
{
    // With no group manager at all, nothing can be checked. The current group is kept and still
    // written to "LastGroup".
    files.groupManagerResult = E_FAIL;
    app.SetCurrentGroup("Sales");
    app.VerifyLastGroup(true);
    EXPECT_EQ("Sales", app.CurrentGroup());
    EXPECT_EQ(std::string("Sales\0", 6), StoredLastGroup());
}

struct QuestionCase {
    const char* label;
    int answer;
    const char* expectedGroup;
};

TEST_F(GroupCheckTest, DifferentGroupOfTheWindowsUserIsOfferedAndTakenOnYes)
{
    // Yes switches to the user's group and No keeps the current one. Either way the chosen group
    // is stored.
    const QuestionCase cases[] = {{"yes", IDYES, "Marketing"}, {"no", IDNO, "Sales"}};
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.label);
        app_test::User().told.clear();
        app_test::User().answers = {c.answer};
        files.groupManager.resolvedGroup = "Marketing";
        app.SetCurrentGroup("Sales");
        app.VerifyLastGroup(true);
        EXPECT_EQ(c.expectedGroup, app.CurrentGroup());
        EXPECT_EQ(std::string(c.expectedGroup) + '\0', StoredLastGroup());
        ASSERT_EQ(1u, app_test::User().told.size());
        const vos_test::ToldBox& box = app_test::User().told[0];
        // The language module's texts frame the names; without a module they are empty.
        EXPECT_NE(std::string::npos, box.text.find(" alice "));
        EXPECT_NE(std::string::npos, box.text.find(" (Sales).\n"));
        // After the newline only the offered group is named, never the current one again.
        EXPECT_EQ(std::string::npos, box.text.find("Sales", box.text.find('\n')));
        EXPECT_EQ('?', box.text.back());
        EXPECT_NE(std::string::npos, box.text.find(" Marketing?"));
        // A yes/no question in the foreground with no owner window.
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND), box.type);
        EXPECT_EQ(nullptr, box.owner);
    }
}

TEST_F(GroupCheckTest, QuestionNamesNoneWhenTheWindowsUserIsUnknown)
{
    // A failed lookup of the Windows user puts " None " in the question where the user's name
    // would be.
    files.windowsUserResult = E_FAIL;
    files.groupManager.resolvedGroup = "Marketing";
    app_test::User().answers = {IDNO};
    std::string group = "Sales";
    app.ConfirmGroupForUser(group);
    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_NE(std::string::npos, app_test::User().told[0].text.find(" None "));
}

TEST_F(GroupCheckTest, NoPromptAsksNothing)
{
    files.groupManager.resolvedGroup = "Marketing";
    app.SetCurrentGroup("Sales");
    // Passing false asks nothing and keeps the current group, even though the user's group
    // differs.
    app.VerifyLastGroup(false);
    EXPECT_EQ("Sales", app.CurrentGroup());
    EXPECT_TRUE(app_test::User().told.empty());
}

// Every VerifyLastGroup call recomputes the storage text. Local folder storage gives "Not Active".
// Server storage gives empty text unless the machine key holds "StorageInfo" as REG_SZ; the same
// bytes stored as REG_BINARY are ignored.
TEST_F(GroupCheckTest, StorageTextFollowsTheStorageType)
{
    app.SetCurrentGroup("Sales");
    files.storageType = kStorageLocalFolder;
    app.VerifyLastGroup(false);
    EXPECT_EQ("Not Active", app.StorageText());

    files.storageType = kStorageServer;
    app.VerifyLastGroup(false);
    EXPECT_EQ("", app.StorageText());

    const char info[] = "Central settings server";
    registry.SetMachineValue(kRuntimeSettingsKey, "StorageInfo", REG_SZ, info, sizeof info);
    app.VerifyLastGroup(false);
    EXPECT_EQ(info, app.StorageText());

    registry.SetMachineValue(kRuntimeSettingsKey, "StorageInfo", REG_BINARY, info, sizeof info);
    app.VerifyLastGroup(false);
    EXPECT_EQ("", app.StorageText());
}

TEST_F(GroupCheckTest, SplashThreadIsToldToQuitOnceOnly)
{
    // This thread stands in for the splash thread: its queue shows what is posted.
    MSG msg;
    // Gives this thread a message queue, so that a message posted to its id can arrive.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    app.AttachSplash(nullptr, GetCurrentThreadId());
    app.SetCurrentGroup("Gone");
    app.VerifyLastGroup(false);
    // The id is cleared after WM_QUIT is posted. The second VerifyLastGroup therefore has no
    // thread to post to.
    EXPECT_EQ(0u, app.SplashThreadId());
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

    app.SetCurrentGroup("Gone again");
    app.VerifyLastGroup(false);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

} // namespace
