// The About box run modally as the Help menu runs it, with the File Versions dialog
// opened from it. These tests activate windows, so they run alone.
#include "console/frame/AboutDlg.h"

#include <functional>
#include <vector>

#include "outside/language/dialogs/AboutDialog.h"
#include "outside/language/dialogs/FileVersionsDialog.h"
#include "tests/console/frame/InfoDialogFixture.h"

namespace info_test {
namespace {

using AboutModalTest = InfoDialogTest;

void Click(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

TEST_F(AboutModalTest, CloseAndEscapeEndTheDialogWithTwo)
{
    const std::vector<std::function<void(HWND)>> closers = {
        [](HWND dialog) { Click(dialog, IDCANCEL); },
        [](HWND dialog) {
            HWND focus = GetFocus();
            PostMessageA(focus != nullptr ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
        },
    };
    for (const auto& close : closers) {
        CAboutDlg about(host);
        ModalScript script({{"About Ostrelle", close}});
        EXPECT_EQ(2, about.DoModal(nullptr));
        EXPECT_TRUE(script.finished());
    }
}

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
        {"About Ostrelle", [](HWND dialog) { Click(dialog, IDCANCEL); },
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

} // namespace
} // namespace info_test
