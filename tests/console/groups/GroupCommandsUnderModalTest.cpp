// The Group Manager's own commands (New, Delete, Duplicate, Set Default), from its
// menu and its toolbar, reaching it while a question of its own or its Duplicate
// dialog is up (another program's messages, or clicks queued before it came): none
// of them runs, so no group changes and nothing opens a second time.
#include "tests/console/groups/ThreeGroupsFixture.h"

#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"

namespace admin_test {
namespace {

constexpr char kDuplicateCaption[] = "Duplicate Group Settings";

// Every group command, as the menu and the toolbar send it, posted to the window
// and delivered by the loop of whatever is up.
void SendEveryGroupCommand(CGroupMgrDlg& window, const std::function<void()>& pump)
{
    for (WORD id : {ID_GM_NEW_GROUP, ID_GM_DELETE_GROUP, ID_GM_DUPLICATE_GROUP, ID_GM_SET_DEFAULT_GROUP})
        PostMessageA(window.handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    for (WORD id : {ID_GM_TB_NEW, ID_GM_TB_DELETE, ID_GM_TB_DUPLICATE, ID_GM_TB_SET_DEFAULT})
        PostMessageA(window.handle(), WM_COMMAND, MAKEWPARAM(id, 0),
                     reinterpret_cast<LPARAM>(window.Toolbar().handle()));
    pump();
}

TEST_F(GroupsTest, UnderItsDuplicateDialogTheWindowRunsNoneOfItsGroupCommands)
{
    Open();
    Tree().select(Group("Clerks"));
    bool anotherDuplicate = false;
    ModalAction action(owner, kDuplicateCaption, [&](HWND duplicate) {
        if (ModalAction::Runs() > 1) {
            anotherDuplicate = true;
        } else {
            SendEveryGroupCommand(*dialog, [this] { PumpPending(); });
        }
        SendMessageA(GetDlgItem(duplicate, IDCANCEL), BM_CLICK, 0, 0);
    });
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_DUPLICATE,
                 reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    PumpPending();

    EXPECT_EQ(1, ModalAction::Runs());
    EXPECT_FALSE(anotherDuplicate) << "a second Duplicate dialog opened over the first";
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_EQ("Sales", DefaultGroup());
    EXPECT_TRUE(fakeUser.told.empty());
}

TEST_F(GroupsTest, UnderAQuestionOfItsOwnTheWindowRunsNoneOfItsGroupCommands)
{
    WriteGroupData({"GROUP\tA", "DEFAULT\tA"});
    Open();
    Tree().select(Group("A"));
    ModalAction action(owner, kDuplicateCaption,
                       [](HWND duplicate) { SendMessageA(GetDlgItem(duplicate, IDCANCEL), BM_CLICK, 0, 0); });
    fakeUser.whileUp = [this](const vos_test::ToldBox&) {
        if (fakeUser.told.size() == 1)
            SendEveryGroupCommand(*dialog, [this] { PumpPending(); });
    };
    // The only group cannot go: the window says so, and the box is up meanwhile.
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_DELETE, reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    PumpPending();

    EXPECT_EQ(1u, fakeUser.told.size()) << "a command under the box asked again";
    EXPECT_EQ(0, ModalAction::Runs()) << "Duplicate opened under the box";
    EXPECT_EQ((std::vector<std::string>{"A"}), ServerGroups());
}

} // namespace
} // namespace admin_test
