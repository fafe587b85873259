// The Group Manager's member operations against the stand-in server: dropped users
// and computers, a network group with its progress window and Cancel, the Move To
// list, moving and removing members.
#include "tests/console/groups/GroupManagerFixture.h"

#include <commctrl.h>

#include "console/app/ProgressDlg.h"
#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"
#include "outside/language/dialogs/ProgressDialogIds.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "tests/support/RefusingGroupManager.h"

namespace {

using admin_test::GroupManagerTest;

// Watches the progress window that the network-group add makes on this thread:
// where its bar stood when it went, and whether its owner was disabled when its
// text was first set.
class ProgressWatch {
public:
    // The static s_self lets the hook and subclass callbacks, which get no object pointer, reach
    // the watch; only one watch can be active at a time. The CBT hook covers only windows made on
    // this thread.
    ProgressWatch()
    {
        s_self = this;
        m_hook.reset(SetWindowsHookExA(WH_CBT, &ProgressWatch::Cbt, nullptr, GetCurrentThreadId()));
    }
    // Unhooks before clearing s_self, so no callback can run with a dangling watch.
    ~ProgressWatch()
    {
        m_hook.reset();
        s_self = nullptr;
    }

    // -1 until a progress window went.
    int position = -1;
    // Progress bars destroyed while the watch is active.
    int windows = 0;
    // Set from each WM_SETTEXT seen before the first bar goes, so it holds the state at the last
    // such text.
    bool ownerWasDisabled = false;

private:
    // At each window creation, a progress bar, or a Static control whose id is IDC_PROGRESS_TEXT,
    // gets the Watch subclass. For a child window the id comes through hMenu in the creation data.
    // A class name longer than the buffer is truncated and then fails the comparison.
    static LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND && s_self != nullptr) {
            HWND window = reinterpret_cast<HWND>(wParam);
            const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
            const int id = static_cast<int>(reinterpret_cast<INT_PTR>(create->hMenu));
            char cls[32] = "";
            GetClassNameA(window, cls, sizeof cls);
            if (lstrcmpiA(cls, PROGRESS_CLASSA) == 0 || (id == IDC_PROGRESS_TEXT && lstrcmpiA(cls, "Static") == 0))
                SetWindowSubclass(window, &ProgressWatch::Watch, 1, 0);
        }
        // Passes every hook call on, whatever its code.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // GetParent gives the progress dialog, and GW_OWNER gives its owner, the Group Manager.
    static LRESULT CALLBACK Watch(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
    {
        if (s_self != nullptr && msg == WM_SETTEXT && s_self->windows == 0) {
            HWND dialog = GetParent(window);
            s_self->ownerWasDisabled = IsWindowEnabled(GetWindow(dialog, GW_OWNER)) == FALSE;
        }
        // The text static is left out so that only the bar is counted. Its position is read in
        // WM_DESTROY, while it can still answer PBM_GETPOS.
        if (s_self != nullptr && msg == WM_DESTROY && GetDlgCtrlID(window) != IDC_PROGRESS_TEXT) {
            s_self->position = static_cast<int>(SendMessageA(window, PBM_GETPOS, 0, 0));
            ++s_self->windows;
        }
        // WM_NCDESTROY is the window's last message, so the subclass comes off here.
        if (msg == WM_NCDESTROY)
            RemoveWindowSubclass(window, &ProgressWatch::Watch, 1);
        return DefSubclassProc(window, msg, wParam, lParam);
    }

    static inline ProgressWatch* s_self = nullptr;
    // Resetting the handle unhooks the CBT hook.
    handles::Hook m_hook;
};

// Presses the progress window's Cancel as a click does: the command waits in the
// queue until the drop lets messages through.
void PressCancel(CGroupMgrDlg& dialog)
{
    // ActiveProgress is null when no network-group drop is running.
    CProgressDlg* progress = dialog.Drops().ActiveProgress();
    ASSERT_NE(nullptr, progress);
    // Posted, not sent, so the command only arrives when the drop lets messages through. lParam
    // carries Cancel's own handle, as a real click would.
    PostMessageA(progress->handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(progress->item(IDCANCEL)));
}

// Alt+F4 on the progress window as the keyboard sends it: the close that the
// dialog manager turns into its Cancel.
void PressAltF4(CGroupMgrDlg& dialog)
{
    CProgressDlg* progress = dialog.Drops().ActiveProgress();
    ASSERT_NE(nullptr, progress);
    // The scan code goes in bits 16 to 23. KF_ALTDOWN moved up 16 bits sets the context bit 29,
    // and the low 1 is the repeat count.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(VK_F4, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM altDown = LPARAM{KF_ALTDOWN} << 16;
    PostMessageA(progress->handle(), WM_SYSKEYDOWN, VK_F4, scan | altDown | 1);
    // The key-up also sets bit 30 (key was down) and bit 31 (key being released).
    PostMessageA(progress->handle(), WM_SYSKEYUP, VK_F4, scan | altDown | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

// Drags item of tree with the mouse messages the window gets, and drops it on the
// label of the group's item.
void DragOnto(CGroupMgrDlg& dialog, const ui::TreeViewCtrl& tree, HTREEITEM item, HTREEITEM group)
{
    // The drag starts with TVN_BEGINDRAG from the source tree. It then moves and releases the
    // mouse over the target label, in dialog client coordinates.
    const ui::TreeViewCtrl& groups = dialog.GroupsTree();
    NMTREEVIEWA begin{};
    begin.hdr.hwndFrom = tree.handle();
    begin.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(tree.handle()));
    begin.hdr.code = TVN_BEGINDRAGA;
    begin.itemNew.hItem = item;
    SendMessageA(dialog.handle(), WM_NOTIFY, begin.hdr.idFrom, reinterpret_cast<LPARAM>(&begin));
    RECT label{};
    ASSERT_TRUE(groups.itemRect(group, label, true));
    // 2 pixels into the label and halfway down it. For example, a label {40, 18, 90, 34} gives the
    // point (42, 26).
    POINT point{label.left + 2, (label.top + label.bottom) / 2};
    // Tree coordinates are mapped to the dialog, because the mouse messages go to the dialog.
    MapWindowPoints(groups.handle(), dialog.handle(), &point, 1);
    SendMessageA(dialog.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    // Hovering over the group selects it as the drop target.
    EXPECT_EQ(group, groups.selection());
    SendMessageA(dialog.handle(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    // The drop must release the mouse capture that the drag took.
    EXPECT_NE(dialog.handle(), GetCapture());
}

// The fixture's groups are Sales (the default, holding alice) and Clerks (holding PC7). Under
// Staff the directory lists bob, carol, alice, PC9 and two sub-groups; its top level holds Staff,
// dave, PC7 and Odd.
class MembersTest : public GroupManagerTest {
protected:
    void SetUp() override
    {
        GroupManagerTest::SetUp();
        WriteGroupData({"GROUP\tSales", "GROUP\tClerks", "DEFAULT\tSales", "USER\tSales\talice",
                        "COMPUTER\tClerks\tPC7", "DIR\t3\t\tStaff", "DIR\t2\tStaff\tbob", "DIR\t2\tStaff\tcarol",
                        "DIR\t2\tStaff\talice", "DIR\t1\tStaff\tPC9", "DIR\t3\tStaff\tSub1", "DIR\t3\tStaff\tSub2",
                        "DIR\t2\t\tdave", "DIR\t1\t\tPC7", "DIR\t4\t\tOdd"});
        WriteFile("Sales.fw", "sales firewall");
        // Runs before Open, so an override can replace console.files before the window reads it.
        BindServers();
        Open();
        // The directory root is expanded so that its children exist for Source().
        directory = dialog->SourcesTree().root();
        dialog->SourcesTree().expand(directory);
    }

    // Before the window opens: the servers it is given.
    virtual void BindServers() {}

    // Searches only the directory's top-level entries. An unknown name fails the test and returns
    // null.
    HTREEITEM Source(const std::string& name)
    {
        const ui::TreeViewCtrl& sources = dialog->SourcesTree();
        for (HTREEITEM item = sources.child(directory); item != nullptr; item = sources.nextSibling(item)) {
            if (sources.itemText(item) == name)
                return item;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }

    // Reads members from the group manager, not from the tree. The list is freed through FreeList
    // once the names are copied.
    std::vector<std::string> ServerMembers(const std::string& group)
    {
        GroupList list;
        groups->EnumMembers(group.c_str(), &list);
        std::vector<std::string> names;
        for (const auto& entry : list)
            names.push_back(entry.name);
        groups->FreeList(&list);
        return names;
    }

    // The first column of each line in the status pane.
    std::vector<std::string> StatusLines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < dialog->StatusList().itemCount(); ++i)
            lines.push_back(dialog->StatusList().itemText(i, 0));
        return lines;
    }

    // Drags item of tree with the mouse messages the window gets, and drops it on
    // the group's label.
    void Drag(const ui::TreeViewCtrl& tree, HTREEITEM item, const std::string& group)
    {
        DragOnto(*dialog, tree, item, Group(group));
    }

    HTREEITEM directory = nullptr;
};

// The storage location refusing the window's member changes, as it does once its
// group file is unwritable: each single change says what was refused and why, and
// the member stays where the location keeps it.
class RefusingLocationTest : public MembersTest {
protected:
    // The files are bound first, then wrapped in the refusing location. The console gets the
    // wrapper, so every write the window makes passes through it.
    void BindServers() override
    {
        Bind();
        ASSERT_TRUE(location.Bind(files));
        console.files = &location;
    }

    // lParam is the toolbar's handle, as when a button is pressed.
    void PressToolbar(WORD id)
    {
        SendMessageA(dialog->handle(), WM_COMMAND, id, reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    }

    vos_test::RefusingGroupFiles location;
};

// A member dragged between groups leaves Sales empty and joins Clerks on the server.
TEST_F(MembersTest, AMemberDraggedOntoAnotherGroupMovesThere)
{
    Tree().expand(Group("Clerks"));
    Drag(Tree(), Member("Sales", true, "alice"), "Clerks");
    EXPECT_TRUE(ServerMembers("Sales").empty());
    EXPECT_EQ((std::vector<std::string>{"alice", "PC7"}), ServerMembers("Clerks"));
}

TEST_F(MembersTest, AUserDraggedFromTheDirectoryJoinsTheGroup)
{
    // The drop goes through the mouse path into the hovered group Clerks.
    Drag(dialog->SourcesTree(), Source("dave"), "Clerks");
    EXPECT_EQ((std::vector<std::string>{"dave", "PC7"}), ServerMembers("Clerks"));
}

// The window is rebuilt with only the view right, and the read-only note is cleared. Starting a
// drag is then refused with access denied, and no capture is taken.
TEST_F(MembersTest, WithoutTheWriteRightNoDragStarts)
{
    dialog.reset();
    privileges.groupsLevel = PrivilegeView;
    Open();
    fakeUser.told.clear();
    directory = dialog->SourcesTree().root();
    dialog->SourcesTree().expand(directory);
    NMTREEVIEWA begin{};
    begin.hdr.hwndFrom = dialog->SourcesTree().handle();
    begin.hdr.code = TVN_BEGINDRAGA;
    begin.itemNew.hItem = Source("dave");
    SendMessageA(dialog->handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&begin));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[0].text);
    EXPECT_NE(dialog->handle(), GetCapture());
}

// The directory's top-level entries keep the listing's order. An entry of an unrecognised kind
// gets I_IMAGENONE and no image.
TEST_F(MembersTest, DirectoryEntriesShowByKindAndUnknownKindsWithoutAnImage)
{
    const ui::TreeViewCtrl& sources = dialog->SourcesTree();
    std::vector<std::string> names;
    for (HTREEITEM item = sources.child(directory); item != nullptr; item = sources.nextSibling(item))
        names.push_back(sources.itemText(item));
    EXPECT_EQ((std::vector<std::string>{"Staff", "dave", "PC7", "Odd"}), names);
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    item.hItem = Source("Odd");
    sources.send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(I_IMAGENONE, item.iImage);
}

// The item data holds the entry's path. Each tip must be cut to cchTextMax - 1 characters and
// terminated; room 3 gives the first two characters and room 1 an empty string. The '#' fill
// exposes any missing terminator.
TEST_F(MembersTest, ADirectoryEntrysTipIsItsPathCutToTheTipBuffer)
{
    const ui::TreeViewCtrl& sources = dialog->SourcesTree();
    ASSERT_NE(0, GetWindowLongPtrA(sources.handle(), GWL_STYLE) & TVS_INFOTIP);
    HTREEITEM dave = Source("dave");
    const std::string path = reinterpret_cast<const char*>(sources.itemData(dave));
    ASSERT_FALSE(path.empty());
    for (const int room : {1024, 3, 1}) {
        std::vector<char> buffer(static_cast<size_t>(room), '#');
        NMTVGETINFOTIPA tip{};
        tip.hdr.hwndFrom = sources.handle();
        tip.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(sources.handle()));
        tip.hdr.code = TVN_GETINFOTIPA;
        tip.pszText = buffer.data();
        tip.cchTextMax = room;
        tip.hItem = dave;
        tip.lParam = sources.itemData(dave);
        SendMessageA(dialog->handle(), WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
        EXPECT_EQ(path.substr(0, static_cast<size_t>(room - 1)), std::string(buffer.data())) << room;
    }
}

// NM_RCLICK carries no point, so the real cursor is placed over the item. A return of 1 means
// handled, and no menu follows.
TEST_F(MembersTest, ARightClickOnADirectoryEntrySelectsItAndOffersNoMenu)
{
    const ui::TreeViewCtrl& sources = dialog->SourcesTree();
    HTREEITEM pc7 = Source("PC7");
    RECT text{};
    ASSERT_TRUE(sources.itemRect(pc7, text, true));
    POINT middle{(text.left + text.right) / 2, (text.top + text.bottom) / 2};
    ClientToScreen(sources.handle(), &middle);
    ASSERT_TRUE(SetCursorPos(middle.x, middle.y));
    NMHDR click{sources.handle(), static_cast<UINT_PTR>(GetDlgCtrlID(sources.handle())), static_cast<UINT>(NM_RCLICK)};
    EXPECT_EQ(1, SendMessageA(dialog->handle(), WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click)));
    EXPECT_EQ(pc7, sources.selection());

    // Below the last entry: nothing is under the cursor, and the selection stays.
    RECT client{};
    GetClientRect(sources.handle(), &client);
    // Near the bottom-right corner, below the four entries.
    POINT empty{client.right - 2, client.bottom - 2};
    ClientToScreen(sources.handle(), &empty);
    ASSERT_TRUE(SetCursorPos(empty.x, empty.y));
    SendMessageA(dialog->handle(), WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(pc7, sources.selection());
}

// A direct drop of a user onto the selected Clerks. The user is added on the server and in the
// tree, and the status pane stays hidden.
TEST_F(MembersTest, ADroppedUserJoinsTheSelectedGroup)
{
    Tree().select(Group("Clerks"));
    dialog->Drops().AddDroppedMember(Source("dave"), kGroupTreeUser);
    EXPECT_EQ((std::vector<std::string>{"dave", "PC7"}), ServerMembers("Clerks"));
    EXPECT_EQ((std::vector<std::string>{"dave"}), Members("Clerks", true));
    EXPECT_FALSE(dialog->IsStatusPaneShown());
}

// PC7 is already in Clerks, so dropping it on Sales adds nothing. It writes a status line that
// shows the pane, but the pane's menu check stays off.
TEST_F(MembersTest, AMemberOfAnyGroupIsReportedAndNotAdded)
{
    Tree().select(Group("Sales"));
    dialog->Drops().AddDroppedMember(Source("PC7"), kGroupTreeComputer);
    EXPECT_EQ((std::vector<std::string>{"PC7 already exists in group Clerks. Not adding"}), StatusLines());
    EXPECT_TRUE(dialog->IsStatusPaneShown());
    EXPECT_EQ(0u, GetMenuState(dialog->CommandBar().menu(), ID_GM_STATUS_MESSAGES, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ((std::vector<std::string>{"alice"}), ServerMembers("Sales"));
    // View > Status Messages then hides the pane, as it shows.
    dialog->OnViewStatusMessages();
    EXPECT_FALSE(dialog->IsStatusPaneShown());
    dialog->OnClearStatusMessages();
    EXPECT_TRUE(StatusLines().empty());
}

// With the root selected, a user is refused with an exclamation box, and Clerks keeps only PC7.
TEST_F(MembersTest, UsersCanOnlyBeDroppedOnAGroup)
{
    Tree().select(Tree().root());
    dialog->Drops().AddDroppedMember(Source("dave"), kGroupTreeUser);
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("Users can only be added under a group", fakeUser.told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), fakeUser.told[0].type);
    EXPECT_EQ((std::vector<std::string>{"PC7"}), ServerMembers("Clerks"));
}

// Staff's direct users and computers go into Clerks, except alice, who is in Sales and gets a
// status line; the sub-groups are not added. The bar ends at 6, one step for each of the six
// entries under Staff. The owner is disabled while the progress window lives and enabled
// afterwards.
TEST_F(MembersTest, ANetworkGroupAddsItsUsersAndComputersWithProgress)
{
    ProgressWatch watch;
    Tree().select(Group("Clerks"));
    dialog->Drops().AddDroppedNetworkGroup(Source("Staff"));
    EXPECT_EQ((std::vector<std::string>{"bob", "carol", "PC7", "PC9"}), ServerMembers("Clerks"));
    EXPECT_EQ(6, watch.position);
    EXPECT_TRUE(watch.ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(dialog->handle()));
    EXPECT_EQ(nullptr, dialog->Drops().ActiveProgress());
    EXPECT_EQ((std::vector<std::string>{"alice already exists in group Sales. Not adding."}), StatusLines());
    // The tree's Users folder under Clerks shows the two users that were added.
    EXPECT_EQ((std::vector<std::string>{"bob", "carol"}), Members("Clerks", true));
}

TEST_F(RefusingLocationTest, CancelStopsBeforeTheNextEntryAndKeepsWhatWasAdded)
{
    ProgressWatch watch;
    // onWrite runs at each write the location makes. The posted Cancel is only seen after carol's
    // add finishes, so the drop stops before alice.
    location.groups.onWrite = [this](int, const std::string& call) {
        if (call == "AddUser(carol)")
            PressCancel(*dialog);
    };
    Tree().select(Group("Clerks"));
    dialog->Drops().AddDroppedNetworkGroup(Source("Staff"));
    EXPECT_EQ((std::vector<std::string>{"bob", "carol", "PC7"}), ServerMembers("Clerks"));
    // The bar stood at 2, for bob and carol. Alice was never reached, so she gets no status line.
    EXPECT_EQ(2, watch.position);
    EXPECT_TRUE(StatusLines().empty());
    ASSERT_EQ(1u, fakeUser.told.size());
    // The 4 counts bob, carol, alice and PC9, the members of the listing; the two sub-groups are
    // not counted.
    EXPECT_EQ("2 of the 4 users and computers were added to the group \"Clerks\"; Cancel was pressed before "
              "\"alice\", and the drop stopped there.",
              fakeUser.told[0].text);
}

TEST_F(RefusingLocationTest, ACancelAfterTheLastMemberTellsNothing)
{
    // PC9 is the listing's last member; the sub-groups after it are not members.
    location.groups.onWrite = [this](int, const std::string& call) {
        // Cancel arrives after the last member is added. Nothing is left to skip, so no message is
        // shown.
        if (call == "AddComputer(PC9)")
            PressCancel(*dialog);
    };
    Tree().select(Group("Clerks"));
    dialog->Drops().AddDroppedNetworkGroup(Source("Staff"));
    EXPECT_EQ((std::vector<std::string>{"bob", "carol", "PC7", "PC9"}), ServerMembers("Clerks"));
    EXPECT_TRUE(fakeUser.told.empty());
}

// A directory group of 600 users who are all in a group already, dropped on
// another group: one status line each, in the listing's order, also for those
// reported just before a Cancel.
class AssignedNetworkGroupTest : public GroupManagerTest {
protected:
    // 600 users, each already in Sales and listed under Big. The expected status lines are built
    // in the same order.
    void SetUp() override
    {
        GroupManagerTest::SetUp();
        std::vector<std::string> data{"GROUP\tSales", "GROUP\tClerks", "DEFAULT\tSales", "DIR\t3\t\tBig"};
        for (int n = 0; n < kUsers; ++n) {
            const std::string user = "user" + std::to_string(n);
            data.push_back("USER\tSales\t" + user);
            data.push_back("DIR\t2\tBig\t" + user);
            expected.push_back(user + " already exists in group Sales. Not adding.");
        }
        WriteGroupData(data);
        Bind();
        ASSERT_TRUE(location.Bind(files));
        console.files = &location;
        Open();
        dialog->SourcesTree().expand(dialog->SourcesTree().root());
        // Clerks is selected because DropBig drops onto the selection.
        Tree().select(Group("Clerks"));
    }

    void DropBig()
    {
        // Big is the first and only entry under the directory root.
        dialog->Drops().AddDroppedNetworkGroup(dialog->SourcesTree().child(dialog->SourcesTree().root()));
    }

    std::vector<std::string> StatusLines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < dialog->StatusList().itemCount(); ++i)
            lines.push_back(dialog->StatusList().itemText(i, 0));
        return lines;
    }

    static constexpr int kUsers = 600;
    std::vector<std::string> expected;
    vos_test::RefusingGroupFiles location;
};

TEST_F(AssignedNetworkGroupTest, EachUserAlreadyInAGroupGetsItsLineInOrder)
{
    ProgressWatch watch;
    DropBig();
    // One bar step per listed user, all 600, and one status line each. The pane shows without its
    // menu check, and Clerks gets no user.
    EXPECT_EQ(kUsers, watch.position);
    EXPECT_EQ(expected, StatusLines());
    EXPECT_TRUE(dialog->IsStatusPaneShown());
    EXPECT_EQ(0u, GetMenuState(dialog->CommandBar().menu(), ID_GM_STATUS_MESSAGES, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ((std::vector<std::string>{}), Members("Clerks", true));
}

TEST_F(AssignedNetworkGroupTest, LinesOfTheUsersBeforeACancelAreAllShown)
{
    ProgressWatch watch;
    // onFind runs at each lookup of a member's current group. The Cancel posted at user300's
    // lookup is seen only after user300's line is written.
    location.groups.onFind = [this](const std::string& member) {
        if (member == "user300")
            PressCancel(*dialog);
    };
    DropBig();
    // Lines user0 to user300 make 301, and the bar stopped at the same count.
    EXPECT_EQ(301, watch.position);
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 301), StatusLines());
    EXPECT_TRUE(dialog->IsStatusPaneShown());
}

// Dropped on the root, Staff becomes a new group with its free members bob, carol and PC9. Alice
// stays in Sales. Its files are created from the default group's, as the two log lines show.
TEST_F(MembersTest, ANetworkGroupDroppedOnTheRootBecomesAGroup)
{
    console.logLines.clear();
    Tree().select(Tree().root());
    dialog->Drops().AddDroppedNetworkGroup(Source("Staff"));
    EXPECT_EQ((std::vector<std::string>{"Sales", "Clerks", "Staff"}), ServerGroups());
    EXPECT_EQ((std::vector<std::string>{"bob", "carol", "PC9"}), ServerMembers("Staff"));
    EXPECT_NE(nullptr, dialog->FindGroupItem("Staff"));
    EXPECT_EQ("sales firewall", ReadFile("Staff.fw"));
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - create Staff.fw from Sales.fw",
                                        "FileOp 0 - create Staff.av from Sales.av"}),
              console.logLines);
}

TEST_F(MembersTest, ANetworkGroupNamedLikeAnExistingGroupIsRefusedOnTheRoot)
{
    // STAFF differs from the directory's Staff only in case. OnLoadTrees reloads both trees, so
    // the directory is expanded again.
    ASSERT_EQ(S_OK, groups->AddGroup("STAFF"));
    WriteFile("STAFF.fw", "staff's own");
    dialog->OnLoadTrees();
    directory = dialog->SourcesTree().root();
    dialog->SourcesTree().expand(directory);
    console.logLines.clear();
    Tree().select(Tree().root());
    dialog->Drops().AddDroppedNetworkGroup(Source("Staff"));
    // Refused: STAFF keeps no members and its own file, and nothing is logged.
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("A group named \"Staff\" already exists.", fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "Clerks", "STAFF"}), ServerGroups());
    EXPECT_TRUE(ServerMembers("STAFF").empty());
    EXPECT_EQ("staff's own", ReadFile("STAFF.fw"));
    EXPECT_TRUE(console.logLines.empty());
}

// Menu ids start at 1 in the server's order, and names[id - 1] gives the group. For example, id 2
// maps to names[1], "Clerks". The member's own group Sales is greyed.
TEST_F(MembersTest, MoveToListsTheGroupsNumberedWithTheOwnGroupGreyed)
{
    const handles::Menu menu(CreatePopupMenu());
    std::vector<std::string> names;
    dialog->MemberCommands().BuildMoveToMenu(menu.get(), Member("Sales", true, "alice"), names);
    ASSERT_EQ(2, GetMenuItemCount(menu.get()));
    EXPECT_EQ(1u, GetMenuItemID(menu.get(), 0));
    EXPECT_EQ(2u, GetMenuItemID(menu.get(), 1));
    char text[64] = "";
    GetMenuStringA(menu.get(), 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("Sales", text);
    EXPECT_TRUE(GetMenuState(menu.get(), 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu.get(), 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ((std::vector<std::string>{"Sales", "Clerks"}), names);
}

TEST_F(MembersTest, MoveToShowsAnAmpersandInAGroupsNameAsItself)
{
    ASSERT_EQ(S_OK, groups->AddGroup("R&D"));
    ASSERT_EQ(S_OK, groups->AddGroup("RD"));
    const handles::Menu menu(CreatePopupMenu());
    std::vector<std::string> names;
    dialog->MemberCommands().BuildMoveToMenu(menu.get(), Member("Sales", true, "alice"), names);
    ASSERT_EQ(4, GetMenuItemCount(menu.get()));
    char text[64] = "";
    GetMenuStringA(menu.get(), 2, text, sizeof text, MF_BYPOSITION);
    // The menu text doubles "&" so that it shows as itself. The names list keeps the group's own
    // spelling.
    EXPECT_STREQ("R&&D", text);
    GetMenuStringA(menu.get(), 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("RD", text);
    EXPECT_EQ((std::vector<std::string>{"Sales", "Clerks", "R&D", "RD"}), names);
}

TEST_F(MembersTest, MoveToTakesTheMemberIntoTheChosenGroup)
{
    // "clerks" reaches Clerks, and the tree moves alice under Clerks as well.
    dialog->MemberCommands().MoveMemberTo(Member("Sales", true, "alice"), "clerks");
    EXPECT_TRUE(ServerMembers("Sales").empty());
    EXPECT_EQ((std::vector<std::string>{"alice", "PC7"}), ServerMembers("Clerks"));
    EXPECT_EQ((std::vector<std::string>{"alice"}), Members("Clerks", true));
    EXPECT_TRUE(Members("Sales", true).empty());
}

TEST_F(MembersTest, AMoveThatCannotAddKeepsTheMemberWhereItWas)
{
    // Another console removed the target meanwhile.
    ASSERT_EQ(S_OK, groups->RemoveGroup("Clerks"));
    // Clerks is gone on the server, so the add fails and alice stays in Sales.
    dialog->MemberCommands().MoveMemberTo(Member("Sales", true, "alice"), "Clerks");
    EXPECT_EQ((std::vector<std::string>{"alice"}), ServerMembers("Sales"));
}

TEST_F(MembersTest, AMoveIntoTheGroupThatAlreadyHoldsTheMemberKeepsItThere)
{
    HTREEITEM shown = Member("Sales", true, "alice");
    // Another console moved alice to Clerks after this window listed her under Sales.
    ASSERT_EQ(S_OK, groups->RemoveUser("Sales", "alice"));
    ASSERT_EQ(S_OK, groups->AddUser("Clerks", "alice"));
    // The server already has alice in Clerks. The move keeps her there and moves the tree item to
    // match.
    dialog->MemberCommands().MoveMemberTo(shown, "Clerks");
    EXPECT_TRUE(ServerMembers("Sales").empty());
    EXPECT_EQ((std::vector<std::string>{"alice", "PC7"}), ServerMembers("Clerks"));
    EXPECT_EQ((std::vector<std::string>{"alice"}), Members("Clerks", true));
}

TEST_F(MembersTest, RemoveMemberTakesItOutOfItsGroup)
{
    // Delete on a computer removes it from the server and the tree.
    Tree().select(Member("Clerks", false, "PC7"));
    dialog->MemberCommands().DeleteMember();
    EXPECT_TRUE(ServerMembers("Clerks").empty());
    EXPECT_TRUE(Members("Clerks", false).empty());
}

// The reason text expected inside each message when the location refuses with access denied.
constexpr char kAccessDenied[] = "Access denied";

TEST_F(RefusingLocationTest, AUserDraggedOntoAGroupIsToldWhenTheLocationRefusesIt)
{
    // With no writes allowed, the very first write is refused.
    location.groups.writesAllowed = 0;
    Drag(dialog->SourcesTree(), Source("dave"), "Clerks");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(std::string("The user \"dave\" was not added to the group \"Clerks\": the storage location refused the "
                          "change (") +
                  kAccessDenied + ").",
              fakeUser.told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), fakeUser.told[0].type);
    EXPECT_EQ((std::vector<std::string>{"PC7"}), ServerMembers("Clerks"));
    // The tree adds no item for a refused user.
    EXPECT_TRUE(Members("Clerks", true).empty());
}

TEST_F(RefusingLocationTest, AMemberWhoseMoveIsRefusedStaysInItsGroupAndIsTold)
{
    // Clerks is expanded so that its member folders exist when alice is dropped on it.
    Tree().expand(Group("Clerks"));
    location.groups.writesAllowed = 0;
    Drag(Tree(), Member("Sales", true, "alice"), "Clerks");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(std::string("The user \"alice\" was not moved to the group \"Clerks\" and stays in \"Sales\": the "
                          "storage location refused the change (") +
                  kAccessDenied + ").",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"alice"}), ServerMembers("Sales"));
    EXPECT_EQ((std::vector<std::string>{"PC7"}), ServerMembers("Clerks"));
}

TEST_F(RefusingLocationTest, AMoveRefusedAfterTheMemberLeftItsGroupSaysItIsInNoGroup)
{
    // The stand-in keeps a member in one group: the move takes alice out of Sales
    // (the second write) and the location refuses every write after that one.
    Tree().expand(Group("Clerks"));
    location.groups.writesAllowed = 2;
    Drag(Tree(), Member("Sales", true, "alice"), "Clerks");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(std::string("The user \"alice\" was not moved to the group \"Clerks\": the storage location refused "
                          "the change (") +
                  kAccessDenied + "), and it could not be put back into \"Sales\": it is now in no group.",
              fakeUser.told[0].text);
    // Alice ends up in neither group on the server.
    EXPECT_TRUE(ServerMembers("Sales").empty());
    EXPECT_EQ((std::vector<std::string>{"PC7"}), ServerMembers("Clerks"));
}

TEST_F(RefusingLocationTest, ARemoveThatTheLocationRefusesIsToldAndTheMemberStays)
{
    // The click selects PC7 before Delete is pressed, because Delete acts on the selection.
    location.groups.writesAllowed = 0;
    ClickItem(Member("Clerks", false, "PC7"));
    PressToolbar(ID_GM_TB_DELETE);
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(std::string("The computer \"PC7\" was not removed from the group \"Clerks\": the storage location "
                          "refused the change (") +
                  kAccessDenied + ").",
              fakeUser.told[0].text);
    EXPECT_EQ((std::vector<std::string>{"PC7"}), ServerMembers("Clerks"));
    // PC7 also stays in the tree.
    EXPECT_EQ((std::vector<std::string>{"PC7"}), Members("Clerks", false));
}

// The message expected when a drop targets Clerks after another console removed it.
constexpr char kClerksGone[] =
    "The group \"Clerks\" no longer exists: another console has deleted or renamed it. The groups are listed again.";

TEST_F(MembersTest, AUserDroppedOnAGroupAnotherConsoleRemovedIsToldAndTheGroupsListedAgain)
{
    ASSERT_EQ(S_OK, groups->RemoveGroup("Clerks"));
    Drag(dialog->SourcesTree(), Source("dave"), "Clerks");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kClerksGone, fakeUser.told[0].text);
    // The reload is posted, so it runs only when pending messages are pumped, and it leaves only
    // Sales.
    PumpPending();
    EXPECT_EQ((std::vector<std::string>{"Sales"}), GroupItems());
    // Starts true, so a false afterwards shows that FindUserGroup reported dave in no group.
    bool found = true;
    char holder[260] = "";
    EXPECT_EQ(S_OK, groups->FindUserGroup("dave", &found, holder));
    EXPECT_FALSE(found);
}

TEST_F(MembersTest, ANetworkGroupDroppedOnAGroupAnotherConsoleRemovedAddsNothing)
{
    // The watch proves that no progress window was made for the gone target.
    ProgressWatch watch;
    ASSERT_EQ(S_OK, groups->RemoveGroup("Clerks"));
    Drag(dialog->SourcesTree(), Source("Staff"), "Clerks");
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kClerksGone, fakeUser.told[0].text);
    // The gone target is seen before any member is added.
    EXPECT_EQ(0, watch.windows);
    PumpPending();
    EXPECT_EQ((std::vector<std::string>{"Sales"}), GroupItems());
    EXPECT_EQ((std::vector<std::string>{"alice"}), ServerMembers("Sales"));
}

// A member dragged out of a group that another console removed after the window
// listed it: the member stays in the group it was dragged to, and the message says
// where it is.
struct GoneSourceCase {
    const char* name;
    bool user;
    const char* member;
    const char* from;
    const char* to;
    // In the server's order.
    std::vector<std::string> inTarget; // the target's members on disk after the move
};

class GoneSourceMoveTest : public MembersTest, public ::testing::WithParamInterface<GoneSourceCase> {};

TEST_P(GoneSourceMoveTest, TheMemberStaysInTheTargetAndTheMessageSaysWhereItIs)
{
    const GoneSourceCase& c = GetParam();
    // The member's item is taken before its group is removed, while the tree still lists it.
    HTREEITEM shown = Member(c.from, c.user, c.member);
    Tree().expand(Group(c.to));
    ASSERT_EQ(S_OK, groups->RemoveGroup(c.from));
    Drag(Tree(), shown, c.to);
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(std::string("The group \"") + c.from +
                  "\" no longer exists: another console has deleted or renamed it. The " +
                  (c.user ? "user" : "computer") + " \"" + c.member + "\" is now in the group \"" + c.to +
                  "\". The groups are listed again.",
              fakeUser.told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), fakeUser.told[0].type);
    EXPECT_EQ(c.inTarget, ServerMembers(c.to));
    // Starts false, so a true afterwards shows that the lookup found the member.
    bool found = false;
    char holder[260] = "";
    EXPECT_EQ(S_OK,
              c.user ? groups->FindUserGroup(c.member, &found, holder)
                     : groups->FindComputerGroup(c.member, &found, holder));
    EXPECT_TRUE(found);
    EXPECT_STREQ(c.to, holder);
    PumpPending();
    // After the reload the target is the only group left, holding only the moved member.
    EXPECT_EQ((std::vector<std::string>{c.to}), GroupItems());
    EXPECT_EQ((std::vector<std::string>{c.member}), Members(c.to, c.user));
}

// Alice moves from Sales to Clerks, and PC7 from Clerks to Sales. Both end with alice and PC7 in
// the target.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GoneSourceMoveTest,
    ::testing::Values(GoneSourceCase{"User", true, "alice", "Sales", "Clerks", {"alice", "PC7"}},
                      GoneSourceCase{"Computer", false, "PC7", "Clerks", "Sales", {"alice", "PC7"}}),
    [](const ::testing::TestParamInfo<GoneSourceCase>& info) { return std::string(info.param.name); });

// A directory group of 300 users, the first 10 of them in Sales already, dropped on
// Clerks.
class BigDropTest : public GroupManagerTest {
protected:
    // Users 0 to 9 start in Sales, and all 300 are listed under Big.
    void SetUp() override
    {
        GroupManagerTest::SetUp();
        std::vector<std::string> data{"GROUP\tSales", "GROUP\tClerks", "DEFAULT\tSales", "DIR\t3\t\tBig"};
        for (int n = 0; n < kUsers; ++n) {
            const std::string user = "user" + std::to_string(n);
            if (n < kAssigned)
                data.push_back("USER\tSales\t" + user);
            data.push_back("DIR\t2\tBig\t" + user);
        }
        WriteGroupData(data);
        Bind();
        ASSERT_TRUE(location.Bind(files));
        console.files = &location;
        Open();
        dialog->SourcesTree().expand(dialog->SourcesTree().root());
    }

    void DropBig()
    {
        // Unlike AssignedNetworkGroupTest, this drop goes through the mouse messages.
        DragOnto(*dialog, dialog->SourcesTree(), dialog->SourcesTree().child(dialog->SourcesTree().root()),
                 Group("Clerks"));
    }

    // Reads members straight from the server, in its order.
    std::vector<std::string> ServerUsers(const std::string& group)
    {
        GroupList list;
        groups->EnumMembers(group.c_str(), &list);
        std::vector<std::string> names;
        for (const auto& entry : list)
            names.push_back(entry.name);
        groups->FreeList(&list);
        return names;
    }

    // Half-open range: Users(10, 130) gives user10 to user129.
    static std::vector<std::string> Users(int from, int to)
    {
        std::vector<std::string> names;
        for (int n = from; n < to; ++n)
            names.push_back("user" + std::to_string(n));
        return names;
    }

    static constexpr int kUsers = 300;
    static constexpr int kAssigned = 10;
    static constexpr int kAllowed = 120;
    vos_test::RefusingGroupFiles location;
};

// The drop while the storage location refuses the writes after the 120th.
struct PartWayCase {
    const char* name;
    // The error that each refused write returns.
    HRESULT refusal;
    // The message's end after the count, which names the reason.
    std::string told;
    // Writes the location is expected to have seen by the end.
    int writes;
};

class PartWayDropTest : public BigDropTest, public ::testing::WithParamInterface<PartWayCase> {};

TEST_P(PartWayDropTest, TheDropTellsHowManyOfHowManyWereAddedAndTheFirstReason)
{
    // Users 10 to 129 take the 120 allowed writes, so user130 is the first refused. A
    // location-wide refusal stops there, at 121 writes. A refusal per member goes through all 290
    // free users, and 290 - 120 = 170 of them are refused.
    location.groups.writesAllowed = kAllowed;
    location.groups.refusal = GetParam().refusal;
    ProgressWatch watch;
    DropBig();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("120 of the 300 users and computers were added to the group \"Clerks\"" + GetParam().told +
                  " 10 were in a group already and were not added.",
              fakeUser.told[0].text);
    EXPECT_EQ(GetParam().writes, location.groups.writes);
    EXPECT_EQ(Users(kAssigned, kAssigned + kAllowed), ServerUsers("Clerks"));
    EXPECT_EQ(Users(0, kAssigned), ServerUsers("Sales"));
    EXPECT_EQ(nullptr, dialog->Drops().ActiveProgress());
    EXPECT_TRUE(IsWindowEnabled(dialog->handle()));
}

INSTANTIATE_TEST_SUITE_P(Refusals, PartWayDropTest,
                         ::testing::Values(
                             // The location itself refuses: every member after would be refused the same way.
                             PartWayCase{"LocationRefuses", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
                                         std::string("; then the storage location refused \"user130\" (") +
                                             kAccessDenied + "), and the drop stopped there.",
                                         121},
                             // Each member is refused for itself: the drop goes on to the end.
                             PartWayCase{"MembersRefused", HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP),
                                         "; 170 were refused, the first \"user130\" (User already in group).", 290}),
                         [](const ::testing::TestParamInfo<PartWayCase>& info) {
                             return std::string(info.param.name);
                         });

// Uses the fixture's setup without a parameter. At write 50 Clerks is removed, that write fails,
// and 49 count as added. The drop stops there and the posted reload leaves only Sales.
TEST_F(PartWayDropTest, AGroupRemovedDuringTheDropStopsItAndTheGroupsAreListedAgain)
{
    location.groups.onWrite = [this](int write, const std::string&) {
        if (write == 50)
            groups->RemoveGroup("Clerks");
    };
    DropBig();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("49 of the 300 users and computers were added to the group \"Clerks\"; then the group no longer existed "
              "(another console has deleted or renamed it), and the drop stopped there. 10 were in a group already "
              "and were not added. The groups are listed again.",
              fakeUser.told[0].text);
    EXPECT_EQ(50, location.groups.writes);
    PumpPending();
    EXPECT_EQ((std::vector<std::string>{"Sales"}), GroupItems());
}

// The drop stopped half way by the user, as the progress window takes it: its
// Cancel clicked, or Alt+F4 on it.
struct CancelWay {
    const char* name;
    // Posts the user's stop onto the active progress window.
    void (*press)(CGroupMgrDlg&);
};

class CancelledDropTest : public BigDropTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(CancelledDropTest, TellsHowManyOfHowManyWereAddedAndThatCancelStoppedIt)
{
    // Write n adds user(9 + n). Write 137 adds user146, so the message names user147 as the member
    // Cancel came before.
    constexpr int kCancelledAt = 137;
    location.groups.onWrite = [this](int write, const std::string&) {
        if (write == kCancelledAt)
            GetParam().press(*dialog);
    };
    DropBig();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("137 of the 300 users and computers were added to the group \"Clerks\"; Cancel was pressed before "
              "\"user147\", and the drop stopped there. 10 were in a group already and were not added.",
              fakeUser.told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), fakeUser.told[0].type);
    // Users 10 to 146 are in Clerks, and the ten users already in Sales stay there.
    EXPECT_EQ(Users(kAssigned, kAssigned + kCancelledAt), ServerUsers("Clerks"));
    EXPECT_EQ(Users(0, kAssigned), ServerUsers("Sales"));
    EXPECT_EQ(nullptr, dialog->Drops().ActiveProgress());
    EXPECT_TRUE(IsWindowEnabled(dialog->handle()));
}

// The same stop, as a posted Cancel click or as Alt+F4 keystrokes.
INSTANTIATE_TEST_SUITE_P(Ways, CancelledDropTest,
                         ::testing::Values(CancelWay{"CancelClicked", &PressCancel}, CancelWay{"AltF4", &PressAltF4}),
                         [](const ::testing::TestParamInfo<CancelWay>& info) { return std::string(info.param.name); });

} // namespace
