// IGroupManager of a folder location: group names, members, default group,
// resolution order, directory and LDAP settings.
#include "tests/suite/fileobjects/GroupListingsFixture.h"

#include <cstring>
#include <vector>

#include "suite/fileobjects/StandInSettings.h"

namespace {

using fileobjects_test::Entry;
using fileobjects_test::GroupsTest;

// Names compare without regard to case but keep the letters of their first add. GroupNames lists
// them in the order they were added, so "Sales 2" comes after "Sales".
TEST_F(GroupsTest, GroupNamesAreUniqueWithoutRegardToCase)
{
    EXPECT_EQ(S_OK, groups_->AddGroup("Sales"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), groups_->AddGroup("SALES"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), groups_->AddGroup("sales"));
    EXPECT_EQ(S_OK, groups_->AddGroup("Sales 2"));
    EXPECT_EQ((std::vector<std::string>{"Sales", "Sales 2"}), GroupNames());
}

// Case folding covers letters beyond ASCII too. 0xe9 and 0xc9 count as one letter when adding,
// renaming, setting the default, adding members and removing.
TEST_F(GroupsTest, LettersBeyondAsciiAreOneLetterInEitherCase)
{
    // "Caf\xe9" and "CAF\xc9" name one settings file "Caf\xe9.fw" on Windows: two
    // groups of these names would share their settings.
    ASSERT_EQ(S_OK, groups_->AddGroup("Caf\xe9"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), groups_->AddGroup("CAF\xc9"));
    ASSERT_EQ(S_OK, groups_->AddGroup("Other"));
    // A rename is refused with the same code as an add when the new name matches another group in
    // other letters.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), groups_->RenameGroup("Other", "caf\xc9"));
    ASSERT_EQ(S_OK, groups_->SetDefaultGroup("CAF\xc9"));
    // The default is reported in the group's stored spelling, not the spelling passed to
    // SetDefaultGroup.
    EXPECT_EQ("Caf\xe9", DefaultGroup());
    ASSERT_EQ(S_OK, groups_->AddUser("CAF\xc9", "Jos\xe9"));
    // Adding a member again to its own group, in other letters, gives S_FALSE. Adding it to a
    // different group is refused with ERROR_MEMBER_IN_GROUP.
    EXPECT_EQ(S_FALSE, groups_->AddUser("Caf\xe9", "JOS\xc9"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP), groups_->AddUser("Other", "jos\xc9"));
    // Removing the default group also clears the default, as the next two checks show.
    ASSERT_EQ(S_OK, groups_->RemoveGroup("cAF\xc9"));
    EXPECT_EQ((std::vector<std::string>{"Other"}), GroupNames());
    EXPECT_EQ("<none>", DefaultGroup());
}

TEST_F(GroupsTest, ForbiddenCharactersAndEmptyNamesAreRefused)
{
    // Each refused name is empty or holds a character that cannot appear in a Windows file name.
    // Tab and line feed are refused as well; they are the field and line separators of the data
    // file.
    const char* const refused[] = {"",     "a\\b", "a/b", "a:b", "a*b",    "a?b",
                                   "a\"b", "a<b",  "a>b", "a|b", "tab\tx", "line\nx"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_NAME), groups_->AddGroup(name));
    }
    // A null name gets the same code as an empty one.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_NAME), groups_->AddGroup(nullptr));
    ASSERT_EQ(S_OK, groups_->AddGroup("Base"));
    // RenameGroup checks the new name by the same rules as AddGroup.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_NAME), groups_->RenameGroup("Base", "Ba:se"));
    // Dots and blanks are fine.
    EXPECT_EQ(S_OK, groups_->AddGroup("Dept. A b"));
    EXPECT_EQ((std::vector<std::string>{"Base", "Dept. A b"}), GroupNames());
}

TEST_F(GroupsTest, DefaultGroupIsSetGotAndFollowsItsGroup)
{
    EXPECT_EQ("<none>", DefaultGroup());
    ASSERT_EQ(S_OK, groups_->AddGroup("Default"));
    ASSERT_EQ(S_OK, groups_->AddGroup("Other"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), groups_->SetDefaultGroup("Missing"));
    EXPECT_EQ("<none>", DefaultGroup());
    ASSERT_EQ(S_OK, groups_->SetDefaultGroup("other"));
    EXPECT_EQ("Other", DefaultGroup());
    // Five bytes cannot hold "Other" plus its terminating NUL, which is six bytes, so
    // GetDefaultGroup reports ERROR_INSUFFICIENT_BUFFER.
    char small[5];
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), groups_->GetDefaultGroup(small, sizeof small));
    // The default follows its group through a rename. Removing the group, matched without regard
    // to case, clears the default.
    ASSERT_EQ(S_OK, groups_->RenameGroup("Other", "Renamed"));
    EXPECT_EQ("Renamed", DefaultGroup());
    ASSERT_EQ(S_OK, groups_->RemoveGroup("renamed"));
    EXPECT_EQ("<none>", DefaultGroup());
    EXPECT_EQ((std::vector<std::string>{"Default"}), GroupNames());
}

TEST_F(GroupsTest, RenameKeepsMembersAndChecksTheNewName)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("Old"));
    ASSERT_EQ(S_OK, groups_->AddGroup("Taken"));
    ASSERT_EQ(S_OK, groups_->AddUser("Old", "alice"));
    ASSERT_EQ(S_OK, groups_->AddComputer("Old", "PC01"));
    // The clash check ignores case, so "TAKEN" hits "Taken". An unknown old name gives
    // ERROR_NOT_FOUND.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), groups_->RenameGroup("Old", "TAKEN"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), groups_->RenameGroup("Nope", "New"));
    // The old name is matched without regard to case. The members move with the group, as
    // EnumMembers and FindUserGroup under the new name show. Group members carry an empty path.
    ASSERT_EQ(S_OK, groups_->RenameGroup("old", "New"));
    EXPECT_EQ((std::vector<std::string>{"New", "Taken"}), GroupNames());
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, "alice", ""}, {kDirectoryComputer, "PC01", ""}}),
              List([&](GroupList* l) { return groups_->EnumMembers("new", l); }));
    bool found = false;
    char group[260] = {};
    EXPECT_EQ(S_OK, groups_->FindUserGroup("ALICE", &found, group));
    EXPECT_TRUE(found);
    EXPECT_STREQ("New", group);
    // A rename to the group's own name in other letters is a rename.
    ASSERT_EQ(S_OK, groups_->RenameGroup("New", "NEW"));
    EXPECT_EQ((std::vector<std::string>{"NEW", "Taken"}), GroupNames());
}

TEST_F(GroupsTest, MembersBelongToOneGroup)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("A"));
    ASSERT_EQ(S_OK, groups_->AddGroup("B"));
    ASSERT_EQ(S_OK, groups_->AddUser("A", "bob"));
    // Adding to the same group again, in other letters, is S_FALSE. Adding to another group is
    // refused, and an unknown group gives ERROR_NOT_FOUND.
    EXPECT_EQ(S_FALSE, groups_->AddUser("a", "BOB"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP), groups_->AddUser("B", "Bob"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), groups_->AddUser("C", "carol"));
    // Removing from a group the member is not in fails with ERROR_MEMBER_NOT_IN_GROUP and leaves
    // bob in A. Only after his removal from A may he join B.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MEMBER_NOT_IN_GROUP), groups_->RemoveUser("B", "bob"));
    ASSERT_EQ(S_OK, groups_->RemoveUser("A", "Bob"));
    ASSERT_EQ(S_OK, groups_->AddUser("B", "bob"));
    ASSERT_EQ(S_OK, groups_->AddComputer("A", "PC1"));
    ASSERT_EQ(S_OK, groups_->AddComputer("B", "PC2"));

    // EnumUsers and EnumComputers list members across all groups; bob shows once because he now
    // sits only in B.
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, "bob", ""}}),
              List([&](GroupList* l) { return groups_->EnumUsers(l); }));
    EXPECT_EQ((std::vector<Entry>{{kDirectoryComputer, "PC1", ""}, {kDirectoryComputer, "PC2", ""}}),
              List([&](GroupList* l) { return groups_->EnumComputers(l); }));
    HRESULT hr = S_OK;
    // The list for an unknown group comes back empty, and the call's result is ERROR_NOT_FOUND.
    EXPECT_TRUE(List([&](GroupList* l) { return groups_->EnumMembers("C", l); }, &hr).empty());
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), hr);

    // found starts as true, so the next check proves the call sets it false for a computer in no
    // group, while still returning S_OK.
    bool found = true;
    char group[260] = "unchanged";
    EXPECT_EQ(S_OK, groups_->FindComputerGroup("pc3", &found, group));
    EXPECT_FALSE(found);
    EXPECT_EQ(S_OK, groups_->FindComputerGroup("pc2", &found, group));
    EXPECT_TRUE(found);
    EXPECT_STREQ("B", group);
}

TEST_F(GroupsTest, ResolveTakesComputerThenUserThenDefault)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("ByComputer"));
    ASSERT_EQ(S_OK, groups_->AddGroup("ByUser"));
    ASSERT_EQ(S_OK, groups_->AddGroup("Fallback"));
    char group[260];
    DWORD source = 0;
    // With no memberships and no default, resolution fails. 259 is the buffer size, one less than
    // the array.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), groups_->ResolveGroup("dave", "PC9", group, 259, &source));
    ASSERT_EQ(S_OK, groups_->SetDefaultGroup("Fallback"));

    struct Step {
        const char* user;
        const char* computer;
        const char* group;
        DWORD source;
    };
    ASSERT_EQ(S_OK, groups_->AddUser("ByUser", "dave"));
    ASSERT_EQ(S_OK, groups_->AddComputer("ByComputer", "PC9"));
    // A computer membership wins over a user membership (dave on PC9). A user membership applies
    // when the computer has none (DAVE on pc1). The default applies only when neither matches
    // (erin on pc1). All names match without regard to case.
    const Step steps[] = {
        {"dave", "PC9", "ByComputer", kGroupFromComputer},
        {"DAVE", "pc1", "ByUser", kGroupFromUser},
        {"erin", "pc9", "ByComputer", kGroupFromComputer},
        {"erin", "pc1", "Fallback", kGroupFromDefault},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.user) + "@" + s.computer);
        // source is reset each round so a value left from the previous step cannot pass the check.
        source = 0;
        ASSERT_EQ(S_OK, groups_->ResolveGroup(s.user, s.computer, group, 259, &source));
        EXPECT_STREQ(s.group, group);
        EXPECT_EQ(s.source, source);
    }

    // No names: the current Windows user on this computer.
    char computer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof computer;
    ASSERT_TRUE(GetComputerNameA(computer, &size));
    ASSERT_EQ(S_OK, groups_->AddComputer("ByComputer", computer));
    source = 0;
    // Null names mean the current Windows user on this computer. This computer was just added to
    // ByComputer, so the source is the computer.
    ASSERT_EQ(S_OK, groups_->ResolveGroup(nullptr, nullptr, group, 259, &source));
    EXPECT_STREQ("ByComputer", group);
    EXPECT_EQ(static_cast<DWORD>(kGroupFromComputer), source);
    // Five bytes cannot hold "ByComputer" plus its NUL, which is eleven bytes.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
              groups_->ResolveGroup(nullptr, nullptr, group, 5, &source));
}

TEST_F(GroupsTest, ChangesAreSharedBetweenServerObjects)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("Shared"));
    FileObjectsPtr other = CreateFileObjects();
    ASSERT_NO_FATAL_FAILURE(BindToFolder(other.get()));
    IGroupManager* otherGroups = nullptr;
    ASSERT_EQ(S_OK, other->GetGroupManager(&otherGroups));
    // A second object bound to the same folder adds the member. groups_ then finds it, with the
    // group in its stored spelling.
    ASSERT_EQ(S_OK, otherGroups->AddUser("shared", "frank"));
    bool found = false;
    char group[260] = {};
    EXPECT_EQ(S_OK, groups_->FindUserGroup("frank", &found, group));
    EXPECT_TRUE(found);
    EXPECT_STREQ("Shared", group);
}

TEST_F(GroupsTest, DirectoryIsReadFromTheLocationsDataFile)
{
    // Start from an own directory: containers, a group with members, nested paths.
    WriteWholeFile(folder_->file("fogroups.dat"),
                   "VOSGROUPS\t1\r\n"
                   "GROUP\tStaff\r\n"
                   "DIR\t5\t\tSales\r\n"
                   "DIR\t2\tSales\tgina\r\n"
                   "DIR\t1\tSales\tSALES-PC\r\n"
                   "DIR\t3\tSales\tLeads\r\n"
                   "DIR\t2\tSales/Leads\thank\r\n"
                   "DIR\tx\t\tbroken line\r\n"
                   "DIR\t2\t\tivan\r\n");
    // Each DIR line holds a type code, a parent path and a name. An entry's path is the parent and
    // name joined by "/", or just the name at the root. The line with type "x" is skipped.
    EXPECT_EQ((std::vector<Entry>{{kDirectoryContainer, "Sales", "Sales"}, {kDirectoryUser, "ivan", "ivan"}}),
              List([&](GroupList* l) { return groups_->EnumDirectory("", l); }));
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, "gina", "Sales/gina"},
                                  {kDirectoryComputer, "SALES-PC", "Sales/SALES-PC"},
                                  {kDirectoryGroup, "Leads", "Sales/Leads"}}),
              List([&](GroupList* l) { return groups_->EnumDirectory("Sales", l); }));
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, "hank", "Sales/Leads/hank"}}),
              List([&](GroupList* l) { return groups_->EnumDirectory("Sales/Leads", l); }));
    HRESULT hr = S_OK;
    // An unknown container gives ERROR_NOT_FOUND. A leaf such as the user "ivan" gives an empty
    // list with S_OK.
    EXPECT_TRUE(List([&](GroupList* l) { return groups_->EnumDirectory("Nowhere", l); }, &hr).empty());
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), hr);
    EXPECT_TRUE(List([&](GroupList* l) { return groups_->EnumDirectory("ivan", l); }, &hr).empty());
    EXPECT_EQ(S_OK, hr);
    // Group changes keep the directory.
    ASSERT_EQ(S_OK, groups_->AddGroup("More"));
    // Adding a group rewrites the data file but keeps its DIR lines, so Sales still holds three
    // entries. The file's groups stay ahead of the new one.
    EXPECT_EQ(3u, List([&](GroupList* l) { return groups_->EnumDirectory("Sales", l); }).size());
    EXPECT_EQ((std::vector<std::string>{"Staff", "More"}), GroupNames());
}

TEST_F(GroupsTest, NewLocationHasASmallDirectoryOfThisComputer)
{
    char user[257];
    DWORD size = sizeof user;
    ASSERT_TRUE(GetUserNameA(user, &size));
    // With no data file, the root holds Users, Computers and Administrators. Users holds just the
    // current Windows user.
    EXPECT_EQ((std::vector<Entry>{{kDirectoryContainer, "Users", "Users"},
                                  {kDirectoryContainer, "Computers", "Computers"},
                                  {kDirectoryGroup, "Administrators", "Administrators"}}),
              List([&](GroupList* l) { return groups_->EnumDirectory("", l); }));
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, user, std::string("Users/") + user}}),
              List([&](GroupList* l) { return groups_->EnumDirectory("Users", l); }));
}

TEST_F(GroupsTest, ListNodesComeFromTheProcessHeap)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("G1"));
    GroupList list;
    ASSERT_EQ(S_OK, groups_->EnumGroups(&list));
    ASSERT_EQ(1u, list.size());
    // The list is circular around a head node. Its single node links both ways to that head.
    GroupListNode* node = list.head()->next;
    EXPECT_EQ(list.head(), node->prev);
    EXPECT_EQ(list.head(), node->next);
    // HeapSize returns (SIZE_T)-1 on failure, so a real size shows that the node and its name are
    // blocks of the process heap.
    EXPECT_NE(static_cast<SIZE_T>(-1), HeapSize(GetProcessHeap(), 0, node));
    EXPECT_NE(static_cast<SIZE_T>(-1), HeapSize(GetProcessHeap(), 0, node->entry.name));
    EXPECT_STREQ("G1", node->entry.name);
    // The caller may free an entry itself: unlink and free with the process heap.
    node->prev->next = node->next;
    node->next->prev = node->prev;
    HeapFree(GetProcessHeap(), 0, node->entry.name);
    HeapFree(GetProcessHeap(), 0, node->entry.path);
    HeapFree(GetProcessHeap(), 0, node);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(S_OK, groups_->FreeList(&list));
}

LdapSettings ExampleLdapSettings()
{
    // Zero-initialized, so the bytes after each copied string are NUL.
    LdapSettings settings{};
    strcpy(settings.server, "ldap.example.test");
    strcpy(settings.account, "reader");
    strcpy(settings.password, "S3cret-Pass");
    strcpy(settings.rootObject, "DC=example,DC=test");
    return settings;
}

void ExpectExampleLdapSettings(IGroupManager* groups, const char* password)
{
    LdapSettings read;
    // Filling with 'x' makes any field the call leaves unwritten or unterminated fail the string
    // checks.
    memset(&read, 'x', sizeof read);
    ASSERT_EQ(S_OK, groups->GetLdapSettings(&read));
    EXPECT_STREQ("ldap.example.test", read.server);
    EXPECT_STREQ("reader", read.account);
    EXPECT_STREQ(password, read.password);
    EXPECT_STREQ("DC=example,DC=test", read.rootObject);
}

TEST_F(GroupsTest, LdapPasswordIsStoredProtected)
{
    LdapSettings settings = ExampleLdapSettings();
    ASSERT_EQ(S_OK, groups_->SetLdapSettings(&settings));

    ExpectExampleLdapSettings(groups_, "S3cret-Pass");

    // No value of the stand-in's key holds the password's bytes.
    const std::string secret = "S3cret-Pass";
    // Every value of the settings key is enumerated until RegEnumValueA returns anything other
    // than ERROR_SUCCESS. The two sizes are reset each round because the call overwrites them.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(SettingsKey().handle(), i, name, &nameSize, nullptr, nullptr, data, &dataSize) !=
            ERROR_SUCCESS)
            break;
        // The raw bytes are searched, so the password is caught whether it is stored as text or
        // inside binary data.
        const std::string bytes(reinterpret_cast<char*>(data), dataSize);
        EXPECT_EQ(std::string::npos, bytes.find(secret)) << name;
    }

    // An empty password removes it.
    settings.password[0] = '\0';
    ASSERT_EQ(S_OK, groups_->SetLdapSettings(&settings));
    ExpectExampleLdapSettings(groups_, "");
}

TEST_F(GroupsTest, APasswordThatCannotBeUnprotectedLeavesTheOtherSettingsReadable)
{
    LdapSettings settings = ExampleLdapSettings();
    ASSERT_EQ(S_OK, groups_->SetLdapSettings(&settings));
    // Damaged, or protected by another Windows user (a profile copied elsewhere).
    const BYTE damaged[] = {1, 0, 0, 0, 0xd0, 0x8c, 0x9d, 0xdf, 0x01, 0x15};
    // The stored password value is overwritten directly with a short binary blob that cannot be
    // unprotected.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(SettingsKey().handle(), fileobjects::kValueLdapPassword, 0, REG_BINARY, damaged,
                             sizeof damaged));

    // The read still succeeds. The other fields stay intact and the password reads as empty.
    ExpectExampleLdapSettings(groups_, "");
    // Typing the password again mends it.
    ASSERT_EQ(S_OK, groups_->SetLdapSettings(&settings));
    ExpectExampleLdapSettings(groups_, "S3cret-Pass");
}

} // namespace
