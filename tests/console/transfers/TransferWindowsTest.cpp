// The export and import windows over the stand-in storage: their rows, when Export
// and Import are offered, the import window's name checks, the privilege that
// importing the console's user file needs, and server names that must not lead
// outside the chosen folder.
#include "tests/console/transfers/TransferFixture.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <type_traits>

#include "console/transfers/CopyMessages.h"
#include "console/transfers/ExportDlg.h"
#include "console/transfers/ImportDlg.h"
#include "console/transfers/LocalFiles.h"
#include "console/app/ConsolePrivileges.h"
#include "handles/WinHandles.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "outside/language/ResourceIds.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/UserInput.h"
#include "ui/ListViewCtrl.h"
#include "ui/Window.h"

namespace {

using namespace transfer_test;

// Shown as the caption of the windows' messages and checked against it below.
constexpr char kTitle[] = "Console title";
// The location used for a server storage, which has no folder to measure.
constexpr char kServerLocation[] = "CENTRAL";

// Grants everything except the (privilege, level) pairs refused.
class Privileges : public app_test::StackUnknown<vos_test::PrivilegeObjectStub> {
public:
    // The (privilege id, level) pairs CheckPrivilege denies; every other pair is granted.
    std::set<std::pair<LONG, LONG>> refused;
    // Any application number other than 10 is answered with E_INVALIDARG, so a check made under
    // another number fails instead of passing.
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG id, LONG level, LONG) override
    {
        if (application != 10)
            return E_INVALIDARG;
        return refused.count({id, level}) ? E_ACCESSDENIED : S_OK;
    }
};

// One list row's four columns in order: name, file, component and size text.
struct Row {
    std::string name;
    std::string file;
    std::string component;
    std::string size;
    bool operator==(const Row&) const = default;
};

// Lets gtest print Rows in failure messages.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.name << ", " << row.file << ", " << row.component << ", " << row.size << "}";
}

// What a window shows that depends on which rows are ticked.
struct TickState {
    // Indices of ticked rows, ascending, as State collects them.
    std::vector<int> checked;
    std::vector<int> selected;
    // The row LVNI_FOCUSED finds from the start; -1 when no row has the focus.
    int focused = -1;
    std::string requiredText; // the export window's label; empty in the import window
    // Bytes the export window counts for the ticked rows; left at 0 for the import window.
    ULONGLONG required = 0;
    bool startEnabled = false;
    bool operator==(const TickState&) const = default;
};

// Prints counts and the first and last ticked index, so a 302-row failure stays readable.
std::ostream& operator<<(std::ostream& out, const TickState& state)
{
    out << state.checked.size() << " ticked";
    if (!state.checked.empty())
        out << " (" << state.checked.front() << ".." << state.checked.back() << ")";
    out << ", " << state.selected.size() << " selected, focus " << state.focused << ", required " << state.required
        << " \"" << state.requiredText << "\", start " << (state.startEnabled ? "enabled" : "disabled");
    return out;
}

// The same window after Select All, after Select None, and after Select All with one
// row cleared.
struct ClickStates {
    // Each state is read right after the click, before the same ticks are checked made row by row.
    TickState all;
    TickState none;
    TickState allButOne;
};

// Fixture that opens one transfer window at a time, serves its folder and space through Services,
// and reads its list through list.
class TransferWindowTest : public TransferTest {
protected:
    // The lambdas capture this, so values a test changes after the window opens (snapins,
    // chosenFolder, freeSpace) are what the window gets on its next call.
    TransferServices Services()
    {
        TransferServices services;
        services.snapinFiles = [this] { return snapins; };
        // Each folder request is counted. Open waits for the first, and later tests check that no
        // second one happens.
        services.browseFolder = [this](HWND, const char*) {
            ++browses;
            return chosenFolder;
        };
        // Free-space queries always succeed, with whatever freeSpace holds at the call.
        services.diskFreeSpace = [this](const std::string&, ULONGLONG& free) {
            free = freeSpace;
            return true;
        };
        return services;
    }

    // Opens the window as the frame would (modeless here, so the test drives it)
    // and waits for the folder choice it asks for at once.
    template <typename Dialog> void Open(Dialog& dialog, UINT templateId, UINT listId)
    {
        // Modeless creation returns at once, so the test can drive the window through its own
        // messages.
        ASSERT_NE(nullptr, dialog.create(ui::resourceModule(), templateId, nullptr));
        // The folder is asked for only after create returns. Pumping until the first browse lets
        // the window finish setting up before the test reads its list or labels.
        ASSERT_TRUE(PumpUntil([this] { return browses == 1; }));
        // The list is read and ticked through its handle, not through the dialog's own members.
        list.attach(GetDlgItem(dialog.handle(), listId));
    }

    // Reads the four columns of every row as the window shows them.
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        for (int i = 0; i < list.itemCount(); ++i)
            rows.push_back({list.itemText(i, 0), list.itemText(i, 1), list.itemText(i, 2), list.itemText(i, 3)});
        return rows;
    }

    // Finds the first row whose name column matches; -1 if none does.
    int RowNamed(const std::string& name) const
    {
        for (int i = 0; i < list.itemCount(); ++i)
            if (list.itemText(i, 0) == name)
                return i;
        return -1;
    }

    bool Enabled(const ui::Dialog& dialog, int id) const
    {
        return IsWindowEnabled(GetDlgItem(dialog.handle(), id)) != FALSE;
    }

    // Builds one comparable snapshot of what the ticks affect.
    template <typename Dialog> TickState State(const Dialog& dialog, int startId) const
    {
        TickState state;
        for (int i = 0; i < list.itemCount(); ++i) {
            if (list.isChecked(i))
                state.checked.push_back(i);
            if (list.itemState(i, LVIS_SELECTED))
                state.selected.push_back(i);
        }
        state.focused = list.nextItem(-1, LVNI_FOCUSED);
        // The zero-filled buffer leaves the text empty if the window has no such control, which is
        // what the import window gives.
        char text[MAX_PATH] = {};
        GetDlgItemTextA(dialog.handle(), IDC_EXPORT_REQUIRED, text, sizeof text);
        state.requiredText = text;
        // Only the export window has RequiredSpace, so the import snapshot leaves required at 0.
        if constexpr (std::is_same_v<Dialog, CExportDlg>)
            state.required = dialog.RequiredSpace();
        state.startEnabled = Enabled(dialog, startId);
        return state;
    }

    // Ticks or clears each row in its own call, as single clicks would, skipping the row except
    // names.
    void TickOneByOne(bool on, int except = -1) const
    {
        for (int i = 0; i < list.itemCount(); ++i)
            if (i != except)
                list.setCheck(i, on);
    }

    // The clicks, each checked against the same ticks made one row at a time; some
    // rows are selected first, as the user's clicks on rows would leave them.
    template <typename Dialog> ClickStates ClicksAgainstOneByOne(Dialog& dialog, int startId, int clearedRow)
    {
        // The last of the three rows given the focus keeps it, so the focus ends on clearedRow.
        for (int row : {1, 5, clearedRow})
            list.setItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ClickStates states;
        // The click handlers are called directly, and each snapshot is compared with the one from
        // row-by-row ticking.
        dialog.OnSelectAll();
        states.all = State(dialog, startId);
        dialog.OnSelectNone();
        states.none = State(dialog, startId);

        // Equal snapshots require Select All to leave the selection and focus as they were, and to
        // give the same sum and Start state as 302 single ticks.
        TickOneByOne(true);
        EXPECT_EQ(states.all, State(dialog, startId)) << "Select All";
        TickOneByOne(false);
        EXPECT_EQ(states.none, State(dialog, startId)) << "Select None";

        // Clearing one row after Select All must update the state at once, like the same 301 rows
        // ticked one by one.
        dialog.OnSelectAll();
        list.setCheck(clearedRow, false);
        states.allButOne = State(dialog, startId);
        dialog.OnSelectNone();
        TickOneByOne(true, clearedRow);
        EXPECT_EQ(states.allButOne, State(dialog, startId)) << "Select All, then one row cleared";
        return states;
    }

    // The user renames the only row: its editor opens (as a click on the selected row
    // or F2 opens it), the name is typed key by key and Enter ends the edit. Answers
    // what the editor held.
    std::string RenameByKeys(const std::string& typed) const
    {
        // LVM_EDITLABELA on row 0 opens the label editor and returns its handle, or null if none
        // opened.
        const HWND edit = reinterpret_cast<HWND>(list.send(LVM_EDITLABELA, 0));
        EXPECT_NE(nullptr, edit);
        if (!edit)
            return {};
        for (const char c : typed)
            SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
        // The text is read before Enter, since ending the edit closes the editor.
        const std::string held = ui::Window(edit).text();
        computers_test::PressKey(edit, VK_RETURN);
        return held;
    }

    // The editor that a refused name opens again, closed by Escape.
    void EscapeReopenedEditor() const
    {
        // A refused name reopens the editor only later through the message queue, so this pumps
        // until the list reports an edit control.
        HWND edit = nullptr;
        EXPECT_TRUE(
            PumpUntil([&] { return (edit = reinterpret_cast<HWND>(list.send(LVM_GETEDITCONTROL))) != nullptr; }));
        if (edit)
            computers_test::PressKey(edit, VK_ESCAPE);
    }

    // Declared before console, so it exists when console is built with its address.
    Privileges privileges;
    // The console reaches the server, the privilege checks and the title through these.
    vos_test::FakeConsole console{&server, &privileges, kTitle};
    std::vector<SnapinFiles> snapins;
    std::string chosenFolder;
    int browses = 0;
    // 1 GiB, so space limits only the test that lowers it.
    ULONGLONG freeSpace = 1ull << 30;
    // Attached to the open window's list control by Open.
    ui::ListViewCtrl list;
};

using ExportWindowTest = TransferWindowTest;
using ImportWindowTest = TransferWindowTest;

// The global rows come first, then each snapin's entries in order. ".kfw" gives one row per group
// in group order, a plain name one row, and a snapin with no entries none. Sizes read from
// storage: 2048 bytes show as "2.00 KB", 5 as "5 bytes", and a missing file as the unknown text.
TEST_F(ExportWindowTest, ListsGlobalFilesThenEachSnapinsFilesPerGroup)
{
    server.groupManager.groups = {"Default", "Sales"};
    snapins = {{"Firewall", {".kfw", "firewall.cfg"}}, {"Silent", {}}};
    WriteBytes(StoragePath(kPrivilegeDataFile), std::string(2048, 'd'));
    WriteBytes(StoragePath("Sales.kfw"), "12345");
    chosenFolder = local.path();

    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);

    const std::string unknown = AppText(IDS_UNKNOWN);
    EXPECT_EQ((std::vector<Row>{{"dunmgr.ad", "dunmgr.ad", "Global Settings", "2.00 KB"},
                                {"userlist.kdb", "userlist.kdb", "Global User List", unknown},
                                {"Default.kfw", "Default.kfw", "Firewall", unknown},
                                {"Sales.kfw", "Sales.kfw", "Firewall", "5 bytes"},
                                {"firewall.cfg", "firewall.cfg", "Firewall", unknown}}),
              Rows());
    // The folder label shows the folder the browse answered.
    EXPECT_EQ(local.path(), [&] {
        char text[MAX_PATH] = {};
        GetDlgItemTextA(dialog.handle(), IDC_EXPORT_FOLDER, text, sizeof text);
        return std::string(text);
    }());
    // Nothing is ticked yet, so Export is off.
    EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_START));
}

// When the group list cannot be read, even the snapin's plain "firewall.cfg" is not listed,
// leaving the two global rows.
TEST_F(ExportWindowTest, WithoutAGroupListOnlyTheGlobalRowsAreListed)
{
    server.groupManager.enumResult = E_FAIL;
    snapins = {{"Firewall", {".kfw", "firewall.cfg"}}};
    chosenFolder = local.path();
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);
    ASSERT_EQ(2, list.itemCount());
    EXPECT_EQ("userlist.kdb", list.itemText(1, 0));
}

// Export needs the ticked bytes to be strictly less than the free bytes.
TEST_F(ExportWindowTest, ExportIsOfferedOnlyWhileTheTickedFilesNeedLessThanIsFree)
{
    server.groupManager.groups = {"Default"};
    snapins = {{"Firewall", {".kfw", "empty.cfg"}}};
    WriteBytes(StoragePath("Default.kfw"), std::string(100, 'k'));
    WriteBytes(StoragePath("empty.cfg"), "");
    chosenFolder = local.path();
    freeSpace = 100;
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);

    list.setCheck(RowNamed("Default.kfw"), true);
    // The one 100-byte file makes the sum 100, equal to the 100 free, so Export stays off.
    EXPECT_EQ(100u, dialog.RequiredSpace());
    EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_START)) << "exactly the free space";

    freeSpace = 101;
    // The window learns of the new free space only when UpdateFreeSpace asks again.
    dialog.UpdateFreeSpace();
    EXPECT_TRUE(Enabled(dialog, IDC_EXPORT_START)) << "one byte more free";

    list.setCheck(RowNamed("Default.kfw"), false);
    // With nothing ticked, Export stays off whatever the space.
    EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_START)) << "nothing ticked";

    freeSpace = 1;
    dialog.UpdateFreeSpace();
    list.setCheck(RowNamed("empty.cfg"), true);
    // An empty file needs 0 bytes, and 0 < 1 turns Export on.
    EXPECT_EQ(0u, dialog.RequiredSpace());
    EXPECT_TRUE(Enabled(dialog, IDC_EXPORT_START)) << "an empty file with any space free";
}

// 100 groups times three extensions plus the two global rows make 302. Only the ".kfw" files
// exist, Group g holding g bytes, so the rows that have no file add 0 to the sum.
TEST_F(ExportWindowTest, SelectAllAndSelectNoneLeaveWhatTickingRowByRowLeaves)
{
    // 302 rows; the sizes add up to exactly the free space, so everything ticked
    // leaves Export off and one row fewer turns it on.
    for (int g = 1; g <= 100; ++g) {
        server.groupManager.groups.push_back("Group" + std::to_string(g));
        WriteBytes(StoragePath("Group" + std::to_string(g) + ".kfw"), std::string(static_cast<std::size_t>(g), 'k'));
    }
    snapins = {{"Firewall", {".kfw"}}, {"Antivirus", {".kav", ".kas"}}};
    // 1 + 2 + ... + 100 = 5050 bytes, equal to the free space.
    freeSpace = 5050;
    chosenFolder = local.path();
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);
    ASSERT_EQ(302, list.itemCount());
    // Group7.kfw holds 7 bytes: clearing it leaves 5050 - 7 = 5043 needed, under 5050 free.
    const int group7 = RowNamed("Group7.kfw");

    const ClickStates states = ClicksAgainstOneByOne(dialog, IDC_EXPORT_START, group7);

    EXPECT_EQ(302u, states.all.checked.size());
    EXPECT_EQ(5050u, states.all.required);
    EXPECT_EQ(ByteSizeText(5050), states.all.requiredText);
    EXPECT_FALSE(states.all.startEnabled);
    // Select All leaves the selection and focus as the clicks set them.
    EXPECT_EQ((std::vector<int>{1, 5, group7}), states.all.selected);
    EXPECT_EQ(group7, states.all.focused);
    EXPECT_TRUE(states.none.checked.empty());
    EXPECT_EQ(0u, states.none.required);
    EXPECT_EQ(ByteSizeText(0), states.none.requiredText);
    EXPECT_FALSE(states.none.startEnabled);
    EXPECT_EQ(301u, states.allButOne.checked.size());
    EXPECT_EQ(5043u, states.allButOne.required) << "a single row's change counts at once";
    EXPECT_TRUE(states.allButOne.startEnabled);
}

// No groups or snapins are given, so the list is empty, and the browse returns an empty folder.
TEST_F(ExportWindowTest, SelectAllOnAnEmptyListLeavesTheWindowAsItWas)
{
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);
    ASSERT_EQ(0, list.itemCount());
    const TickState before = State(dialog, IDC_EXPORT_START);
    dialog.OnSelectAll();
    // With no rows to tick, neither click changes anything the snapshot holds.
    EXPECT_EQ(before, State(dialog, IDC_EXPORT_START));
    dialog.OnSelectNone();
    EXPECT_EQ(before, State(dialog, IDC_EXPORT_START));
    EXPECT_EQ("", before.requiredText) << "no folder chosen yet";
}

// Without Modify on export, the window still opens but says once that it is read only, under the
// privilege caption.
TEST_F(ExportWindowTest, WithoutTheModifyLevelTheWindowIsReadOnly)
{
    privileges.refused = {{kPrivExportFiles, PrivilegeModify}};
    chosenFolder = local.path();
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kExportReadOnlyNoteText, fakeUser.told[0].text);
    EXPECT_EQ(kPrivilegeCaption, fakeUser.told[0].caption);

    // Select All ticks, yet Export stays off.
    dialog.OnSelectAll();
    EXPECT_FALSE(Enabled(dialog, IDC_EXPORT_START));
    // Calling the handler anyway only reports access denied and writes nothing into the folder.
    dialog.OnExport();
    EXPECT_EQ(kAccessDeniedText, fakeUser.told.back().text);
    EXPECT_TRUE(FilesIn(local.path()).empty());
}

// Without View, create fails, the user is told once, and no folder is ever asked for.
TEST_F(ExportWindowTest, WithoutTheViewLevelTheWindowDoesNotOpen)
{
    privileges.refused = {{kPrivExportFiles, PrivilegeView}};
    CExportDlg dialog(console, Services());
    dialog.create(ui::resourceModule(), IDD_EXPORT, nullptr);
    EXPECT_FALSE(IsWindow(dialog.handle()));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[0].text);
    EXPECT_EQ(0, browses);
}

TEST_F(ExportWindowTest, AServerGroupNameThatLeavesTheFolderWritesNothingOutsideIt)
{
    // The chosen folder sits one level below local.path(), so a name leading up one level would
    // land beside it, where the check below looks.
    const std::string folder = local.file("chosen");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    server.groupManager.groups = {"..\\evil", "Good"};
    // A server that would serve the hostile name.
    server.storage.aliases["..\\evil.kfw"] = "Good.kfw";
    WriteBytes(StoragePath("Good.kfw"), "good settings");
    snapins = {{"Firewall", {".kfw"}}};
    chosenFolder = folder;
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);

    list.setCheck(RowNamed("..\\evil.kfw"), true);
    list.setCheck(RowNamed("Good.kfw"), true);
    dialog.OnExport();

    // The parent holds only "chosen": nothing was written next to it.
    EXPECT_EQ(std::vector<std::string>{"chosen"}, [&] {
        std::vector<std::string> entries;
        WIN32_FIND_DATAA found;
        // FindHandle closes the search when it goes out of scope.
        const handles::FindHandle find(FindFirstFileA((local.path() + "\\*").c_str(), &found));
        do {
            if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
                entries.emplace_back(found.cFileName);
        } while (FindNextFileA(find.get(), &found));
        return entries;
    }());
    EXPECT_EQ(std::vector<std::string>{"Good.kfw"}, FilesIn(folder));
    EXPECT_EQ("good settings", ReadBytes(folder + "\\Good.kfw"));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find(kLeftOutText));
    // The left-out report lists each name as "name: reason".
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find("..\\evil.kfw: " + std::string(kUnsafeNameReason)));
    // The window still ends with IDOK after leaving a file out.
    EXPECT_FALSE(IsWindow(dialog.handle())) << "the window ends after an export";
    EXPECT_EQ(IDOK, dialog.endCode());
}

TEST_F(ExportWindowTest, AFailedFileIsReportedAndTheOthersAreCopied)
{
    snapins = {{"Firewall", {"a.cfg", "b.cfg"}}};
    // Three copy blocks, and the storage fails after its first read.
    WriteBytes(StoragePath("a.cfg"), std::string(3 * kCopyBlockSize, 'a'));
    WriteBytes(StoragePath("b.cfg"), "b");
    // An older local a.cfg is already there.
    WriteBytes(local.file("a.cfg"), "old a");
    server.storage.readsBeforeFailure = 1;
    chosenFolder = local.path();
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);
    list.setCheck(RowNamed("a.cfg"), true);
    dialog.OnExport();

    // The old local file is kept whole: a failed read does not leave a partly written file in its
    // place.
    EXPECT_EQ("old a", ReadBytes(local.file("a.cfg")));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find(kNotCopiedText));
    EXPECT_NE(std::string::npos,
              fakeUser.told[0].text.find(std::string("a.cfg: ") + TransferResultText(TransferResult::ReadFailed)));
    // The not-copied report carries the console title, not the privilege caption.
    EXPECT_EQ(kTitle, fakeUser.told[0].caption);
}

// What an export killed part way left in its folder: its hidden private folder, with
// or without a half-copied temporary in it. The next export into that folder takes
// such folders away, and only those.
struct FolderEntry {
    // Relative to the export folder; a trailing backslash makes MakeEntry create a folder.
    std::string path; // below the export folder; a folder's ends in a backslash
    // Set after the entry is made; 0 leaves the defaults.
    DWORD attributes = 0;
    std::string bytes;
};

// Makes one entry below root; folders must come before the entries inside them, as the lists are
// ordered.
void MakeEntry(const std::string& root, const FolderEntry& entry)
{
    const std::string path = root + "\\" + entry.path;
    // The trailing backslash marks a folder and is cut off before the folder is created.
    if (path.back() == '\\') {
        ASSERT_TRUE(CreateDirectoryA(path.substr(0, path.size() - 1).c_str(), nullptr)) << entry.path;
    } else {
        WriteBytes(path, entry.bytes);
    }
    // Attributes go on afterwards, so a read-only file has already been written.
    if (entry.attributes != 0) {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), entry.attributes)) << entry.path;
    }
}

TEST_F(ExportWindowTest, AnExportTakesAwayThePrivateFoldersKilledExportsLeftAndNothingElse)
{
    // Hidden "~vos...tmp" folders that are empty or hold only "~vos...tmp" files.
    const std::vector<FolderEntry> leftovers{
        {"~vos1k3x.tmp\\", FILE_ATTRIBUTE_HIDDEN, ""},
        {"~vos1k3x.tmp\\~vos9zq.tmp", 0, "half a console-user fi"},
        {"~vos1k3x.tmp\\~vosa.tmp", 0, ""},
        {"~vos7.tmp\\", FILE_ATTRIBUTE_HIDDEN, ""},
    };
    // Each kept entry differs from the leftovers in one way: it holds a user file, a subfolder or
    // a read-only file, it is not hidden, it is a file, or its name differs in case, in suffix or
    // in the characters between "~vos" and ".tmp".
    const std::vector<FolderEntry> kept{
        {"notes.txt", 0, "the user's own"},
        // Shaped like a private folder, but holding what an export never makes there.
        {"~vos2b.tmp\\", FILE_ATTRIBUTE_HIDDEN, ""},
        {"~vos2b.tmp\\notes.txt", 0, "the user's own"},
        {"~vos3c.tmp\\", FILE_ATTRIBUTE_HIDDEN, ""},
        {"~vos3c.tmp\\~vos4d.tmp\\", 0, ""},
        {"~vos5f.tmp\\", FILE_ATTRIBUTE_HIDDEN, ""},
        {"~vos5f.tmp\\~vos6.tmp", FILE_ATTRIBUTE_READONLY, "kept"},
        // Named like one, but not made by an export.
        {"~vos8e.tmp\\", 0, ""},
        {"~vos9f.tmp", FILE_ATTRIBUTE_HIDDEN, "a file, not a folder"},
        {"~VOS1G.TMP\\", FILE_ATTRIBUTE_HIDDEN, ""},
        {"~vos2h.tmp.bak\\", FILE_ATTRIBUTE_HIDDEN, ""},
        {"~vos123456789.tmp\\", FILE_ATTRIBUTE_HIDDEN, ""},
        {"~vos-3.tmp\\", FILE_ATTRIBUTE_HIDDEN, ""},
    };
    for (const auto& entry : leftovers)
        MakeEntry(local.path(), entry);
    for (const auto& entry : kept)
        MakeEntry(local.path(), entry);
    WriteBytes(StoragePath("a.cfg"), "exported");
    snapins = {{"Firewall", {"a.cfg"}}};
    chosenFolder = local.path();
    CExportDlg dialog(console, Services());
    Open(dialog, IDD_EXPORT, IDC_EXPORT_LIST);
    // BM_CLICK goes through the window's own command handling rather than calling the handlers
    // directly.
    SendMessageA(GetDlgItem(dialog.handle(), IDC_TRANSFER_SELECT_ALL), BM_CLICK, 0, 0);
    ASSERT_TRUE(Enabled(dialog, IDC_EXPORT_START));
    SendMessageA(GetDlgItem(dialog.handle(), IDC_EXPORT_START), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(dialog.handle())) << "the window ends after an export";

    // Clearing the leftovers tells the user nothing.
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ("exported", ReadBytes(local.file("a.cfg")));
    std::vector<std::string> expected{"a.cfg"};
    for (const auto& entry : kept) {
        // Keeps top-level entries only: no backslash (find gives npos) or only a trailing one.
        // "~vos2b.tmp\" has its backslash at index 10 = size - 1 and gives "~vos2b.tmp";
        // "~vos2b.tmp\notes.txt" has it at 10 < 19 and is skipped.
        if (entry.path.find('\\') >= entry.path.size() - 1)
            expected.push_back(entry.path.substr(0, entry.path.find('\\')));
    }
    // Sorted so the comparison does not depend on the order the folder is listed in.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, EntriesIn(local.path()));
    // Every kept entry still exists, and each kept file keeps its bytes.
    for (const auto& entry : kept) {
        const std::string path = local.file(entry.path);
        EXPECT_TRUE(Exists(path)) << entry.path;
        if (path.back() != '\\') {
            EXPECT_EQ(entry.bytes, ReadBytes(path)) << entry.path;
        }
    }
}

// Clicks that were queued before the copy disabled its window reach the window's
// buttons through the copy's own dispatching: another Export or Import, and Cancel.
TEST_F(TransferWindowTest, ClicksQueuedDuringACopyStartNothingAndDoNotEndTheWindow)
{
    // Three copy blocks, so the copy runs long enough for queued clicks to arrive during it.
    const std::string bytes(3 * kCopyBlockSize, 'q');
    WriteBytes(StoragePath("a.cfg"), bytes);
    // The local copy already exists with the same bytes.
    WriteBytes(local.file("a.cfg"), bytes);
    snapins = {{"Firewall", {"a.cfg"}}};
    chosenFolder = local.path();
    struct Case {
        const char* what;
        bool import;
        UINT templateId;
        UINT listId;
        int startId;
        // An export reads three blocks plus the read that finds the end (4); an import writes
        // three blocks.
        int blocks; // storage reads of an export (its end too), writes of an import
    };
    for (const Case& c : {Case{"export", false, IDD_EXPORT, IDC_EXPORT_LIST, IDC_EXPORT_START, 4},
                          Case{"import", true, IDD_IMPORT, IDC_IMPORT_LIST, IDC_IMPORT_START, 3}}) {
        SCOPED_TRACE(c.what);
        browses = 0;
        CExportDlg exportWindow(console, Services());
        CImportDlg importWindow(console, Services());
        // Both windows are built, but only the one for this case is opened and driven.
        ui::Dialog& dialog = c.import ? static_cast<ui::Dialog&>(importWindow) : exportWindow;
        if (c.import)
            Open(importWindow, c.templateId, c.listId);
        else
            Open(exportWindow, c.templateId, c.listId);
        const HWND window = dialog.handle();
        SendMessageA(GetDlgItem(window, IDC_TRANSFER_SELECT_ALL), BM_CLICK, 0, 0);
        ASSERT_TRUE(Enabled(dialog, c.startId));

        int blocks = 0;
        int copyWindows = 0;
        bool windowDuringCopy = true;
        // Runs at each storage block. It records the most copy status windows seen at once and
        // whether the transfer window still exists. At the first block it queues clicks on Start,
        // Cancel and Browse.
        const auto atBlock = [&] {
            ++blocks;
            copyWindows = std::max(copyWindows,
                                   static_cast<int>(vos_test::ThreadWindowsTitled("File Copy Status").size()));
            windowDuringCopy = windowDuringCopy && IsWindow(window);
            if (blocks != 1)
                return;
            for (int button : {c.startId, IDC_TRANSFER_CANCEL, IDC_TRANSFER_BROWSE})
                PostMessageA(GetDlgItem(window, button), BM_CLICK, 0, 0);
        };
        // The hook goes on reads for an export and on writes for an import: the storage side of
        // each copy.
        server.storage.onRead = c.import ? std::function<void()>() : atBlock;
        server.storage.onWrite = c.import ? atBlock : std::function<void()>();

        // Posted, so the click and everything it queues run inside PumpUntil's message loop.
        PostMessageA(GetDlgItem(window, c.startId), BM_CLICK, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
        // What was still queued when the window went.
        PumpUntil([] { return false; }, 200);

        // One copy's worth of blocks: the queued Start did not begin a second copy.
        EXPECT_EQ(c.blocks, blocks);
        EXPECT_EQ(1, copyWindows);
        EXPECT_TRUE(windowDuringCopy);
        // The queued Browse did not open a folder browser.
        EXPECT_EQ(1, browses) << "no folder browser inside the copy";
        // The queued Cancel did not change how the window ended.
        EXPECT_EQ(IDOK, dialog.endCode());
        // The server outlives the loop, so the hooks are removed before the next case.
        server.storage.onRead = nullptr;
        server.storage.onWrite = nullptr;
    }
}

// Three clicks queued before the start, three more while a box before the copy (a
// file left out) or after it (a file not copied) shows: one box, one copy.
TEST_F(TransferWindowTest, ClicksQueuedBeforeAndDuringItsBoxesMakeOneCopy)
{
    // The hostile group gives the export a row that must be left out.
    server.groupManager.groups = {"..\\evil", "Good"};
    snapins = {{"Firewall", {".kfw", "a.cfg", "b.cfg"}}};
    chosenFolder = local.path();
    struct Case {
        const char* what;
        bool import;
        bool boxAfter;
        int blocksPerCopy; // storage reads of an export (its end too), writes of an import
    };
    // Each file holds one byte. An export reads two blocks per file (data and end): 2 for a.cfg
    // alone, 4 with b.cfg too. An import counts one write for a.cfg in both cases.
    for (const Case& c :
         {Case{"export, a name left out", false, false, 2}, Case{"export, a file not replaced", false, true, 4},
          Case{"import, a name left out", true, false, 1}, Case{"import, a file not replaced", true, true, 1}}) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a.cfg", "b.cfg"}) {
            for (const std::string& path : {StoragePath(name), local.file(name)}) {
                // Clears the read-only flag a previous case left, so the file can be written
                // again.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                WriteBytes(path, "a");
            }
        }
        // The file whose replacement fails: the local one of an export, the stored
        // one of an import.
        const std::string readOnly = c.import ? StoragePath("b.cfg") : local.file("b.cfg");
        if (c.boxAfter) {
            ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        browses = 0;
        CExportDlg exportWindow(console, Services());
        CImportDlg importWindow(console, Services());
        ui::Dialog& dialog = c.import ? static_cast<ui::Dialog&>(importWindow) : exportWindow;
        if (c.import)
            Open(importWindow, IDD_IMPORT, IDC_IMPORT_LIST);
        else
            Open(exportWindow, IDD_EXPORT, IDC_EXPORT_LIST);
        const int startId = c.import ? IDC_IMPORT_START : IDC_EXPORT_START;
        const HWND window = dialog.handle();
        list.setCheck(RowNamed("a.cfg"), true);
        // Renamed to a storage-own name, the import's second row is left out before the copy.
        if (c.import && !c.boxAfter)
            list.setItemText(RowNamed("b.cfg"), 0, "fogroups.dat");
        // The second ticked row is the one that produces this case's message box.
        list.setCheck(RowNamed(c.boxAfter ? "b.cfg" : c.import ? "fogroups.dat" : "..\\evil.kfw"), true);
        ASSERT_TRUE(Enabled(dialog, startId));

        int blocks = 0;
        const auto count = [&] { ++blocks; };
        server.storage.onRead = c.import ? std::function<void()>() : count;
        server.storage.onWrite = c.import ? count : std::function<void()>();
        // Only this case's boxes are counted.
        fakeUser.told.clear();
        const HWND startButton = GetDlgItem(window, startId);
        // A message box's modal loop dispatches what is queued for the window under
        // it: each box here lets waiting messages through as a shown one would. At the
        // first box three more clicks of the start button come in.
        fakeUser.whileUp = [&](const vos_test::ToldBox&) {
            if (fakeUser.told.size() == 1)
                for (int click = 0; click < 3; ++click)
                    PostMessageA(startButton, BM_CLICK, 0, 0);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        };
        // Three clicks are queued before any has run.
        for (int click = 0; click < 3; ++click)
            PostMessageA(startButton, BM_CLICK, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
        // Drains what was still queued once the window has gone.
        PumpUntil([] { return false; }, 200);
        fakeUser.whileUp = nullptr;
        // Cleared so the next case can rewrite the file.
        SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
        server.storage.onRead = nullptr;
        server.storage.onWrite = nullptr;

        // Six Start clicks still make one copy and one box.
        EXPECT_EQ(c.blocksPerCopy, blocks) << "one copy";
        EXPECT_EQ(1u, fakeUser.told.size());
        const std::string first = fakeUser.told.empty() ? "" : fakeUser.told[0].text;
        EXPECT_NE(std::string::npos, first.find(c.boxAfter ? kNotCopiedText : kLeftOutText));
        if (c.boxAfter) {
            EXPECT_NE(std::string::npos,
                      first.find(std::string("b.cfg: ") + TransferResultText(TransferResult::ReplaceFailed)));
        }
        // The window ends with IDOK whichever box was shown.
        EXPECT_EQ(IDOK, dialog.endCode());
    }
}

TEST_F(ImportWindowTest, ListsTheFolderFilesThatMatchInOrder)
{
    for (const char* name :
         {"dunmgr.ad", "userlist.kdb", "userlist.kru", "Sales.kfw", "Lost.kfw", "other.txt", "firewall.cfg"})
        WriteBytes(local.file(name), name);
    // "..\outside.cfg" is listed as a snapin entry but gives no row.
    snapins = {{"Firewall", {".kfw", "firewall.cfg", "..\\outside.cfg"}}};
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);

    // Each file holds its own name, so the sizes are name lengths: "dunmgr.ad" 9 bytes,
    // "userlist.kru" 12. userlist.kdb, a storage-own name, and other.txt, which matches no entry,
    // are not listed.
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(5u, rows.size());
    EXPECT_EQ((Row{"dunmgr.ad", "dunmgr.ad", "Global Settings", "9 bytes"}), rows[0]);
    EXPECT_EQ((Row{"userlist.kru", "userlist.kru", "Global User List", "12 bytes"}), rows[1]);
    // The two ".kfw" rows follow the folder's own listing order, so only the pair is checked.
    EXPECT_EQ((std::set<std::string>{"Sales.kfw", "Lost.kfw"}), (std::set<std::string>{rows[2].name, rows[3].name}));
    EXPECT_EQ("Firewall", rows[2].component);
    EXPECT_EQ("firewall.cfg", rows[4].name);
    EXPECT_FALSE(Enabled(dialog, IDC_IMPORT_START));
    // One ticked row is enough to offer Import; no space check applies.
    list.setCheck(4, true);
    EXPECT_TRUE(Enabled(dialog, IDC_IMPORT_START));
}

// A refused name gets its message under the console title, and the editor reopens for another try.
TEST_F(ImportWindowTest, RefusedNamesShowTheirMessageAndReopenTheEditor)
{
    WriteBytes(local.file(kPrivilegeDataFile), "users");
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);
    ASSERT_EQ(1, list.itemCount());

    struct Case {
        const char* typed;
        int message;
    };
    // "" gets the empty-name message; ":" and "<" get the group-name message.
    for (const Case& c : {Case{"", IDS_FILE_NAME_EMPTY}, Case{"a:b", IDS_GROUP_NAME_CHARACTERS},
                          Case{"a<b", IDS_GROUP_NAME_CHARACTERS}}) {
        fakeUser.told.clear();
        EXPECT_FALSE(dialog.OnEndLabelEdit(0, c.typed)) << c.typed;
        ASSERT_EQ(1u, fakeUser.told.size()) << c.typed;
        EXPECT_EQ(AppText(c.message), fakeUser.told[0].text);
        EXPECT_EQ(kTitle, fakeUser.told[0].caption);
        EXPECT_TRUE(PumpUntil([this] { return SendMessageA(list.handle(), LVM_GETEDITCONTROL, 0, 0) != 0; }))
            << "editor reopened after " << c.typed;
        // Closes the reopened editor before the next case.
        SendMessageA(list.handle(), LVM_CANCELEDITLABEL, 0, 0);
    }
    fakeUser.told.clear();
    // Spaces and inner dots are accepted without a message.
    EXPECT_TRUE(dialog.OnEndLabelEdit(0, "Other group. v2.kfw"));
    // A null label, a cancelled edit, is declined without a message.
    EXPECT_FALSE(dialog.OnEndLabelEdit(0, nullptr));
    EXPECT_TRUE(fakeUser.told.empty());
}

TEST_F(ImportWindowTest, ImportingTheUserFileNeedsTheUserManagersModifyLevel)
{
    WriteBytes(local.file(kPrivilegeDataFile), "imported users");
    // Imported as the console's users, it must load as such.
    const std::string users = UsersFile("Clerk", "Clerk-pass-77");
    WriteBytes(local.file("Sales.kfw"), users);
    snapins = {{"Firewall", {".kfw"}}};
    // Without Modify on the user manager, importing the user file is denied.
    privileges.refused = {{kPrivManageUsers, PrivilegeModify}};
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);

    // Under its own name, and by a row renamed to it.
    list.setCheck(RowNamed("dunmgr.ad"), true);
    // The first attempt uses the folder's own dunmgr.ad.
    dialog.OnImport();
    list.setCheck(RowNamed("dunmgr.ad"), false);
    // The second uses a different row renamed to a spelling that matches the user file once its
    // trailing dot is dropped.
    list.setItemText(RowNamed("Sales.kfw"), 0, "DUNMGR.AD.");
    list.setCheck(RowNamed("DUNMGR.AD."), true);
    dialog.OnImport();

    // Only two messages: the privilege denial is the one message even for the trailing-dot
    // spelling.
    ASSERT_EQ(2u, fakeUser.told.size());
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[0].text);
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[1].text);
    EXPECT_FALSE(Exists(StoragePath(kPrivilegeDataFile)));
    EXPECT_FALSE(dialog.PrivilegeDataImported());
    // A denied import leaves the window open.
    EXPECT_TRUE(IsWindow(dialog.handle()));

    privileges.refused.clear();
    // With the privilege back and only this renamed row ticked, Sales.kfw's content is what is
    // handed over.
    list.setItemText(RowNamed("DUNMGR.AD."), 0, "dunmgr.ad");
    dialog.OnImport();
    // Handed to the opener, which stores it once someone has signed in to it.
    EXPECT_FALSE(Exists(StoragePath(kPrivilegeDataFile)));
    ASSERT_TRUE(dialog.PrivilegeDataImported());
    // The data handed over is the renamed row's file, not the folder's dunmgr.ad.
    EXPECT_EQ(users, dialog.ImportedPrivilegeData());
    EXPECT_EQ(IDOK, dialog.endCode());
}

// The storage location's own files and the devices, typed as an imported name or
// borne by a folder's file, are refused with the reason and the stored files stay.
TEST_F(ImportWindowTest, TheStorageOwnFilesAndDevicesAreRefusedTypedOrImported)
{
    // Each is stored first with known content, so any overwrite would show.
    const char* owned[] = {"fogroups.dat",    "complist.db",     "complist.db-journal",
                           "complist.db-wal", "complist.db-shm", "userlist.kdb"};
    for (const char* name : owned)
        WriteBytes(StoragePath(name), std::string("stored ") + name);
    WriteBytes(local.file("Sales.kfw"), "imported sales");
    // A folder file that bears the group data's name by itself, through "*.dat".
    WriteBytes(local.file("fogroups.dat"), "imported groups");
    // ".dat" lists the folder's fogroups.dat as its own row.
    snapins = {{"Firewall", {".kfw"}}, {"Data", {".dat"}}};
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);
    const int row = RowNamed("Sales.kfw");
    ASSERT_NE(-1, row);

    struct Case {
        std::string typed;
        const char* reason;
    };
    // Each own name is tried as is, in upper case with a trailing dot, and with " ." added.
    std::vector<Case> cases;
    for (const char* name : owned) {
        cases.push_back({name, kStorageOwnNameReason});
        std::string upper = name;
        CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
        cases.push_back({upper + ".", kStorageOwnNameReason});
        cases.push_back({std::string(name) + " .", kStorageOwnNameReason});
    }
    for (const char* device : {"nul.kfw", "CON", "Com1.kfw", "lpt9 .kfw", "AUX"})
        cases.push_back({device, kDeviceNameReason});
    // A trailing dot on an ordinary name gets the unusable reason instead.
    cases.push_back({"Sales.kfw.", kUnusableStorageNameReason});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fakeUser.told.clear();
        EXPECT_FALSE(dialog.OnEndLabelEdit(row, c.typed.c_str()));
        ASSERT_EQ(1u, fakeUser.told.size());
        // The message quotes the name exactly as typed and ends with the reason and a full stop.
        EXPECT_EQ("A file cannot be imported as \"" + c.typed + "\": " + c.reason + ".", fakeUser.told[0].text);
        EXPECT_TRUE(PumpUntil([this] { return SendMessageA(list.handle(), LVM_GETEDITCONTROL, 0, 0) != 0; }));
        SendMessageA(list.handle(), LVM_CANCELEDITLABEL, 0, 0);
    }

    // Past the editor (the row as the folder names it, or a name set another way),
    // the import refuses it too.
    fakeUser.told.clear();
    // Set directly, bypassing the editor, so only the import's own check can refuse it.
    list.setItemText(row, 0, "COMPLIST.DB-wal.");
    list.setCheck(row, true);
    // The folder file that bears the group data's name.
    list.setCheck(RowNamed("fogroups.dat"), true);
    dialog.OnImport();
    // No stored file was replaced.
    for (const char* name : owned)
        EXPECT_EQ(std::string("stored ") + name, ReadBytes(StoragePath(name))) << name;
    // Both names are reported in one left-out message, each under its name as the row holds it.
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find(kLeftOutText));
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find(std::string("fogroups.dat: ") + kStorageOwnNameReason));
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find(std::string("COMPLIST.DB-wal.: ") + kStorageOwnNameReason));
}

// A typed name is measured as the storage would open it: the location's own folder
// (none known for a server's), the separator, the name; the whole in at most 259
// characters, the name itself one file of at most 255.
TEST_F(ImportWindowTest, TheEditorRefusesANameTheStorageCouldNotHoldWhole)
{
    WriteBytes(local.file("Sales.kfw"), "imported sales");
    snapins = {{"Firewall", {".kfw"}}};
    chosenFolder = local.path();
    const std::string folder28 = "C:\\Quorvane\\Suites\\settings\\";
    ASSERT_EQ(28u, folder28.size());
    struct Case {
        DWORD type;
        std::string location;
        std::size_t length;
        bool taken;
    };
    std::vector<Case> cases;
    // A server has no folder, so only the 255-character name limit applies. "C:\" plus 255 is 258
    // and fits. folder28 plus 255 or more is at least 283 and never fits.
    for (std::size_t length = 255; length <= 260; ++length) {
        cases.push_back({kStorageServer, kServerLocation, length, length == 255});
        cases.push_back({kStorageLocalFolder, "C:\\", length, length == 255});
        cases.push_back({kStorageLocalFolder, folder28, length, false});
    }
    // 28 + 231 = 259 fits; 232 makes 260.
    cases.push_back({kStorageLocalFolder, folder28, 231, true});
    cases.push_back({kStorageLocalFolder, folder28, 232, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.location + " and " + std::to_string(c.length));
        // Set before the window opens, so the window measures against this location.
        server.storageType = c.type;
        server.location = c.location;
        browses = 0;
        CImportDlg dialog(console, Services());
        Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);
        ASSERT_EQ(1, list.itemCount());
        fakeUser.told.clear();

        // c.length - 4 letters plus ".kfw".
        const std::string typed = std::string(c.length - 4, 'n') + ".kfw";
        const std::string held = RenameByKeys(typed);
        if (c.taken) {
            // The editor held every typed character, so no length limit on the editor cut the name
            // short.
            EXPECT_EQ(typed, held);
            EXPECT_TRUE(fakeUser.told.empty());
            EXPECT_EQ(typed, list.itemText(0, 0));
            continue;
        }
        ASSERT_EQ(1u, fakeUser.told.size());
        // The message quotes what the editor held.
        EXPECT_EQ("A file cannot be imported as \"" + held + "\": " + kStorageNameTooLongReason + ".",
                  fakeUser.told[0].text);
        // The refused name is not put on the row, which keeps the folder file's name.
        EXPECT_EQ("Sales.kfw", list.itemText(0, 0));
        // Closes the editor the refusal reopened, before the next case.
        EscapeReopenedEditor();
    }
}

// The import measures the list the same way: a folder's file whose name the storage
// could not hold whole after its folder is left out with that reason, never sent to
// fail after its whole content; the others are stored.
TEST_F(ImportWindowTest, AFolderFileTheStorageCouldNotHoldWholeIsLeftOutWithThatReason)
{
    // The storage in a folder of 149 characters, 150 with its separator: 109 are
    // left for a name.
    const std::string deep = storage.path() + "\\" + std::string(148 - storage.path().size(), 'd');
    // 148 characters plus the separator joining them give 149.
    ASSERT_EQ(149u, deep.size());
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
    // 150 with the trailing separator: 259 - 150 = 109 characters are left for a name.
    const std::string location = deep + "\\";
    // The storage is reinitialized in the deep folder; the length passed counts the prefix and the
    // location together.
    ASSERT_EQ(S_OK,
              files->Initialize((kFolderLocationPrefix + location).c_str(),
                                static_cast<DWORD>(std::strlen(kFolderLocationPrefix) + location.size())));
    // The server's storage now uses the deep folder.
    ASSERT_EQ(S_OK, files->GetFileStorage(&server.storage.inner));
    server.location = location;

    // 105 + 4 = 109 fits exactly; 106 + 4 = 110 would make 260.
    const std::string fits = std::string(105, 'f') + ".kfw";
    const std::string over = std::string(106, 'o') + ".kfw";
    // Each file holds "imported " plus its name's first letter, so the stored content shows which
    // file went where.
    for (const std::string& name : {fits, over, std::string("Sales.kfw")})
        WriteBytes(local.file(name), "imported " + name.substr(0, 1));
    snapins = {{"Firewall", {".kfw"}}};
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);
    ASSERT_EQ(3, list.itemCount());

    SendMessageA(GetDlgItem(dialog.handle(), IDC_TRANSFER_SELECT_ALL), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(dialog.handle(), IDC_IMPORT_START), BM_CLICK, 0, 0);

    EXPECT_EQ("imported f", ReadBytes(location + fits));
    EXPECT_EQ("imported S", ReadBytes(location + "Sales.kfw"));
    // Only the two names that fit reached the folder; the long one was never written.
    EXPECT_EQ((std::vector<std::string>{"Sales.kfw", fits}), EntriesIn(deep));
    ASSERT_EQ(1u, fakeUser.told.size());
    // The exact message: the left-out text, a blank line, then "name: reason".
    EXPECT_EQ(std::string(kLeftOutText) + "\n\n" + over + ": " + kStorageNameTooLongReason, fakeUser.told[0].text);
    EXPECT_EQ(IDOK, dialog.endCode());
}

TEST_F(ImportWindowTest, AFolderFileNamedLikeADeviceIsLeftOutRatherThanReadFromTheDevice)
{
    // Such a name can be made only past the device check ("\\?\"), or by another system.
    const std::string deviceNamed = "\\\\?\\" + local.file("nul.kfw");
    // The folder's own removal would reach the device, not the file.
    struct Remove {
        // Deletes through the "\\?\" path at scope end, so the file goes even if an assertion
        // returns early.
        const std::string& path;
        ~Remove() { DeleteFileA(path.c_str()); }
    } remove{deviceNamed};
    {
        // The inner block closes the file before the window lists the folder.
        LocalFile file(CreateFileA(deviceNamed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file.IsOpen());
        DWORD written = 0;
        // "group NUL" is 9 bytes.
        ASSERT_TRUE(::WriteFile(file.Get(), "group NUL", 9, &written, nullptr));
    }
    WriteBytes(StoragePath("Sales.kfw"), "stored sales");
    snapins = {{"Firewall", {".kfw"}}};
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);

    // Imported as another group's file: the device's nothing would have replaced it.
    ASSERT_NE(-1, RowNamed("nul.kfw"));
    // Renamed so the device-named file would replace the stored Sales.kfw.
    list.setItemText(RowNamed("nul.kfw"), 0, "Sales.kfw");
    list.setCheck(RowNamed("Sales.kfw"), true);
    dialog.OnImport();

    // The stored Sales.kfw keeps its content.
    EXPECT_EQ("stored sales", ReadBytes(StoragePath("Sales.kfw")));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find(kLeftOutText));
    // Reported under the folder file's name with the import's own reason.
    EXPECT_NE(std::string::npos, fakeUser.told[0].text.find("nul.kfw: " + std::string(kUnsafeImportNameReason)));
    // The reason names the folder the file is in, not "the chosen" one of an export.
    EXPECT_NE(std::string::npos, std::string(kUnsafeImportNameReason).find("the import folder"));
}

TEST_F(ImportWindowTest, SelectAllAndSelectNoneLeaveWhatTickingRowByRowLeaves)
{
    // The user file, userlist.kru and 300 group files make 302 rows, with the user file on row 0.
    WriteBytes(local.file(kPrivilegeDataFile), "users");
    WriteBytes(local.file("userlist.kru"), "list");
    for (int g = 1; g <= 100; ++g)
        for (const char* extension : {".kfw", ".kav", ".kas"})
            WriteBytes(local.file("Group" + std::to_string(g) + extension), "settings");
    snapins = {{"Firewall", {".kfw"}}, {"Antivirus", {".kav", ".kas"}}};
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);
    ASSERT_EQ(302, list.itemCount());

    // Row 0, the user file, is the one cleared.
    const ClickStates states = ClicksAgainstOneByOne(dialog, IDC_IMPORT_START, 0);

    EXPECT_EQ(302u, states.all.checked.size());
    // With every row ticked, Import is offered: an import has no space limit.
    EXPECT_TRUE(states.all.startEnabled);
    EXPECT_TRUE(states.none.checked.empty());
    EXPECT_FALSE(states.none.startEnabled);
    EXPECT_EQ(301u, states.allButOne.checked.size());
    // With row 0 cleared, the first ticked row is 1.
    EXPECT_EQ(1, states.allButOne.checked.front());
    EXPECT_TRUE(states.allButOne.startEnabled);
}

// Without Modify on import, the window opens with a read-only note, and Start stays off even after
// Select All.
TEST_F(ImportWindowTest, WithoutTheModifyLevelImportIsNeverOffered)
{
    WriteBytes(local.file(kPrivilegeDataFile), "users");
    privileges.refused = {{kPrivImportFiles, PrivilegeModify}};
    chosenFolder = local.path();
    CImportDlg dialog(console, Services());
    Open(dialog, IDD_IMPORT, IDC_IMPORT_LIST);
    ASSERT_FALSE(fakeUser.told.empty());
    EXPECT_EQ(kImportReadOnlyNoteText, fakeUser.told[0].text);
    dialog.OnSelectAll();
    EXPECT_FALSE(Enabled(dialog, IDC_IMPORT_START));
    // Calling the handler anyway only reports access denied, and the user file is not stored.
    dialog.OnImport();
    EXPECT_EQ(kAccessDeniedText, fakeUser.told.back().text);
    EXPECT_FALSE(Exists(StoragePath(kPrivilegeDataFile)));
}

} // namespace
