// The group file under a group manager that keeps what it read: lines that repeat
// a group or a member, and the file changed by another server object, replaced or
// removed from outside, or impossible to write.
#include "tests/suite/fileobjects/GroupListingsFixture.h"

#include "handles/WinHandles.h"

#include <string>
#include <vector>

namespace {

using fileobjects_test::Entry;

class GroupFileTest : public fileobjects_test::GroupsTest {
protected:
    std::string DataFile() const { return folder_->file("fogroups.dat"); }

    std::vector<Entry> Members(const char* group)
    {
        return List([&](GroupList* l) { return groups_->EnumMembers(group, l); });
    }

    static std::string UserGroup(IGroupManager* groups, const char* user)
    {
        bool found = false;
        char group[260] = {};
        EXPECT_EQ(S_OK, groups->FindUserGroup(user, &found, group));
        return found ? group : "<none>";
    }
};

TEST_F(GroupFileTest, LinesThatRepeatAGroupOrAMemberKeepTheFirst)
{
    WriteWholeFile(DataFile(),
                   "VOSGROUPS\t1\r\n"
                   "DEFAULT\tsales\r\n"
                   "USER\tSales\tearly\r\n"
                   "GROUP\tSales\r\n"
                   "GROUP\tSALES\r\n"
                   "GROUP\tClerks\r\n"
                   "USER\tsales\talice\r\n"
                   "USER\tClerks\tALICE\r\n"
                   "USER\tClerks\tbob\r\n"
                   "USER\tNowhere\tcarol\r\n"
                   "COMPUTER\tClerks\talice\r\n"
                   "COMPUTER\tSales\tPC1\r\n"
                   "COMPUTER\tclerks\tpc1\r\n"
                   "USER\tClerks\tbob\r\n");
    EXPECT_EQ((std::vector<std::string>{"Sales", "Clerks"}), GroupNames());
    EXPECT_EQ("Sales", DefaultGroup());
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, "alice", ""}, {kDirectoryComputer, "PC1", ""}}), Members("SALES"));
    // A user and a computer of one name are two members.
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, "bob", ""}, {kDirectoryComputer, "alice", ""}}), Members("clerks"));
    EXPECT_EQ("<none>", UserGroup(groups_, "early"));
    EXPECT_EQ("<none>", UserGroup(groups_, "carol"));
    EXPECT_EQ("Sales", UserGroup(groups_, "Alice"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP), groups_->AddUser("Clerks", "aLiCe"));
    EXPECT_EQ(S_FALSE, groups_->AddComputer("CLERKS", "ALICE"));
}

TEST_F(GroupFileTest, ADefaultNamingNoGroupIsNoDefault)
{
    WriteWholeFile(DataFile(),
                   "VOSGROUPS\t1\r\n"
                   "GROUP\tSales\r\n"
                   "DEFAULT\tGone\r\n");
    EXPECT_EQ("<none>", DefaultGroup());
    EXPECT_EQ((std::vector<std::string>{"Sales"}), GroupNames());
}

TEST_F(GroupFileTest, LinesWithANulByteAreSkippedLikeOtherMalformedLines)
{
    // Zero bytes are what a damaged disk block reads back as.
    const char text[] = "VOSGROUPS\t1\r\n"
                        "GROUP\tSa\0les\r\n"
                        "GROUP\tClerks\r\n"
                        "DEFAULT\tClerks\0\r\n"
                        "USER\tClerks\tbob\0\r\n"
                        "COMPUTER\tClerks\tPC1\r\n"
                        "DIR\t2\t\tda\0ve\r\n"
                        "DIR\t2\t\terin\r\n";
    WriteWholeFile(DataFile(), std::string(text, sizeof text - 1));
    EXPECT_EQ((std::vector<std::string>{"Clerks"}), GroupNames());
    EXPECT_EQ("<none>", DefaultGroup());
    EXPECT_EQ((std::vector<Entry>{{kDirectoryComputer, "PC1", ""}}), Members("Clerks"));
    EXPECT_EQ((std::vector<Entry>{{kDirectoryUser, "erin", "erin"}}),
              List([&](GroupList* l) { return groups_->EnumDirectory("", l); }));
    // Nothing is listed that no call can reach: one "Sa" after adding it, not two.
    EXPECT_EQ(S_OK, groups_->AddGroup("Sa"));
    EXPECT_EQ((std::vector<std::string>{"Clerks", "Sa"}), GroupNames());
}

TEST_F(GroupFileTest, EveryChangeOfAnotherServerObjectIsSeen)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("Team-a"));
    ASSERT_EQ(S_OK, groups_->AddUser("Team-a", "frank"));
    FileObjectsPtr other = CreateFileObjects();
    ASSERT_NO_FATAL_FAILURE(BindToFolder(other.get()));
    IGroupManager* otherGroups = nullptr;
    ASSERT_EQ(S_OK, other->GetGroupManager(&otherGroups));
    const std::size_t size = ReadWholeFile(DataFile()).size();
    // Renames back and forth between names of one length, as fast as they go: the
    // file keeps its size, and its time stamp may well stay the same too.
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ("Team-a", UserGroup(groups_, "frank"));
        ASSERT_EQ(S_OK, otherGroups->RenameGroup("Team-a", "Team-b"));
        ASSERT_EQ((std::vector<std::string>{"Team-b"}), GroupNames());
        ASSERT_EQ("Team-b", UserGroup(groups_, "frank"));
        ASSERT_EQ(S_OK, groups_->RenameGroup("Team-b", "Team-a"));
        ASSERT_EQ("Team-a", UserGroup(otherGroups, "frank"));
    }
    EXPECT_EQ(size, ReadWholeFile(DataFile()).size());
}

TEST_F(GroupFileTest, AFileReplacedOrRemovedFromOutsideIsReadAgain)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("Before"));
    ASSERT_EQ((std::vector<std::string>{"Before"}), GroupNames());
    WriteWholeFile(DataFile(), "VOSGROUPS\t1\r\nGROUP\tAfter\r\nGROUP\tMore\r\nUSER\tMore\tgina\r\n");
    EXPECT_EQ((std::vector<std::string>{"After", "More"}), GroupNames());
    EXPECT_EQ("More", UserGroup(groups_, "gina"));
    ASSERT_TRUE(DeleteFileA(DataFile().c_str()));
    // Without the file the location starts fresh again.
    EXPECT_TRUE(GroupNames().empty());
    EXPECT_EQ("<none>", UserGroup(groups_, "gina"));
    WriteWholeFile(DataFile(), "not a group file");
    HRESULT hr = S_OK;
    EXPECT_TRUE(List([&](GroupList* l) { return groups_->EnumGroups(l); }, &hr).empty());
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT), hr);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT), groups_->AddGroup("Lost"));
}

TEST_F(GroupFileTest, AChangeThatCannotBeSavedIsNotKept)
{
    ASSERT_EQ(S_OK, groups_->AddGroup("Kept"));
    // Another program reads the file and lets nobody replace it meanwhile.
    handles::FileHandle reader(
        CreateFileA(DataFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader.valid());
    const HRESULT hr = groups_->AddGroup("Unsaved");
    reader.reset();
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_EQ((std::vector<std::string>{"Kept"}), GroupNames());
    EXPECT_EQ(S_OK, groups_->AddGroup("Unsaved"));
    EXPECT_EQ((std::vector<std::string>{"Kept", "Unsaved"}), GroupNames());
}

} // namespace
