// The menu's commands that open windows of their own, run as the frame runs them
// (RunFrameCommand) over a console the test hands in: the window opens owned by the
// window that was active, the user closes it, and what the frame does after it
// follows or not. These tests activate windows, so they run alone.
#include "console/frame/FrameCommands.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/ConsolePrivilegeIds.h"
#include "outside/PrivilegeTypes.h"
#include "outside/language/dialogs/AboutDialog.h"
#include "tests/console/frame/InfoDialogFixture.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FakeUser.h"

namespace info_test {
namespace {

// The fake console's caption; message boxes from the commands are expected to carry it.
constexpr char kTitle[] = "Console title";
// The note expected before the Group Manager opens while the network is down.
constexpr char kTemporaryChangesText[] = "Please Note: Any changes made here are temporary and will be overwritten "
                                         "when the network connection is restored.";

// Escape pressed where the focus is, handed to the dialog manager by the dialog's loop.
void PressEscape(HWND dialog)
{
    // Posted, not sent, so the timer callback returns; the dialog's loop then delivers Escape to
    // the focused control, or to the dialog when nothing has focus.
    HWND focus = GetFocus();
    PostMessageA(focus != nullptr ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
}

class WindowCommandsTest : public InfoDialogTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first: registry redirection and the host's site.
        InfoDialogTest::SetUp();
        // Two groups to list, and view and modify granted for groups and server settings, so the
        // commands run with these privileges.
        files.groupManager.groups = {"Default", "Sales"};
        privileges.grants[kPrivGroups] = PrivilegeView | PrivilegeModify;
        privileges.grants[kPrivConfigureServer] = PrivilegeView | PrivilegeModify;
        owner = CommandOwner();
        ASSERT_NE(nullptr, owner);
        // Made foreground and active so it is the active window when the command arrives, the one
        // new windows should be owned by.
        SetForegroundWindow(owner);
        SetActiveWindow(owner);
        targets.frame = owner;
        targets.snapins = &host;
        // checkGroup records each argument and followStorageChange counts its calls, so tests can
        // tell what followed the window.
        targets.checkGroup = [this](bool ask) { groupChecks.push_back(ask); };
        targets.followStorageChange = [this] { ++storageFollowUps; };
    }

    // The window active when a command arrives. One for the whole run: Wine takes
    // seconds to close a shown window on a display without a window manager.
    static HWND CommandOwner()
    {
        // A function-local static: created on first use, never destroyed, and shared by every
        // test.
        static HWND window = CreateWindowExA(0, "STATIC", "command owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        return window;
    }

    app_test::FakeFileObjects files;
    app_test::FakePrivilegeObject privileges;
    vos_test::FakeConsole console{&files, &privileges, kTitle};
    vos_test::FakeUser user;
    FrameCommandTargets targets{console};
    HWND owner = nullptr;
    std::vector<bool> groupChecks;
    int storageFollowUps = 0;
};

TEST_F(WindowCommandsTest, GroupManagerOpensOverTheConsoleAndTheGroupIsCheckedAfterIt)
{
    // With the network down the command is expected to test the connection and show the
    // temporary-changes note before opening.
    targets.networkUp = false;
    HWND ownerSeen = nullptr;
    std::size_t boxesBeforeOpen = 0;
    ModalScript script({{"Group Manager", [&](HWND dialog) {
                             ownerSeen = GetWindow(dialog, GW_OWNER);
                             // Counts the boxes shown by the time the window is up, to tell them
                             // from any shown after it closed.
                             boxesBeforeOpen = user.told.size();
                             PressEscape(dialog);
                         }}});

    EXPECT_TRUE(RunFrameCommand(targets, ID_NETWORK_GROUP_MANAGER));

    EXPECT_TRUE(script.finished());
    EXPECT_EQ(owner, ownerSeen);
    ASSERT_FALSE(files.calls.empty());
    EXPECT_EQ("TestConnection(0)", files.calls.front());
    // Exactly one box came before the window: the note, with the console's title.
    ASSERT_EQ(1u, boxesBeforeOpen);
    EXPECT_EQ(kTemporaryChangesText, user.told[0].text);
    EXPECT_EQ(kTitle, user.told[0].caption);
    // The window listed the groups of the console's own servers.
    EXPECT_NE(files.groupManager.calls.end(),
              std::find(files.groupManager.calls.begin(), files.groupManager.calls.end(), "EnumGroups"));
    // Once the window closed, the group was checked once, with false.
    EXPECT_EQ(std::vector<bool>{false}, groupChecks);
}

struct GroupManagerEndCase {
    const char* name;
    // What the window does: its end code, or throws when throws is set.
    INT_PTR endCode;
    const char* throws;
    std::vector<std::string> told;
    std::vector<bool> groupChecks;
};

// Makes gtest print the case's name in test output instead of its raw bytes.
void PrintTo(const GroupManagerEndCase& c, std::ostream* out)
{
    *out << c.name;
}

class GroupManagerEndTest : public WindowCommandsTest, public ::testing::WithParamInterface<GroupManagerEndCase> {};

TEST_P(GroupManagerEndTest, WhatFollowsTheWindowDependsOnHowItEnded)
{
    const GroupManagerEndCase& c = GetParam();
    std::vector<HWND> ownersSeen;
    // Stands in for the window: records the owner it got, then throws or returns the case's end
    // code.
    targets.groupManager = [&](HWND windowOwner) -> INT_PTR {
        ownersSeen.push_back(windowOwner);
        if (c.throws != nullptr)
            throw std::runtime_error(c.throws);
        return c.endCode;
    };

    EXPECT_TRUE(RunFrameCommand(targets, ID_NETWORK_GROUP_MANAGER));

    // The window was asked for once, owned by the window that was active.
    EXPECT_EQ(std::vector<HWND>{owner}, ownersSeen);
    std::vector<std::string> told;
    // Every box must be an error box with the console's title, owned by the active window; the
    // same texts must also reach the console's log.
    for (const vos_test::ToldBox& box : user.told) {
        told.push_back(box.text);
        EXPECT_EQ(kTitle, box.caption);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), box.type);
        EXPECT_EQ(owner, box.owner);
    }
    EXPECT_EQ(c.told, told);
    EXPECT_EQ(c.told, console.logLines);
    EXPECT_EQ(c.groupChecks, groupChecks);
}

// Closed with IDCANCEL: the group is checked, no box; -1: no check and no box; thrown: an error
// box with the message after a fixed lead-in, logged, and the group still checked.
INSTANTIATE_TEST_SUITE_P(Ends, GroupManagerEndTest,
                         ::testing::Values(GroupManagerEndCase{"Closed", IDCANCEL, nullptr, {}, {false}},
                                           GroupManagerEndCase{"NeverMade", -1, nullptr, {}, {}},
                                           GroupManagerEndCase{
                                               "Threw",
                                               0,
                                               "the group data could not be read",
                                               {"The Group Manager stopped because of an error: the group data could "
                                                "not be read"},
                                               {false}}),
                         [](const ::testing::TestParamInfo<GroupManagerEndCase>& info) { return info.param.name; });

struct SettingsCloseCase {
    const char* name;
    bool escape; // else the Cancel button
};

class NetworkSettingsCommandTest : public WindowCommandsTest,
                                   public ::testing::WithParamInterface<SettingsCloseCase> {};

TEST_P(NetworkSettingsCommandTest, ClosedWithoutAnAttachTheConsoleStaysWhereItWas)
{
    HWND ownerSeen = nullptr;
    ModalScript script({{"Network Configuration", [&](HWND dialog) {
                             ownerSeen = GetWindow(dialog, GW_OWNER);
                             if (GetParam().escape)
                                 PressEscape(dialog);
                             else
                                 PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                         }}});

    EXPECT_TRUE(RunFrameCommand(targets, ID_NETWORK_SETTINGS));

    EXPECT_TRUE(script.finished());
    EXPECT_EQ(owner, ownerSeen);
    // Neither escape nor Cancel may lead to a storage follow-up or a group check.
    EXPECT_EQ(0, storageFollowUps);
    EXPECT_TRUE(groupChecks.empty());
}

INSTANTIATE_TEST_SUITE_P(Closes, NetworkSettingsCommandTest,
                         ::testing::Values(SettingsCloseCase{"Escape", true}, SettingsCloseCase{"Cancel", false}),
                         [](const ::testing::TestParamInfo<SettingsCloseCase>& info) { return info.param.name; });

TEST_F(WindowCommandsTest, AboutListsTheSnapinsOfTheTargetsHost)
{
    // One sample snap-in is loaded in the targets' host, so the About list should name just that
    // one.
    samples.Add("Alpha");
    ASSERT_TRUE(host.LoadSnapins());
    HWND ownerSeen = nullptr;
    std::vector<Row> rows;
    ModalScript script({{"About Ostrelle", [&](HWND dialog) {
                             ownerSeen = GetWindow(dialog, GW_OWNER);
                             // Only the first column is read, the snap-ins' names.
                             rows = ListRows(GetDlgItem(dialog, IDC_ABOUT_COMPONENTS), 1);
                             PressEscape(dialog);
                         }}});

    EXPECT_TRUE(RunFrameCommand(targets, ID_HELP_ABOUT));

    EXPECT_TRUE(script.finished());
    EXPECT_EQ(owner, ownerSeen);
    EXPECT_EQ(std::vector<Row>{Row{"Alpha"}}, rows);
    // No message box is shown around the About window.
    EXPECT_TRUE(user.told.empty());
}

} // namespace
} // namespace info_test
