// The Current User dialog: which group the file-objects server resolves for a user
// and a computer, and by which rule; the administrator warning; the drop-downs.
#include "console/frame/CurrentUserDlg.h"

#include <memory>
#include <string>
#include <vector>

#include "handles/WinHandles.h"
#include "outside/IGroupManager.h"
#include "outside/language/dialogs/CurrentUserDialog.h"
#include "outside/language/ResourceIds.h"
#include "tests/console/frame/InfoDialogFixture.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FakeUser.h"
#include "tests/support/StandInStorageFixture.h"
#include "ui/ResourceModule.h"

namespace info_test {
namespace {

bool Administrator()
{
    return true;
}

bool NotAdministrator()
{
    return false;
}

// Reads a control's text through a 400-byte buffer, so longer text comes back cut; a missing
// control or empty text gives "".
std::string Text(HWND dialog, int id)
{
    char text[400] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Copies each combo-box entry in index order; if CB_GETCOUNT fails it returns CB_ERR (-1), so the
// loop runs zero times.
std::vector<std::string> DropDownEntries(HWND box)
{
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[300] = "";
        // CB_GETLBTEXT takes no buffer size, so each entry must fit in the 300 bytes.
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

// Opens the drop-down list as the user does (F4), then closes it again.
void OpenDropDown(HWND box)
{
    // Each show and hide counts as one opening; the tests open each box twice to check that its
    // list is filled only once.
    SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageA(box, CB_SHOWDROPDOWN, FALSE, 0);
}

class CurrentUserDlgTest : public snapin_test::StandInStorageTest {
protected:
    CurrentUserDlgTest() : StandInStorageTest("current-user") {}

    static void SetUpTestSuite()
    {
        StandInStorageTest::SetUpTestSuite();
        // Loaded once for the whole suite, so every dialog in it takes its template and strings
        // from the console's resources.
        LoadConsoleResources();
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StandInStorageTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(BindStorage());
        // The tests add groups through this manager before opening the dialog, which reads the
        // same storage through files.
        ASSERT_EQ(S_OK, files->GetGroupManager(&groups));
        char user[260] = "";
        // 259 leaves room in the 260-byte buffer for the closing NUL.
        ASSERT_EQ(S_OK, files->GetWindowsUserName(user, 259));
        windowsUser = user;
        handles::RegKey key;
        // Writing the computer name makes the dialog open on PC-7; the 5 bytes are "PC-7" with its
        // NUL.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_LOCAL_MACHINE, kComputerNameKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.receive(), nullptr));
        RegSetValueExA(key.get(), kComputerNameValue, 0, REG_SZ, reinterpret_cast<const BYTE*>("PC-7"), 5);
        // The group the dialog shows while each box is up.
        fakeUser.whileUp = [this](const vos_test::ToldBox& box) {
            char group[300] = "";
            GetDlgItemTextA(box.owner, IDC_CURRENT_USER_GROUP, group, sizeof group);
            groupsShownMeanwhile.push_back(group);
        };
    }

    void TearDown() override
    {
        // The dialog goes first, while the server it was given still exists.
        dialog.reset();
        StandInStorageTest::TearDown();
    }

    // Lab holds the computer PC-7, Sales the user alice; Office is the default.
    void AddGroups(bool withDefault)
    {
        // Without a default, a user and computer outside Lab and Sales resolve to no group.
        for (const char* group : {"Lab", "Sales", "Office"})
            ASSERT_EQ(S_OK, groups->AddGroup(group));
        ASSERT_EQ(S_OK, groups->AddComputer("Lab", "PC-7"));
        ASSERT_EQ(S_OK, groups->AddUser("Sales", "alice"));
        if (withDefault) {
            ASSERT_EQ(S_OK, groups->SetDefaultGroup("Office"));
        }
    }

    // Returns null when creation fails, which each test asserts against.
    HWND Open(IFileObjects* server, bool (*isAdmin)())
    {
        dialog = std::make_unique<CCurrentUserDlg>(server, isAdmin);
        return dialog->create(ui::resourceModule(), IDD_CURRENT_USER, nullptr);
    }

    // Types the pair into the boxes and presses Test.
    void TestPair(HWND window, const char* user, const char* computer)
    {
        SetDlgItemTextA(window, IDC_CURRENT_USER_NAME, user);
        SetDlgItemTextA(window, IDC_CURRENT_USER_COMPUTER, computer);
        // The click resolves the pair at once, so the group and source boxes can be read right
        // after.
        SendMessageA(GetDlgItem(window, IDC_CURRENT_USER_TEST), BM_CLICK, 0, 0);
    }

    vos_test::FakeUser fakeUser;
    std::vector<std::string> groupsShownMeanwhile;
    IGroupManager* groups = nullptr;
    std::string windowsUser;
    std::unique_ptr<CCurrentUserDlg> dialog;
};

TEST_F(CurrentUserDlgTest, OpensOnTheWindowsUserAndThisComputerWithTheirResolution)
{
    AddGroups(true);
    HWND window = Open(files, NotAdministrator);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("Current User Information", dialog->text());
    EXPECT_EQ(windowsUser, Text(window, IDC_CURRENT_USER_NAME));
    EXPECT_EQ("PC-7", Text(window, IDC_CURRENT_USER_COMPUTER));
    // The Windows user on PC-7 resolves by computer, because Lab holds PC-7.
    EXPECT_EQ("Lab", Text(window, IDC_CURRENT_USER_GROUP));
    EXPECT_EQ("Computer Belongs To Group", Text(window, IDC_CURRENT_USER_SOURCE));
    // A user who is not an administrator is told nothing.
    EXPECT_TRUE(fakeUser.told.empty());

    // Test with both boxes as they are gives the same answer again.
    SendMessageA(GetDlgItem(window, IDC_CURRENT_USER_TEST), BM_CLICK, 0, 0);
    EXPECT_EQ("Lab", Text(window, IDC_CURRENT_USER_GROUP));
    EXPECT_EQ("Computer Belongs To Group", Text(window, IDC_CURRENT_USER_SOURCE));
}

TEST_F(CurrentUserDlgTest, TestShowsTheGroupAndTheRuleThatChoseIt)
{
    AddGroups(true);
    HWND window = Open(files, NotAdministrator);
    ASSERT_NE(nullptr, window);
    struct Case {
        const char* user;
        const char* computer;
        const char* group;
        const char* source;
    };
    // The computer rule wins over the user rule, and both win over the default. Alice on PC-7 gets
    // Lab although she is in Sales, alice elsewhere gets Sales, and bob elsewhere gets the default
    // Office.
    const Case cases[] = {
        {"alice", "PC-7", "Lab", "Computer Belongs To Group"},
        {"alice", "PC-9", "Sales", "User Belongs To Group"},
        {"bob", "PC-9", "Office", "Default Group"},
    };
    for (const Case& c : cases) {
        TestPair(window, c.user, c.computer);
        EXPECT_EQ(c.group, Text(window, IDC_CURRENT_USER_GROUP)) << c.user << " on " << c.computer;
        EXPECT_EQ(c.source, Text(window, IDC_CURRENT_USER_SOURCE)) << c.user << " on " << c.computer;
    }
}

TEST_F(CurrentUserDlgTest, NoGroupResolvedShowsEmptyGroupAndUnknownSource)
{
    AddGroups(false);
    HWND window = Open(files, NotAdministrator);
    ASSERT_NE(nullptr, window);
    TestPair(window, "alice", "PC-7");
    // Having shown Lab first proves that the empty group is written over an earlier result, not
    // left unfilled.
    ASSERT_EQ("Lab", Text(window, IDC_CURRENT_USER_GROUP));
    TestPair(window, "bob", "PC-9");
    EXPECT_EQ("", Text(window, IDC_CURRENT_USER_GROUP));
    EXPECT_EQ("Unknown", Text(window, IDC_CURRENT_USER_SOURCE));
}

TEST_F(CurrentUserDlgTest, AdministratorIsWarnedBeforeTheResolutionIsShown)
{
    AddGroups(true);
    HWND window = Open(files, Administrator);
    ASSERT_NE(nullptr, window);
    // Exactly one box, owned by the dialog, naming the Windows user.
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(window, fakeUser.told[0].owner);
    EXPECT_EQ("The current user (" + windowsUser +
                  ") is logged on to Windows as an Administrator.  Security is not active by default.",
              fakeUser.told[0].text);
    EXPECT_EQ("WARNING - Administrative User", fakeUser.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), fakeUser.told[0].type);
    // The group was still empty while the warning was up; the resolution fills it only afterwards.
    ASSERT_EQ(1u, groupsShownMeanwhile.size());
    EXPECT_EQ("", groupsShownMeanwhile[0]);
    EXPECT_EQ("Lab", Text(window, IDC_CURRENT_USER_GROUP));
}

TEST_F(CurrentUserDlgTest, DropDownsListEveryMemberOnceSortedAndKeepTheTypedText)
{
    AddGroups(true);
    // Members now come from several groups: users alice (Sales), zed (Lab) and bob (Office);
    // computers PC-7 (Lab) and PC-1 (Sales).
    ASSERT_EQ(S_OK, groups->AddUser("Lab", "zed"));
    ASSERT_EQ(S_OK, groups->AddUser("Office", "bob"));
    ASSERT_EQ(S_OK, groups->AddComputer("Sales", "PC-1"));
    HWND window = Open(files, NotAdministrator);
    ASSERT_NE(nullptr, window);
    HWND users = GetDlgItem(window, IDC_CURRENT_USER_NAME);
    HWND computers = GetDlgItem(window, IDC_CURRENT_USER_COMPUTER);
    // The typed text must survive the filling of the list.
    SetWindowTextA(users, "typed by hand");

    OpenDropDown(users);
    OpenDropDown(users);
    OpenDropDown(computers);
    OpenDropDown(computers);
    // Sorted and each name once, although each box was opened twice.
    EXPECT_EQ((std::vector<std::string>{"alice", "bob", "zed"}), DropDownEntries(users));
    EXPECT_EQ((std::vector<std::string>{"PC-1", "PC-7"}), DropDownEntries(computers));
    EXPECT_EQ("typed by hand", Text(window, IDC_CURRENT_USER_NAME));
    EXPECT_EQ("PC-7", Text(window, IDC_CURRENT_USER_COMPUTER));
}

// A server whose listings and resolution fail, recording what it was asked.
class RefusingGroupManager : public app_test::FakeGroupManager {
public:
    // Starting values unlike anything the dialog passes, so the test can tell what it actually
    // received.
    int listings = 0;
    std::string receivedGroup = "not asked";
    DWORD receivedSource = 99;
    DWORD receivedSize = 0;
    HRESULT STDMETHODCALLTYPE EnumUsers(GroupList*) override
    {
        ++listings;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE EnumComputers(GroupList*) override
    {
        ++listings;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ResolveGroup(const char*, const char*, char* group, DWORD size, DWORD* source) override
    {
        // Reads the buffer as the dialog handed it over, so the dialog must pass it NUL-ended.
        receivedGroup = group;
        receivedSource = *source;
        receivedSize = size;
        return E_FAIL;
    }
};

class RefusingFileObjects : public app_test::FakeFileObjects {
public:
    RefusingGroupManager refusing;
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** manager) override
    {
        *manager = &refusing;
        return S_OK;
    }
};

TEST_F(CurrentUserDlgTest, FailedListingLeavesTheDropDownEmptyAndIsNotRetried)
{
    RefusingFileObjects server;
    HWND window = Open(&server, NotAdministrator);
    ASSERT_NE(nullptr, window);
    HWND users = GetDlgItem(window, IDC_CURRENT_USER_NAME);
    HWND computers = GetDlgItem(window, IDC_CURRENT_USER_COMPUTER);
    OpenDropDown(users);
    OpenDropDown(users);
    OpenDropDown(computers);
    OpenDropDown(computers);
    // Two listings for four openings: one per box, and a failure is not retried.
    EXPECT_EQ(2, server.refusing.listings);
    EXPECT_TRUE(DropDownEntries(users).empty());
    EXPECT_TRUE(DropDownEntries(computers).empty());
}

TEST_F(CurrentUserDlgTest, FailedResolutionShowsWhatTheServerLeftAnEmptyGroupAndUnknown)
{
    RefusingFileObjects server;
    // The dialog puts this name in the user box.
    server.windowsUser = "carol";
    HWND window = Open(&server, NotAdministrator);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("carol", Text(window, IDC_CURRENT_USER_NAME));
    // The dialog asks with an empty group, a source of 0 and a size of 259.
    EXPECT_EQ("", server.refusing.receivedGroup);
    EXPECT_EQ(0u, server.refusing.receivedSource);
    EXPECT_EQ(259u, server.refusing.receivedSize);
    // On failure, the group stays empty and the source reads Unknown.
    EXPECT_EQ("", Text(window, IDC_CURRENT_USER_GROUP));
    EXPECT_EQ("Unknown", Text(window, IDC_CURRENT_USER_SOURCE));
}

} // namespace
} // namespace info_test
