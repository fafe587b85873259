// A group that another console removed while the Group Manager shows it: a rename,
// a delete or a Duplicate onto it says that the group no longer exists, lists the
// groups again, and writes no settings file for it.
#include "tests/console/groups/ThreeGroupsFixture.h"

#include "outside/language/dialogs/GroupManagerIds.h"

namespace {

using admin_test::GroupsTest;

constexpr char kClerksGone[] =
    "The group \"Clerks\" no longer exists: another console has deleted or renamed it. The groups are listed again.";

class GoneGroupTest : public GroupsTest {
protected:
    void SetUp() override
    {
        GroupsTest::SetUp();
        Open();
        console.logLines.clear();
        // Another console removes Clerks; its settings file stays where it was.
        ASSERT_EQ(S_OK, groups->RemoveGroup("Clerks"));
    }

    // Told once, the tree listed again as the location holds it, nothing stored
    // changed and no settings file written.
    void ExpectToldAndListedAgain()
    {
        ASSERT_EQ(1u, fakeUser.told.size());
        EXPECT_EQ(kClerksGone, fakeUser.told[0].text);
        PumpPending();
        EXPECT_EQ((std::vector<std::string>{"admins", "Sales"}), GroupItems());
        EXPECT_EQ((std::vector<std::string>{"Sales", "admins"}), ServerGroups());
        EXPECT_EQ("clerks firewall", ReadFile("Clerks.fw"));
        EXPECT_EQ("<missing>", ReadFile("Clerks.av"));
        EXPECT_TRUE(console.logLines.empty());
    }
};

TEST_F(GoneGroupTest, ARenameSaysTheGroupIsGone)
{
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Group("Clerks")));
    SubmitEdit("Tellers");
    ExpectToldAndListedAgain();
    EXPECT_EQ("<missing>", ReadFile("Tellers.fw"));
}

TEST_F(GoneGroupTest, ADeleteSaysTheGroupIsGone)
{
    ClickItem(Group("Clerks"));
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_DELETE, reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    ExpectToldAndListedAgain();
}

TEST_F(GoneGroupTest, ADuplicateOntoItWritesNoFileForIt)
{
    ClickItem(Group("Sales"));
    admin_test::ModalAction action(owner, "Duplicate Group Settings", [](HWND window) {
        SetWindowTextA(GetDlgItem(window, IDC_DUPLICATE_DESTINATION), "Clerks");
        SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    });
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_DUPLICATE,
                 reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    EXPECT_EQ(1, admin_test::ModalAction::Runs());
    ExpectToldAndListedAgain();
}

} // namespace
