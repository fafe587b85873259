// The Group Manager's window and group operations against the stand-in server:
// the trees as they load, the toolbar by selection, new, rename, delete, set
// default and duplicate with their settings files, and a file-objects object that
// hands out no group manager.
#include "tests/console/groups/ThreeGroupsFixture.h"

#include <algorithm>

#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "outside/language/ResourceIds.h"
#include "suite/fileobjects/StandInSettings.h"
#include "tests/support/FileObjectsWithoutGroups.h"
#include "tests/support/PrintedClient.h"

namespace {

using admin_test::GroupsTest;

// Caption expected on the window's own error and refusal messages in these tests; the only-group
// refusal below is expected with an empty caption instead.
constexpr char kTitle[] = "Velmora Ostrelle";

// The tree lists the groups in its sorted order (admins, Clerks, Sales), not in the server's order
// (Sales, admins, Clerks), which other tests read through ServerGroups.
TEST_F(GroupsTest, TreeShowsTheGroupsSortedWithTheirFoldersAndTheDefaultMarked)
{
    Open();
    EXPECT_EQ(kGroupsRootText, Tree().itemText(Tree().root()));
    EXPECT_EQ((std::vector<std::string>{"admins", "Clerks", "Sales"}), GroupItems());
    EXPECT_EQ(static_cast<DWORD>(kGroupTreeDefaultGroup), dialog->ItemKind(Group("Sales")));
    EXPECT_EQ(static_cast<DWORD>(kGroupTreeGroup), dialog->ItemKind(Group("Clerks")));
    HTREEITEM users = Tree().child(Group("Sales"));
    EXPECT_EQ(kUsersFolderText, Tree().itemText(users));
    EXPECT_EQ(kComputersFolderText, Tree().itemText(Tree().nextSibling(users)));
    EXPECT_EQ((std::vector<std::string>{"alice"}), Members("Sales", true));
    EXPECT_EQ((std::vector<std::string>{"PC7"}), Members("Clerks", false));
    EXPECT_EQ((std::vector<std::string>{}), Members("admins", true));
    // Opening the window writes exactly one log line, the one for the default mark.
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - set Sales as default"}), console.logLines);
}

// The order a tree view gives names inserted one by one with TVI_SORT.
std::vector<std::string> SortedInsertionOrder(HWND parent, const std::vector<std::string>& names)
{
    // A hidden reference control (WS_CHILD without WS_VISIBLE) under the given parent. The
    // expected order comes from the tree view's own TVI_SORT, so the test states no collation of
    // its own.
    ui::TreeViewCtrl reference;
    EXPECT_NE(nullptr, reference.create(parent, RECT{0, 0, 200, 200}, WS_CHILD));
    for (const auto& name : names)
        reference.insertItem(TVI_ROOT, TVI_SORT, name.c_str());
    std::vector<std::string> order;
    // Only the top-level items are read back, by walking siblings from the first root item.
    for (HTREEITEM item = reference.root(); item != nullptr; item = reference.nextSibling(item))
        order.push_back(reference.itemText(item));
    // The reference control is destroyed before returning; only the collected texts outlive it.
    reference.destroy();
    return order;
}

// The rightmost column of the tree's client area, between top and bottom, that is
// not the window's background, as the tree paints itself.
int RightmostInk(const ui::TreeViewCtrl& tree, int top, int bottom)
{
    // The tree paints its client area into a bitmap, so the scan sees what the control would put
    // on screen.
    const ui_test::PrintedClient printed = ui_test::printClient(tree.handle());
    const DWORD background = ui_test::pixelOf(GetSysColor(COLOR_WINDOW));
    int last = -1;
    // Rows are clamped to the bitmap, so an item rectangle that reaches past the client area reads
    // no row outside it.
    for (int y = std::max(0, top); y < std::min(printed.height, bottom); ++y) {
        for (int x = 0; x < printed.width; ++x) {
            if (printed.at(x, y) != background)
                last = std::max(last, x);
        }
    }
    // The result is -1 when every pixel in the band is the window background colour.
    return last;
}

// The width of text in the tree's font made bold, with or without "&" read as a
// mnemonic.
int BoldTextWidth(const ui::TreeViewCtrl& tree, const char* text, UINT prefix)
{
    // The tree's current font is copied and only its weight is changed, so the measured width
    // matches the bold label of the default group.
    LOGFONTA font{};
    GetObjectA(tree.font(), sizeof font, &font);
    font.lfWeight = FW_BOLD;
    const handles::Font bold(CreateFontIndirectA(&font));
    const handles::MemoryDC dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), bold.get());
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing, and box.right is the width because box.left starts at
    // 0. With DT_NOPREFIX the "&" counts as a character; with 0 the "&D" becomes an underlined D,
    // so the text comes out narrower.
    DrawTextA(dc.get(), text, -1, &box, DT_SINGLELINE | DT_CALCRECT | prefix);
    // The old font goes back into the DC before the DC and the bold font are released.
    SelectObject(dc.get(), old);
    return box.right;
}

// The default group's label is drawn bold with its suffix, and its "&" must be painted as a
// character rather than taken as a mnemonic.
TEST_F(GroupsTest, TheDefaultGroupsAmpersandIsDrawnAsItStands)
{
    WriteGroupData({"GROUP\tR&D Lab", "GROUP\tSales", "DEFAULT\tR&D Lab"});
    Open();
    HTREEITEM lab = Group("R&D Lab");
    ASSERT_EQ(static_cast<DWORD>(kGroupTreeDefaultGroup), dialog->ItemKind(lab));
    // Sales is selected so that the selection highlight does not paint over the row being
    // measured.
    Tree().select(Group("Sales"));
    RECT text{};
    ASSERT_TRUE(Tree().itemRect(lab, text, true));
    const int whole = BoldTextWidth(Tree(), "R&D Lab (Default)", DT_NOPREFIX);
    const int mnemonic = BoldTextWidth(Tree(), "R&D Lab (Default)", 0);
    // The check only tells the two drawings apart if the widths differ.
    ASSERT_GT(whole, mnemonic);
    // The label starts 2 pixels into the item's text rectangle; its ink ends within
    // the text's own width, beyond where the text without its "&" would end.
    const int ink = RightmostInk(Tree(), text.top, text.bottom);
    // Example: with text.left 20, mnemonic 90 and whole 100, the ink must end past x = 112 and at
    // or before x = 122.
    EXPECT_GT(ink, text.left + 2 + mnemonic);
    EXPECT_LE(ink, text.left + 2 + whole);
}

// The names mix case, digits, punctuation and bytes above 0x7F. The test only asks that the window
// agrees with TVI_SORT.
TEST_F(GroupsTest, GroupsAndMembersShowInTheOrderOfASortedInsertion)
{
    std::vector<std::string> groupNames{"Group 10",  "group 9", "Group 1", "b-c",   "bc",   "B",
                                        "a'b",       "ab",      "_x",      "Zed",   "zeta", "\xC4rger",
                                        "Dept. A b", "~tilde",  "123",     "co-op", "coop", "Mixed"};
    const std::vector<std::string> userNames{"walt", "Anna", "anne-marie", "annemarie", "Bo",
                                             "bob",  "_svc", "Zoe",        "9lives",    "\xE9mile"};
    // The DEFAULT line comes before the group it names, and zeta must still end up marked as the
    // default.
    std::vector<std::string> lines{"DEFAULT\tzeta"};
    for (const auto& name : groupNames)
        lines.push_back("GROUP\t" + name);
    for (const auto& name : userNames)
        lines.push_back("USER\tMixed\t" + name);
    WriteGroupData(lines);
    Open();
    EXPECT_EQ(SortedInsertionOrder(owner.handle(), groupNames), GroupItems());
    EXPECT_EQ(SortedInsertionOrder(owner.handle(), userNames), Members("Mixed", true));
    EXPECT_EQ(static_cast<DWORD>(kGroupTreeDefaultGroup), dialog->ItemKind(Group("zeta")));
    // A group made later goes where a sorted insertion puts it among them.
    dialog->GroupCommands().DuplicateGroup("Mixed", "c-new");
    groupNames.push_back("c-new");
    EXPECT_EQ(SortedInsertionOrder(owner.handle(), groupNames), GroupItems());
}

// In local mode the sources tree starts with the local computer, followed by the computer list.
TEST_F(GroupsTest, SourcesTreeHasTheDirectoryThenTheComputerList)
{
    Open();
    const ui::TreeViewCtrl& sources = dialog->SourcesTree();
    HTREEITEM directory = sources.root();
    EXPECT_EQ(kLocalComputerText, sources.itemText(directory));
    EXPECT_EQ(kComputerListRootText, sources.itemText(sources.nextSibling(directory)));
}

// Once an LDAP server is set, the directory root takes the server's name. That must hold even when
// the stored password cannot be read back.
TEST_F(GroupsTest, ADamagedLdapPasswordStillShowsTheDirectory)
{
    Bind();
    LdapSettings settings{};
    strcpy(settings.server, "ldap.example.test");
    ASSERT_EQ(S_OK, groups->SetLdapSettings(&settings));
    // The default settings key is opened for writing so that the stored password value can be
    // replaced directly.
    handles::RegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, fileobjects::kDefaultSettingsKey, 0, KEY_SET_VALUE, key.receive()));
    // A password protected by another Windows user, or damaged.
    const BYTE damaged[] = {1, 0, 0, 0, 0xd0, 0x8c, 0x9d, 0xdf, 0x01, 0x15};
    // Stored as REG_BINARY in place of the value that SetLdapSettings wrote.
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key.get(), fileobjects::kValueLdapPassword, 0, REG_BINARY, damaged, sizeof damaged));
    Open();
    const ui::TreeViewCtrl& sources = dialog->SourcesTree();
    EXPECT_EQ("ldap.example.test", sources.itemText(sources.root()));
    EXPECT_EQ(kComputerListRootText, sources.itemText(sources.nextSibling(sources.root())));
}

// The expected state of four toolbar buttons for one kind of selected item. New is left out
// because it is expected to be enabled for every kind.
struct Enablement {
    const char* select; // "root", a group, "users", "computers", "user", "computer"
    // For each kind: whether Move To, Delete, Duplicate and Set Default are expected to be
    // enabled.
    bool moveTo, remove, duplicate, setDefault;
};

class ToolbarTest : public GroupsTest, public ::testing::WithParamInterface<Enablement> {};

TEST_P(ToolbarTest, ButtonsFollowTheSelectedItemsKind)
{
    Open();
    const std::string what = GetParam().select;
    // Maps the parameter to a tree item. The two folders are taken under Clerks, the user is alice
    // under Sales and the computer is PC7 under Clerks; any other text is looked up as a group
    // name.
    HTREEITEM item = what == "root" ? Tree().root()
        : what == "users"           ? Tree().child(Group("Clerks"))
        : what == "computers"       ? Tree().nextSibling(Tree().child(Group("Clerks")))
        : what == "user"            ? Member("Sales", true, "alice")
        : what == "computer"        ? Member("Clerks", false, "PC7")
                                    : Group(what);
    Tree().select(item);
    const ui::ToolBarCtrl& bar = dialog->Toolbar();
    EXPECT_TRUE(bar.isButtonEnabled(ID_GM_TB_NEW));
    EXPECT_EQ(GetParam().moveTo, bar.isButtonEnabled(ID_GM_TB_MOVE_TO));
    EXPECT_EQ(GetParam().remove, bar.isButtonEnabled(ID_GM_TB_DELETE));
    EXPECT_EQ(GetParam().duplicate, bar.isButtonEnabled(ID_GM_TB_DUPLICATE));
    EXPECT_EQ(GetParam().setDefault, bar.isButtonEnabled(ID_GM_TB_SET_DEFAULT));
}

// Groups enable Delete and Duplicate, and Set Default only on a group that is not already the
// default, which Sales is. Members enable Move To and Delete. The root and the folders enable none
// of the four.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToolbarTest,
    ::testing::Values(Enablement{"root", false, false, false, false}, Enablement{"Clerks", false, true, true, true},
                      Enablement{"Sales", false, true, true, false}, Enablement{"users", false, false, false, false},
                      Enablement{"computers", false, false, false, false}, Enablement{"user", true, true, false, false},
                      Enablement{"computer", true, true, false, false}),
    [](const auto& info) { return std::string(info.param.select); });

// The status-messages command is sent to the command bar's window, not to the dialog. It toggles
// the status pane, and the menu check follows it each time.
TEST_F(GroupsTest, MenuBarCommandsReachTheWindowThroughTheRebar)
{
    Open();
    EXPECT_FALSE(dialog->IsStatusPaneShown());
    SendMessageA(dialog->CommandBar().handle(), WM_COMMAND, ID_GM_STATUS_MESSAGES, 0);
    EXPECT_TRUE(dialog->IsStatusPaneShown());
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED),
              GetMenuState(dialog->CommandBar().menu(), ID_GM_STATUS_MESSAGES, MF_BYCOMMAND) & MF_CHECKED);
    SendMessageA(dialog->CommandBar().handle(), WM_COMMAND, ID_GM_STATUS_MESSAGES, 0);
    EXPECT_FALSE(dialog->IsStatusPaneShown());
    EXPECT_EQ(0u, GetMenuState(dialog->CommandBar().menu(), ID_GM_STATUS_MESSAGES, MF_BYCOMMAND) & MF_CHECKED);
}

// IDOK is ignored and the window stays open. IDCANCEL destroys it, after which handle() returns
// null.
TEST_F(GroupsTest, EnterDoesNotCloseTheWindowAndEscapeDoes)
{
    Open();
    SendMessageA(dialog->handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_NE(nullptr, dialog->handle());
    SendMessageA(dialog->handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(nullptr, dialog->handle());
}

// The LDAP properties command is refused in local mode, with an error icon and the window's
// caption.
TEST_F(GroupsTest, LdapPropertiesAreRefusedInLocalMode)
{
    Open();
    dialog->OnLdapServerProperties();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kLdapLocalModeText, fakeUser.told[0].text);
    EXPECT_EQ(kTitle, fakeUser.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), fakeUser.told[0].type);
}

// The toolbar's New adds a group named "New Group", which takes the server from three groups to
// four.
TEST_F(GroupsTest, ToolbarNewMakesAGroup)
{
    Open();
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_NEW, reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    EXPECT_NE(nullptr, dialog->FindGroupItem("New Group"));
    EXPECT_EQ(4u, ServerGroups().size());
}

// A toolbar button pressed with an item clicked in the groups tree: the button
// stands for the menu command that fits the item.
struct ButtonCase {
    // Used as the test's name suffix.
    const char* name;
    const char* click; // a group, or "alice" (Sales' user)
    WORD button;
    // The groups the server is expected to list afterwards, in the server's order.
    std::vector<std::string> groups; // the server's afterwards
    // The group expected to carry the default mark afterwards.
    const char* defaultGroup;
    // Sales' users expected in the tree afterwards.
    std::vector<std::string> salesUsers;
};

class ToolbarButtonTest : public GroupsTest, public ::testing::WithParamInterface<ButtonCase> {};

// The click must select the item before the button is sent, because the button acts on the
// selection. No message may be shown.
TEST_P(ToolbarButtonTest, ActsOnTheClickedItem)
{
    Open();
    const std::string click = GetParam().click;
    HTREEITEM item = click == "alice" ? Member("Sales", true, "alice") : Group(click);
    ClickItem(item);
    ASSERT_EQ(item, Tree().selection());
    SendMessageA(dialog->handle(), WM_COMMAND, GetParam().button, reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ(GetParam().groups, ServerGroups());
    EXPECT_EQ(GetParam().defaultGroup, DefaultGroup());
    EXPECT_EQ(GetParam().salesUsers, Members("Sales", true));
}

// Delete on a member removes only alice from Sales. Set Default moves the mark from Sales to
// Clerks without changing the group list.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ToolbarButtonTest,
    ::testing::Values(
        ButtonCase{"DeleteOnAGroup", "Clerks", ID_GM_TB_DELETE, {"Sales", "admins"}, "Sales", {"alice"}},
        ButtonCase{"DeleteOnAMember", "alice", ID_GM_TB_DELETE, {"Sales", "admins", "Clerks"}, "Sales", {}},
        ButtonCase{
            "SetDefaultOnAGroup", "Clerks", ID_GM_TB_SET_DEFAULT, {"Sales", "admins", "Clerks"}, "Clerks", {"alice"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A second FileObjects object on the same folder adds "New Group" after the window loaded its
// tree. New must check names against the server when pressed, so it takes "New Group (1)".
TEST_F(GroupsTest, NewTakesTheNextNameThatIsFreeOnTheServerNow)
{
    Open();
    // Another console makes "New Group" after this window loaded its tree.
    IFileObjects* other = nullptr;
    ASSERT_EQ(S_OK,
              CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                               reinterpret_cast<void**>(&other)));
    // The location is the folder prefix followed by the storage path and a trailing backslash. Its
    // length is passed without the terminator.
    const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
    IGroupManager* otherGroups = nullptr;
    EXPECT_EQ(S_OK, other->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
    EXPECT_EQ(S_OK, other->GetGroupManager(&otherGroups));
    EXPECT_EQ(S_OK, otherGroups->AddGroup("New Group"));
    other->Release();
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_NEW, reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    EXPECT_TRUE(fakeUser.told.empty());
    // The new group is appended to the server's list after the one the other console made.
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks", "New Group", "New Group (1)"}), ServerGroups());
    EXPECT_EQ("New Group (1)", Tree().itemText(Tree().selection()));
    // The new group's firewall settings come from Sales, the default group.
    EXPECT_EQ("sales firewall", ReadFile("New Group (1).fw"));
}

// "New Group" and all 1000 numbered names are taken, so New must refuse, and both the server and
// the tree stay at 1001 groups.
TEST_F(GroupsTest, NewSaysSoWhenEveryNameIsTaken)
{
    std::vector<std::string> lines{"GROUP\tNew Group", "DEFAULT\tNew Group"};
    for (int number = 1; number <= 1000; ++number)
        lines.push_back("GROUP\tNew Group (" + std::to_string(number) + ")");
    WriteGroupData(lines);
    Open();
    dialog->GroupCommands().NewGroup();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("No group was made: the names \"New Group\" and \"New Group (1)\" to \"New Group (1000)\" are all "
              "taken.",
              fakeUser.told[0].text);
    EXPECT_EQ(kTitle, fakeUser.told[0].caption);
    EXPECT_EQ(1001u, ServerGroups().size());
    EXPECT_EQ(1001u, GroupItems().size());
}

// Opening read-only shows a note first, so the list of told messages is cleared. The check then
// only concerns NewGroup, which must leave the tree and the server as they were.
TEST_F(GroupsTest, NewGroupWithoutTheWriteRightChangesNothing)
{
    privileges.groupsLevel = PrivilegeView;
    Open();
    fakeUser.told.clear();
    dialog->GroupCommands().NewGroup();
    EXPECT_EQ((std::vector<std::string>{"admins", "Clerks", "Sales"}), GroupItems());
    EXPECT_EQ(3u, ServerGroups().size());
}

// Editing the root's label is refused: TVM_EDITLABEL returns no edit window and no edit control
// exists.
TEST_F(GroupsTest, OnlyGroupsCanBeRenamed)
{
    Open();
    EXPECT_EQ(nullptr, reinterpret_cast<HWND>(Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Tree().root()))));
    EXPECT_EQ(nullptr, EditControl());
}

// Deleting default group A first moves the mark to B. Then both settings files of A are deleted,
// A.av included, although the test never wrote one. The log order shows that sequence.
TEST_F(GroupsTest, DeletingTheDefaultGroupMovesTheMarkToTheNextGroupFirst)
{
    WriteGroupData({"GROUP\tA", "GROUP\tB", "GROUP\tC", "DEFAULT\tA"});
    WriteFile("A.fw", "a");
    Open();
    console.logLines.clear();
    Tree().select(Group("A"));
    dialog->GroupCommands().DeleteGroup();
    EXPECT_EQ((std::vector<std::string>{"B", "C"}), GroupItems());
    EXPECT_EQ("B", DefaultGroup());
    EXPECT_EQ(static_cast<DWORD>(kGroupTreeDefaultGroup), dialog->ItemKind(Group("B")));
    EXPECT_EQ(
        (std::vector<std::string>{"FileOp 0 - set B as default", "FileOp 0 - delete A.fw", "FileOp 0 - delete A.av"}),
        console.logLines);
    EXPECT_EQ("<missing>", ReadFile("A.fw"));
    EXPECT_TRUE(fakeUser.told.empty());
}

// When the default group is the last one in the tree, the mark moves back to the group before it.
TEST_F(GroupsTest, DeletingTheLastDefaultGroupMovesTheMarkToThePreviousOne)
{
    WriteGroupData({"GROUP\tA", "GROUP\tB", "DEFAULT\tB"});
    Open();
    Tree().select(Group("B"));
    dialog->GroupCommands().DeleteGroup();
    EXPECT_EQ((std::vector<std::string>{"A"}), GroupItems());
    EXPECT_EQ("A", DefaultGroup());
}

// The window still lists B, but the server has lost it. Setting the mark there fails, so A must
// not be deleted.
TEST_F(GroupsTest, TheDefaultGroupStaysWhenItsMarkCannotMove)
{
    WriteGroupData({"GROUP\tA", "GROUP\tB", "DEFAULT\tA"});
    Open();
    // Another console removed B meanwhile: the mark cannot go there.
    ASSERT_EQ(S_OK, groups->RemoveGroup("B"));
    Tree().select(Group("A"));
    dialog->GroupCommands().DeleteGroup();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("The default mark could not be moved to another group, so the default group was not deleted.",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"A"}), ServerGroups());
    EXPECT_EQ("A", DefaultGroup());
    // The group that stayed is still the one selected: a second Delete, pressed
    // because nothing seemed to happen, must not take the group next to it.
    EXPECT_EQ(Group("A"), Tree().selection());
}

// The only remaining group cannot be deleted. Its message has no caption and no icon, only MB_OK.
TEST_F(GroupsTest, TheOnlyGroupCannotBeDeleted)
{
    WriteGroupData({"GROUP\tA", "DEFAULT\tA"});
    Open();
    Tree().select(Group("A"));
    dialog->GroupCommands().DeleteGroup();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kMustHaveOneGroupText, fakeUser.told[0].text);
    EXPECT_EQ("", fakeUser.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), fakeUser.told[0].type);
    EXPECT_EQ((std::vector<std::string>{"A"}), ServerGroups());
}

// Set Default moves the mark on the server and in the tree, and logs one line for it.
TEST_F(GroupsTest, SetDefaultMovesTheMarkAndLogsIt)
{
    Open();
    console.logLines.clear();
    Tree().select(Group("admins"));
    dialog->GroupCommands().SetDefaultGroup();
    EXPECT_EQ("admins", DefaultGroup());
    EXPECT_EQ(static_cast<DWORD>(kGroupTreeDefaultGroup), dialog->ItemKind(Group("admins")));
    EXPECT_EQ(static_cast<DWORD>(kGroupTreeGroup), dialog->ItemKind(Group("Sales")));
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - set admins as default"}), console.logLines);
}

// A new target is first made as New would make it, with files from the default group Sales. Then
// Clerks' files are copied over those, as the log's four lines show in order.
TEST_F(GroupsTest, DuplicateIntoANewGroupCreatesItThenCopiesTheSourcesFiles)
{
    WriteFile("Clerks.av", "clerks antivirus");
    Open();
    console.logLines.clear();
    dialog->GroupCommands().DuplicateGroup("Clerks", "Tellers");
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks", "Tellers"}), ServerGroups());
    EXPECT_NE(nullptr, dialog->FindGroupItem("Tellers"));
    EXPECT_EQ((std::vector<std::string>{
                  "FileOp 0 - create Tellers.fw from Sales.fw", "FileOp 0 - create Tellers.av from Sales.av",
                  "FileOp 0 - copy Clerks.fw to Tellers.fw", "FileOp 0 - copy Clerks.av to Tellers.av"}),
              console.logLines);
    EXPECT_EQ("clerks firewall", ReadFile("Tellers.fw"));
    EXPECT_EQ("clerks antivirus", ReadFile("Tellers.av"));
}

// "clerks" matches the existing Clerks, so no group is added. Clerks' two files are overwritten
// with Sales' content.
TEST_F(GroupsTest, DuplicateOverAnExistingGroupOverwritesItsFiles)
{
    Open();
    dialog->GroupCommands().DuplicateGroup("Sales", "clerks");
    EXPECT_EQ(3u, ServerGroups().size());
    EXPECT_EQ("sales firewall", ReadFile("Clerks.fw"));
    EXPECT_EQ("sales antivirus", ReadFile("Clerks.av"));
}

// 253 characters is one past the limit: 252 plus the three of ".fw" or ".av" makes 255. Nothing is
// created and nothing is logged.
TEST_F(GroupsTest, DuplicateIntoANewGroupTooLongForItsFilesIsRefused)
{
    Open();
    console.logLines.clear();
    dialog->GroupCommands().DuplicateGroup("Clerks", std::string(253, 'x'));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("A group name can have at most 252 characters here: its settings files are named after it.",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_TRUE(console.logLines.empty());
}

// With no groups right the window is built by hand. CreateModeless leaves no window, access is
// denied with the privilege caption, and not even the default mark is logged.
TEST_F(GroupsTest, WithoutTheReadRightTheWindowClosesAtOnce)
{
    privileges.groupsLevel = 0;
    Bind();
    dialog = std::make_unique<CGroupMgrDlg>(console, Specs());
    dialog->CreateModeless(owner.handle());
    EXPECT_EQ(nullptr, dialog->handle());
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[0].text);
    EXPECT_EQ(kPrivilegeCaption, fakeUser.told[0].caption);
    EXPECT_TRUE(console.logLines.empty());
}

// With the view right the window opens with its note and its tree. Every change through Changes()
// returns E_ACCESSDENIED.
TEST_F(GroupsTest, WithTheReadRightOnlyTheWindowOpensForViewing)
{
    privileges.groupsLevel = PrivilegeView;
    Open();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kReadOnlyNoteText, fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"admins", "Clerks", "Sales"}), GroupItems());
    EXPECT_EQ(E_ACCESSDENIED, dialog->Changes().AddGroup("X"));
    EXPECT_EQ(E_ACCESSDENIED, dialog->Changes().RenameGroup("Sales", "X"));
    EXPECT_EQ(E_ACCESSDENIED, dialog->Changes().DeleteGroup("Sales"));
}

// A FileObjects object that hands out no group manager: the window knows it before opening.
// DoModal returns IDCANCEL without leaving a window, and says why with an error icon.
TEST_F(GroupsTest, AFileObjectsObjectWithoutAGroupManagerOpensNothing)
{
    admin_test::FileObjectsWithoutGroups broken;
    console.files = &broken;
    CGroupMgrDlg window(console, Specs());
    EXPECT_FALSE(window.HasGroupManager());
    EXPECT_EQ(IDCANCEL, window.DoModal(owner.handle()));
    EXPECT_EQ(nullptr, window.handle());
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kGroupManagerUnavailableText, fakeUser.told[0].text);
    EXPECT_EQ(kTitle, fakeUser.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), fakeUser.told[0].type);
}

} // namespace
