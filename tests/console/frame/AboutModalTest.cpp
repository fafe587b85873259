// The About box run modally as the Help menu runs it, with the File Versions dialog
// opened from it. These tests activate windows, so they run alone.
#include "console/frame/AboutDlg.h"

#include "console/frame/FrameCommands.h"

#include <string>
#include <vector>

#include "console/app/VOSApp.h"
#include "outside/language/dialogs/AboutDialog.h"
#include "outside/language/dialogs/CurrentUserDialog.h"
#include "outside/language/dialogs/FileVersionsDialog.h"
#include "tests/console/frame/InfoDialogFixture.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/FakeUser.h"

namespace info_test {
namespace {

using AboutModalTest = InfoDialogTest;

void Click(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

TEST_F(AboutModalTest, CloseEndsTheDialogWithTwo)
{
    CAboutDlg about(host);
    ModalScript script({{"About Ostrelle", [](HWND dialog) { Click(dialog, IDCANCEL); }}});
    EXPECT_EQ(2, about.DoModal(nullptr));
    EXPECT_TRUE(script.finished());
}

// File Versions closes with its button, then About with the Escape key.
TEST_F(AboutModalTest, FileVersionsOpensOwnedByTheAboutBoxAndClosesBackToIt)
{
    samples.Add("Alpha");
    ASSERT_TRUE(host.LoadSnapins());

    HWND aboutWindow = nullptr;
    HWND versionsOwner = nullptr;
    std::vector<TreeNode> tree;
    ModalScript script({
        {"About Ostrelle",
         [&](HWND dialog) {
             aboutWindow = dialog;
             Click(dialog, IDC_ABOUT_FILE_VERSIONS);
         }},
        {"File Versions",
         [&](HWND dialog) {
             versionsOwner = GetWindow(dialog, GW_OWNER);
             tree = TreeLevels(GetDlgItem(dialog, IDC_FILE_VERSIONS_FOLDERS));
             Click(dialog, IDCANCEL);
         }},
        {"About Ostrelle",
         [](HWND dialog) {
             HWND focus = GetFocus();
             PostMessageA(focus != nullptr ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
         },
         [] { return FindThreadDialog("File Versions") == nullptr; }},
    });
    CAboutDlg about(host);
    EXPECT_EQ(2, about.DoModal(nullptr));
    EXPECT_TRUE(script.finished());
    EXPECT_NE(nullptr, aboutWindow);
    EXPECT_EQ(aboutWindow, versionsOwner);
    ASSERT_EQ(4u, tree.size());
    EXPECT_EQ("Alpha", tree[0].text);
    EXPECT_EQ(std::vector<std::string>{samples.FolderPath() + "\\"}, tree[0].children);
}

TEST_F(AboutModalTest, HelpAboutAndCurrentUserInfoCommandsRunTheirDialogs)
{
    // Whether the warning comes depends on this Wine user's rights; it must never
    // be left waiting for an answer.
    vos_test::FakeUser fakeUser;
    bool aboutSeen = false;
    std::string sourceSeen;
    ModalScript script({
        {"About Ostrelle",
         [&](HWND dialog) {
             aboutSeen = true;
             Click(dialog, IDCANCEL);
         }},
        {"Current User Information",
         [&](HWND dialog) {
             char text[64] = "";
             GetDlgItemTextA(dialog, IDC_CURRENT_USER_SOURCE, text, sizeof text);
             sourceSeen = text;
             Click(dialog, IDCANCEL);
         }},
    });
    vos_test::FakeConsole console;
    FrameCommandTargets targets(console);
    targets.snapins = &host;
    EXPECT_TRUE(RunFrameCommand(targets, ID_HELP_ABOUT));
    EXPECT_TRUE(RunFrameCommand(targets, ID_NETWORK_CURRENT_USER));
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(aboutSeen);
    // No file-objects server in this process: nothing resolves.
    EXPECT_EQ("Unknown", sourceSeen);
    int warnings = 0;
    for (const vos_test::ToldBox& box : fakeUser.told)
        warnings += box.caption == "WARNING - Administrative User" ? 1 : 0;
    EXPECT_EQ(IsUserAdmin() ? 1 : 0, warnings);
}

} // namespace
} // namespace info_test
