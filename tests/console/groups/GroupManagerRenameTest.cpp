// Label edits of the Group Manager's groups: new groups start one, renames check the
// name before the server sees it. The edit ends when its control loses the focus,
// so this program runs alone (another program's window could take the focus).
#include "tests/console/groups/ThreeGroupsFixture.h"

#include "console/storage/GroupNames.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "tests/support/DialogDriver.h"

namespace {

using admin_test::GroupsTest;

// Caption that every refusal message box must carry; RenameTest compares each recorded box's
// caption against it.
constexpr char kTitle[] = "Velmora Ostrelle";

// A file's whole text as the storage reads it, "<missing>" when it cannot open it.
std::string ReadThroughStorage(IFileObjects* files, const std::string& name)
{
    // The storage comes from the file objects' current settings, so what is read depends on the
    // storage type and location the caller set before the call, as the path-limit test does.
    IFileStorage* storage = nullptr;
    if (FAILED(files->GetFileStorage(&storage)))
        return "<no storage>";
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Any open failure gives "<missing>", so an absent file and one the storage refuses to open
    // look the same to the caller.
    if (FAILED(storage->Open(name.c_str(), GENERIC_READ, &handle)))
        return "<missing>";
    std::string text;
    char buffer[512];
    DWORD count = 0;
    // Reads 512-byte chunks until a read fails or returns zero bytes; a read that fails partway
    // ends the loop with the text gathered so far, not with an error marker.
    while (SUCCEEDED(storage->Read(handle, buffer, sizeof buffer, &count)) && count > 0)
        text.append(buffer, count);
    // The early returns above all happen before a handle exists, so every path that opened one
    // closes it here.
    storage->Close(handle);
    return text;
}

TEST_F(GroupsTest, NewGroupTakesTheFirstFreeNumberAndGetsTheDefaultsFiles)
{
    // "New Group" and "new group (1)" are both taken, the second differing only in case, so the
    // proposed name goes on to number 2; the expected log below shows the new group's files copied
    // from Sales, the DEFAULT line.
    WriteGroupData({"GROUP\tSales", "GROUP\tNew Group", "GROUP\tnew group (1)", "DEFAULT\tSales"});
    Open();
    // Cleared after Open so the log check below sees only the file operations of the new group.
    console.logLines.clear();
    dialog->GroupCommands().NewGroup();
    // The new group is appended after the existing ones in the order they were written, not
    // sorted.
    EXPECT_EQ((std::vector<std::string>{"Sales", "New Group", "new group (1)", "New Group (2)"}), ServerGroups());
    EXPECT_EQ("New Group (2)", Tree().itemText(Tree().selection()));
    // A non-null edit control means the label edit started by itself after the group was created.
    EXPECT_NE(nullptr, EditControl());
    // One create per extension, each copied from the default group's file of the same extension.
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - create New Group (2).fw from Sales.fw",
                                        "FileOp 0 - create New Group (2).av from Sales.av"}),
              console.logLines);
    EXPECT_EQ("sales firewall", ReadFile("New Group (2).fw"));
    EXPECT_EQ("sales antivirus", ReadFile("New Group (2).av"));
    // Confirming the proposed name keeps it: no refusal, and no edit again.
    SubmitEdit("New Group (2)");
    // fakeUser.told records the message boxes shown; empty means nothing was refused.
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ(nullptr, EditControl());
    EXPECT_EQ("New Group (2)", Tree().itemText(Tree().selection()));
    EXPECT_EQ((std::vector<std::string>{"Sales", "New Group", "new group (1)", "New Group (2)"}), ServerGroups());
}

TEST_F(GroupsTest, EscapeAfterNewKeepsTheProposedName)
{
    Open();
    console.logLines.clear();
    // Goes through WM_COMMAND with the toolbar handle as sender, the route a toolbar click takes,
    // instead of the NewGroup call of the previous test.
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_NEW, reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    HWND edit = EditControl();
    ASSERT_NE(nullptr, edit);
    SetWindowTextA(edit, "Tellers");
    // Escape ends only the edit; the group already exists under its proposed name and stays.
    PressKey(edit, VK_ESCAPE);
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ(nullptr, EditControl());
    EXPECT_NE(nullptr, dialog->handle());
    // GroupItems gives the tree's order, which differs from the server's order on the next line;
    // the new group is last in both.
    EXPECT_EQ((std::vector<std::string>{"admins", "Clerks", "Sales", "New Group"}), GroupItems());
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks", "New Group"}), ServerGroups());
    EXPECT_EQ("sales firewall", ReadFile("New Group.fw"));
    // The typed text never reached the storage, so no file took that name.
    EXPECT_EQ("<missing>", ReadFile("Tellers.fw"));
}

// One rename attempt on Clerks: name labels the generated test, typed is the text entered and
// message the expected refusal.
struct RenameCase {
    const char* name;
    const char* typed;
    const char* message;           // "" when accepted
    const wchar_t* wide = nullptr; // typed instead of typed when set
};

class RenameTest : public GroupsTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, RenameChecksTheNameBeforeTheServerSeesIt)
{
    Open();
    console.logLines.clear();
    HTREEITEM clerks = Group("Clerks");
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(clerks));
    // SubmitEdit takes a narrow string, so wide text goes in with SetWindowTextW and Enter; the
    // accepted branch below reads typed, so a wide case has to be a refused one.
    if (GetParam().wide != nullptr) {
        SetWindowTextW(EditControl(), GetParam().wide);
        PressKey(EditControl(), VK_RETURN);
    } else {
        SubmitEdit(GetParam().typed);
    }
    const std::string message = GetParam().message;
    if (message.empty()) {
        EXPECT_TRUE(fakeUser.told.empty());
        EXPECT_EQ(GetParam().typed, Tree().itemText(clerks));
        EXPECT_EQ(nullptr, EditControl());
        // The file follows the name: the new name holds the old content and the old name has no
        // file left.
        EXPECT_EQ("clerks firewall", ReadFile(std::string(GetParam().typed) + ".fw"));
        EXPECT_EQ("<missing>", ReadFile("Clerks.fw"));
        return;
    }
    // Exactly one message box per refused attempt.
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(message, fakeUser.told[0].text);
    EXPECT_EQ(kTitle, fakeUser.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), fakeUser.told[0].type);
    EXPECT_EQ("Clerks", Tree().itemText(clerks));
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    // Nothing was logged, so no file was touched before the refusal.
    EXPECT_TRUE(console.logLines.empty());
    // The edit opens again on the same item.
    EXPECT_NE(nullptr, EditControl());
}

// "CLERKS" is refused though it differs from the item's own name only in case, so the clash check
// ignores case and does not skip the group being renamed; "nul.tar" is refused for the part before
// its dot, while "a.b" is accepted. The last case leaves typed empty and expects
// kUnstorableGroupNameText.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(
        RenameCase{"OwnNameOtherCase", "CLERKS", "A group named \"CLERKS\" already exists."},
        RenameCase{"OtherGroupOtherCase", "sales", "A group named \"sales\" already exists."},
        RenameCase{"Empty", "", "A group name must contain at least 1 character."},
        RenameCase{"Colon", "a:b", "Group names cannot contain the following characters: \\ / : * ? \" < > |"},
        RenameCase{"Device", "NUL",
                   "A group cannot be named \"NUL\": its settings files would take the name of a device or of a "
                   "global settings file."},
        RenameCase{"DeviceBeforeADot", "nul.tar",
                   "A group cannot be named \"nul.tar\": its settings files would take the name of a device or of "
                   "a global settings file."},
        RenameCase{"Dot", "a.b", ""},
        // Cyrillic letters, which the ANSI code page here does not hold.
        RenameCase{"OutsideTheCodePage", "", kUnstorableGroupNameText, L"\u041A\u0430\u0441\u0441\u0430"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupsTest, NamesAroundTheWholePathLimitAreReadBackThroughTheStorage)
{
    Bind();
    // The trailing backslash lets the folder and the group name join directly.
    const std::string folder = storage.path() + "\\";
    ASSERT_EQ(S_OK, files->SetStorageType(kStorageLocalFolder));
    ASSERT_EQ(S_OK, files->SetLocation(folder.c_str()));
    // The storage opens folder, group name and ".fw" or ".av" as one path of at most
    // 259 characters.
    const size_t longest = 259 - folder.size() - 3;
    // With a 40-character folder, longest is 259 - 40 - 3 = 216, the 3 being the length of ".fw"
    // or ".av", so fits + ".fw" makes a path of exactly 259 characters.
    const std::string fits(longest, 'x');
    Open();
    HTREEITEM clerks = Group("Clerks");
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(clerks));
    // One character over the limit is refused with a message that names longest.
    SubmitEdit(fits + "x");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("A group name can have at most " + std::to_string(longest) +
                  " characters here: its settings files are named after it.",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    // Cleared so the next check sees only the second attempt.
    fakeUser.told.clear();
    SubmitEdit(fits);
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ(fits, Tree().itemText(clerks));
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", fits}), ServerGroups());
    // Read through the storage rather than ReadFile, so the long path goes through the same
    // storage the rename used.
    EXPECT_EQ("clerks firewall", ReadThroughStorage(files, fits + ".fw"));
    EXPECT_EQ("<missing>", ReadThroughStorage(files, "Clerks.fw"));
    // Back again: the files that fit can be moved as well as written.
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(clerks));
    // Renaming back moves the long-named file to Clerks.fw, which the next two checks confirm.
    SubmitEdit("Clerks");
    EXPECT_EQ("clerks firewall", ReadThroughStorage(files, "Clerks.fw"));
    EXPECT_EQ("<missing>", ReadThroughStorage(files, fits + ".fw"));
}

// An extension and a typed name whose file under that extension would be one of the location's own
// files, matched regardless of case, as with DUNMGR and dunmgr.ad.
struct OwnFileRename {
    const char* extension;
    const char* typed;
    const char* file; // the location's own file that the group's file would be
};

class OwnFileRenameTest : public GroupsTest, public ::testing::WithParamInterface<OwnFileRename> {};

TEST_P(OwnFileRenameTest, ANameWhoseFileIsOneOfTheLocationsOwnIsRefused)
{
    // Only this extension is in play, so each group has a single file under it.
    specs = {GetParam().extension};
    // The location's file is created only when absent, and its content is kept in before, so the
    // test proves the refusal left it untouched whether or not it already existed.
    if (ReadFile(GetParam().file) == "<missing>")
        WriteFile(GetParam().file, "kept by the location");
    const std::string before = ReadFile(GetParam().file);
    // Sales needs a file with this extension so that a rename would have something to move onto
    // the location's file.
    WriteFile(std::string("Sales") + GetParam().extension, "sales settings");
    Open();
    HTREEITEM sales = Group("Sales");
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(sales));
    SubmitEdit(GetParam().typed);
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("A group cannot be named \"" + std::string(GetParam().typed) +
                  "\": its settings files would take the name of a device or of a global settings file.",
              fakeUser.told[0].text);
    EXPECT_EQ(before, ReadFile(GetParam().file));
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    // The default group is still Sales, so the refusal did not change the default either.
    EXPECT_EQ("Sales", DefaultGroup());
}

// Skipping the first character drops the dot, so ".kdb" names its test "kdb".
INSTANTIATE_TEST_SUITE_P(EachExtension, OwnFileRenameTest,
                         ::testing::Values(OwnFileRename{".dat", "fogroups", "fogroups.dat"},
                                           OwnFileRename{".ad", "DUNMGR", "dunmgr.ad"},
                                           OwnFileRename{".db", "complist", "complist.db"},
                                           OwnFileRename{".kdb", "UserList", "userlist.kdb"}),
                         [](const auto& info) { return std::string(info.param.extension + 1); });

// How an edit ends: Enter takes the text, Esc keeps the name, a click elsewhere
// takes the text as Enter does; an unchanged name is no rename and no refusal.
struct EndCase {
    const char* name;
    const char* typed;
    const char* how; // "enter", "escape" or "click"
    // The name the item and the server show afterwards, and whose firewall file must hold the
    // Clerks content.
    const char* result;
};

class EndEditTest : public GroupsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndEditTest, TheEditEndsOnceWithTheNameItLeaves)
{
    Open();
    console.logLines.clear();
    HTREEITEM clerks = Group("Clerks");
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(clerks));
    HWND edit = EditControl();
    ASSERT_NE(nullptr, edit);
    SetWindowTextA(edit, GetParam().typed);
    const std::string how = GetParam().how;
    if (how == "click") {
        // On the empty space below the sources tree's two roots.
        const ui::TreeViewCtrl& sources = dialog->SourcesTree();
        const RECT area = sources.clientRect();
        // Middle of the client area horizontally, four pixels above its bottom edge.
        const LPARAM point = MAKELPARAM(area.right / 2, area.bottom - 4);
        // Posted rather than sent, so the clicks go through the message queue as real ones do;
        // PumpPending dispatches them, and the edit ends by losing the focus.
        PostMessageA(sources.handle(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageA(sources.handle(), WM_LBUTTONUP, 0, point);
        PumpPending();
    } else {
        PressKey(edit, how == "escape" ? VK_ESCAPE : VK_RETURN);
    }
    // No message box in any ending, unchanged names included.
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ(nullptr, EditControl());
    // The dialog stays open; each ending closes only the edit.
    EXPECT_NE(nullptr, dialog->handle());
    const std::string result = GetParam().result;
    EXPECT_EQ(result, Tree().itemText(clerks));
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", result}), ServerGroups());
    EXPECT_EQ("clerks firewall", ReadFile(result + ".fw"));
}

INSTANTIATE_TEST_SUITE_P(Endings, EndEditTest,
                         ::testing::Values(EndCase{"EnterRenames", "Tellers", "enter", "Tellers"},
                                           EndCase{"EscapeKeepsTheName", "Tellers", "escape", "Clerks"},
                                           EndCase{"EnterOnTheUnchangedName", "Clerks", "enter", "Clerks"},
                                           EndCase{"EscapeOnTheUnchangedName", "Clerks", "escape", "Clerks"},
                                           EndCase{"ClickElsewhereRenames", "Tellers", "click", "Tellers"},
                                           EndCase{"ClickElsewhereOnTheUnchangedName", "Clerks", "click", "Clerks"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window closed by its close box while a name is edited, as the frame runs it.
class CloseDuringEditTest : public GroupsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CloseDuringEditTest, TheWindowGoesWithoutAMessageAndTheNameStays)
{
    Bind();
    admin_test::Scripted<CGroupMgrDlg> window(console, Specs());
    bool editing = false;
    // Starts an edit on Clerks, types the parameter and posts SC_CLOSE, so the close arrives while
    // the edit is still open.
    window.script = [&](const admin_test::DialogControls&) {
        const ui::TreeViewCtrl& tree = window.GroupsTree();
        tree.send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(window.FindGroupItem("Clerks")));
        HWND edit = reinterpret_cast<HWND>(tree.send(TVM_GETEDITCONTROL));
        // Recorded so the test fails if the edit never started, which would leave the checks below
        // proving nothing.
        editing = edit != nullptr;
        SetWindowTextA(edit, GetParam());
        PostMessageA(window.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    // Closing by the close box ends DoModal with IDCANCEL.
    EXPECT_EQ(IDCANCEL, window.DoModal(owner.handle()));
    EXPECT_TRUE(editing);
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ(nullptr, window.handle());
    // The owner is enabled again once the dialog is gone.
    EXPECT_TRUE(IsWindowEnabled(owner.handle()));
    // Neither a rename, not even the acceptable "Tellers", nor a refusal of "a:b" happens on
    // close.
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_EQ("clerks firewall", ReadFile("Clerks.fw"));
}

// The unchanged name, an acceptable new name and one with a forbidden character.
INSTANTIATE_TEST_SUITE_P(Texts, CloseDuringEditTest, ::testing::Values("Clerks", "Tellers", "a:b"));

} // namespace
