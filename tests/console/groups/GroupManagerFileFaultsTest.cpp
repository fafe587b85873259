// Group changes whose settings files cannot follow, driven through the window: a
// read-only, locked or otherwise unwritable file takes the change back or is named
// to the user, and a new group never starts on a file an earlier group left behind.
#include "tests/console/groups/ThreeGroupsFixture.h"

#include "handles/WinHandles.h"

#include <cstring>

namespace {

using admin_test::GroupsTest;

// Adds to GroupsTest the read-only files a test made and an open handle on the group data, so that
// TearDown can undo both before the base teardown runs.
class FileFaultsTest : public GroupsTest {
protected:
    void TearDown() override
    {
        // The folder goes with the test; read-only files would stay behind.
        for (const auto& name : readOnly)
            SetFileAttributesA(storage.file(name).c_str(), FILE_ATTRIBUTE_NORMAL);
        // The handle is closed here, before the base teardown, rather than left until the member
        // is destroyed after it.
        pinned.reset();
        GroupsTest::TearDown();
    }

    // The name is recorded only once the attribute is set, so TearDown clears only what a test
    // made read-only; a failed ASSERT returns from this helper alone.
    void MakeReadOnly(const std::string& name)
    {
        ASSERT_TRUE(SetFileAttributesA(storage.file(name).c_str(), FILE_ATTRIBUTE_READONLY));
        readOnly.push_back(name);
    }

    // Renames through the tree's label edit, as a user would: the edit starts on the group's item,
    // then SubmitEdit types the name and presses Enter.
    void Rename(const std::string& group, const std::string& name)
    {
        Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Group(group)));
        SubmitEdit(name);
    }

    std::vector<std::string> readOnly;
    handles::FileHandle pinned;
};

// Tellers.fw is read-only, so Clerks.fw cannot be copied over it; the whole rename must be taken
// back with a single message.
TEST_F(FileFaultsTest, ARenameWhoseFileCannotReplaceALeftOverOneIsTakenBack)
{
    WriteFile("Tellers.fw", "left behind");
    MakeReadOnly("Tellers.fw");
    Open();
    HTREEITEM clerks = Group("Clerks");
    Rename("Clerks", "Tellers");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" was not renamed to \"Tellers\" and keeps its settings: the settings file "
              "\"Clerks.fw\" could not be copied to \"Tellers.fw\".",
              fakeUser.told[0].text);
    // The item handle taken before the rename still reads the old label, so the item was kept
    // rather than rebuilt.
    EXPECT_EQ("Clerks", Tree().itemText(clerks));
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_EQ("clerks firewall", ReadFile("Clerks.fw"));
    EXPECT_EQ("left behind", ReadFile("Tellers.fw"));
}

// With a share mode of 0, no other open of Clerks.fw succeeds while lock holds it, so the copy has
// no source.
TEST_F(FileFaultsTest, ARenameWhoseSourceIsLockedIsTakenBack)
{
    Open();
    handles::FileHandle lock(CreateFileA(storage.file("Clerks.fw").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    Rename("Clerks", "Clerks2");
    // Released before the checks, because ReadFile could not open the file otherwise.
    lock.reset();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" was not renamed to \"Clerks2\" and keeps its settings: the settings file "
              "\"Clerks.fw\" could not be copied to \"Clerks2.fw\".",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_EQ("clerks firewall", ReadFile("Clerks.fw"));
    EXPECT_EQ("<missing>", ReadFile("Clerks2.fw"));
}

// Only the .av target is blocked; the expected log shows that .fw moves first, the .av move fails,
// and the Tellers.fw already made is deleted, while .sp is never touched.
TEST_F(FileFaultsTest, OneOfThreeFilesFailingLeavesTheGroupWholeUnderItsOldName)
{
    specs = {".fw", ".av", ".sp"};
    WriteFile("Clerks.av", "clerks antivirus");
    WriteFile("Clerks.sp", "clerks spam");
    WriteFile("Tellers.av", "left behind");
    MakeReadOnly("Tellers.av");
    Open();
    // Cleared so the log holds only this rename's steps.
    console.logLines.clear();
    Rename("Clerks", "Tellers");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" was not renamed to \"Tellers\" and keeps its settings: the settings file "
              "\"Clerks.av\" could not be copied to \"Tellers.av\".",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_EQ("clerks firewall", ReadFile("Clerks.fw"));
    EXPECT_EQ("clerks antivirus", ReadFile("Clerks.av"));
    EXPECT_EQ("clerks spam", ReadFile("Clerks.sp"));
    EXPECT_EQ("<missing>", ReadFile("Tellers.fw"));
    EXPECT_EQ("<missing>", ReadFile("Tellers.sp"));
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - move Clerks.fw to Tellers.fw",
                                        "FileOp 0 - move Clerks.av to Tellers.av", "FileOp 0 - delete Tellers.fw"}),
              console.logLines);
}

// A read-only source does not stop the rename; no message is expected, and both files arrive under
// Sales2.
TEST_F(FileFaultsTest, AReadOnlySourceStillMovesAndNoLaterGroupTakesItOver)
{
    MakeReadOnly("Sales.fw");
    Open();
    Rename("Sales", "Sales2");
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ((std::vector<std::string>{"Sales2", "admins", "Clerks"}), ServerGroups());
    EXPECT_EQ("sales firewall", ReadFile("Sales2.fw"));
    EXPECT_EQ("sales antivirus", ReadFile("Sales2.av"));
    // The old file could not go: a new group of the old name must not start on it.
    ASSERT_EQ("sales firewall", ReadFile("Sales.fw"));
    // NewGroup leaves a label edit running on the new item, which SubmitEdit fills with "Sales",
    // so the new group tries to take over the Sales.fw that stayed.
    dialog->GroupCommands().NewGroup();
    SubmitEdit("Sales");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"New Group\" was not renamed to \"Sales\" and keeps its settings: the settings file "
              "\"New Group.fw\" could not be copied to \"Sales.fw\".",
              fakeUser.told[0].text);
    // The new group exists but stays under "New Group", with its own file.
    EXPECT_EQ((std::vector<std::string>{"Sales2", "admins", "Clerks", "New Group"}), ServerGroups());
    EXPECT_EQ("sales firewall", ReadFile("New Group.fw"));
}

// The read-only Clerks.fw survives the delete; the group goes from the server and the tree, and
// the message names the file.
TEST_F(FileFaultsTest, ADeletedGroupsFileThatStaysIsNamedAndNeverInherited)
{
    MakeReadOnly("Clerks.fw");
    Open();
    Tree().select(Group("Clerks"));
    dialog->GroupCommands().DeleteGroup();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" was deleted, but these of its settings files could not be removed and stay in "
              "the storage location (no new group takes them over): \"Clerks.fw\".",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins"}), ServerGroups());
    EXPECT_EQ(nullptr, dialog->FindGroupItem("Clerks"));
    // Cleared so the next count holds only the duplicate's message.
    fakeUser.told.clear();
    // A group of the same name made by Duplicate starts from the default's files,
    // which cannot replace the one left behind: it is not made.
    dialog->GroupCommands().DuplicateGroup("admins", "Clerks");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" was not made: the settings file \"Sales.fw\" could not be copied to "
              "\"Clerks.fw\".",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins"}), ServerGroups());
    EXPECT_EQ(nullptr, dialog->FindGroupItem("Clerks"));
    // No .av file is left under the name of a group that was not made.
    EXPECT_EQ("<missing>", ReadFile("Clerks.av"));
}

// New Group.sp was written before the window opened; making the group removes it and reports
// nothing, since the default supplies no .sp file.
TEST_F(FileFaultsTest, ANewGroupDropsAFileLeftUnderItsNameWhereTheDefaultHasNone)
{
    specs = {".fw", ".av", ".sp"};
    WriteFile("New Group.sp", "left behind");
    Open();
    dialog->GroupCommands().NewGroup();
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks", "New Group"}), ServerGroups());
    EXPECT_EQ("sales firewall", ReadFile("New Group.fw"));
    EXPECT_EQ("<missing>", ReadFile("New Group.sp"));
}

// Clerks already exists with a read-only Clerks.av; the duplicate replaces the .fw file but keeps
// that one and names it.
TEST_F(FileFaultsTest, ADuplicateNamesTheFilesThatCouldNotBeReplaced)
{
    WriteFile("Clerks.av", "clerks antivirus");
    MakeReadOnly("Clerks.av");
    Open();
    dialog->GroupCommands().DuplicateGroup("Sales", "Clerks");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" did not get all of the settings: the settings file \"Sales.av\" could not be "
              "copied to \"Clerks.av\". It keeps its own settings in these files.",
              fakeUser.told[0].text);
    EXPECT_EQ("sales firewall", ReadFile("Clerks.fw"));
    EXPECT_EQ("clerks antivirus", ReadFile("Clerks.av"));
}

// The system's words for an error, as a message quotes them.
std::string SystemText(HRESULT hr)
{
    // The buffer starts empty, so a failed FormatMessageA gives an empty result.
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr), 0, text,
                   sizeof text, nullptr);
    std::string result = text;
    // Trailing CR, LF, spaces and periods go because the message puts the text inside "(...)."; a
    // text ending in ".\r\n" loses all three characters.
    while (!result.empty() && std::strchr("\r\n .", result.back()) != nullptr)
        result.pop_back();
    return result;
}

// fogroups.dat is held open for reading with read sharing only, so no other open that writes or
// deletes it can succeed while pinned holds it; the fixture member closes it in TearDown even if
// an ASSERT ends the test.
TEST_F(FileFaultsTest, StorageThatRefusesChangesSaysSoForEveryGroupChange)
{
    Open();
    // Read by all, replaced by none: the group data can be read but never changed.
    pinned.reset(CreateFileA(storage.file("fogroups.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(pinned);
    // What the group manager answers now, whatever the change.
    const HRESULT refusal = groups->AddGroup("Probe");
    ASSERT_TRUE(FAILED(refusal));
    const std::string reason = " the storage location refused the change (" + SystemText(refusal) + ").";
    // Without system text, the reason would carry no error words; this requires some.
    ASSERT_NE("", SystemText(refusal));

    dialog->GroupCommands().NewGroup();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"New Group\" was not made:" + reason, fakeUser.told[0].text);
    EXPECT_EQ(nullptr, dialog->FindGroupItem("New Group"));

    fakeUser.told.clear();
    HTREEITEM clerks = Group("Clerks");
    // The rename is refused before any file moves, so Clerks.fw keeps its text.
    Rename("Clerks", "Tellers");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" was not renamed to \"Tellers\":" + reason, fakeUser.told[0].text);
    EXPECT_EQ("Clerks", Tree().itemText(clerks));
    EXPECT_EQ("clerks firewall", ReadFile("Clerks.fw"));

    fakeUser.told.clear();
    Tree().select(Group("admins"));
    dialog->GroupCommands().DeleteGroup();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"admins\" was not deleted:" + reason, fakeUser.told[0].text);
    EXPECT_NE(nullptr, dialog->FindGroupItem("admins"));

    fakeUser.told.clear();
    // The handle from the refused rename is reused, which also shows that the item stayed in
    // place.
    Tree().select(clerks);
    dialog->GroupCommands().SetDefaultGroup();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The group \"Clerks\" was not made the default group:" + reason, fakeUser.told[0].text);
    // The item keeps its kGroupTreeGroup kind after the refused default change.
    EXPECT_EQ(static_cast<DWORD>(kGroupTreeGroup), dialog->ItemKind(clerks));
    // None of the refused changes, the probe included, altered the server's group list.
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
}

} // namespace
