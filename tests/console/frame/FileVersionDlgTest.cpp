// The File Versions dialog: the tree of the snap-ins' file groups and the three fixed
// folders, and the list of one folder's files with their time stamps and versions.
#include "console/frame/FileVersionDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/app/LongJob.h"
#include "console/frame/FileVersionInfo.h"
#include "handles/WinHandles.h"
#include "outside/language/dialogs/FileVersionsDialog.h"
#include "outside/language/ResourceIds.h"
#include "tests/console/frame/InfoDialogFixture.h"
#include "tests/support/VersionResource.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserInput.h"
#include "ui/ResourceModule.h"

namespace info_test {
namespace {

constexpr char kStamp[] = "04/05/2006 07:08:09";

bool MakeFile(const std::string& path)
{
    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        return false;
    return true;
}

// The file's last write at kStamp, local time.
bool Stamp(const std::string& path)
{
    const SYSTEMTIME local{2006, 4, 0, 5, 7, 8, 9, 0};
    FILETIME localTime{};
    FILETIME utc{};
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &utc);
    const handles::FileHandle file(
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    const bool ok = SetFileTime(file.get(), nullptr, nullptr, &utc) != FALSE;
    return ok;
}

// A module carrying file version `version` for the user's language, stamped.
bool MakeVersionedModule(const std::string& path, const std::string& version)
{
    return version_test::CopyBlankModule(path) &&
        version_test::WriteVersionResource(path, {{GetUserDefaultLangID(), 1252, version}}) && Stamp(path);
}

class FileVersionDlgTest : public InfoDialogTest {
protected:
    // Opens the dialog modeless, so the test can look at it and select items.
    void Open()
    {
        ASSERT_NE(nullptr, dialog.create(ui::resourceModule(), IDD_FILE_VERSIONS, nullptr));
        tree = dialog.item(IDC_FILE_VERSIONS_FOLDERS);
        list = dialog.item(IDC_FILE_VERSIONS_FILES);
    }
    // Selects the item and lets the dialog's messages through until its fill ends.
    std::vector<Row> Select(HTREEITEM item)
    {
        StartSelect(item);
        return RowsOnceFilled();
    }
    // Lets the dialog's messages through until its fill ends; the list's rows then.
    std::vector<Row> RowsOnceFilled()
    {
        EXPECT_TRUE(WaitWhile([this] { return dialog.IsFilling(); })) << "the fill did not end";
        return ListRows(list);
    }
    void StartSelect(HTREEITEM item)
    {
        EXPECT_NE(nullptr, item);
        SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    // Lets this thread's messages through one by one while the condition holds, for at
    // most two minutes; false when it still holds then.
    template <class Condition> static bool WaitWhile(Condition&& condition)
    {
        const DWORD start = GetTickCount();
        while (condition()) {
            if (GetTickCount() - start > 120000)
                return false;
            MSG msg;
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            } else {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            }
        }
        return true;
    }
    std::string ProgressText() const
    {
        char text[256] = {};
        GetDlgItemTextA(dialog.handle(), IDC_FILE_VERSIONS_PROGRESS, text, sizeof text);
        return text;
    }
    HWND CancelButton() const { return GetDlgItem(dialog.handle(), IDC_FILE_VERSIONS_CANCEL); }

    CFileVersionDlg dialog{host};
    HWND tree = nullptr;
    HWND list = nullptr;
};

TEST_F(FileVersionDlgTest, TreeHoldsEachSnapinsGroupsThenTheThreeFixedHeadings)
{
    const char both[] = "a.dll\0b.dll\0";
    const char one[] = "c.dll\0";
    AddFileGroupSnapin("1-zeta", "Zeta Tools",
                       {{"C:\\X", both}, {nullptr, one}, {"D:\\Y\\", nullptr}, {"E:\\Z\\", one}});
    AddFileGroupSnapin("2-beta", "Beta", {});
    SetMachineText("SOFTWARE\\Kestrane\\VOS", "Path", "C:\\Console\\");
    SetMachineText("SOFTWARE\\Kestrane\\VTRN", "SharedObjectsPath", "");
    ASSERT_TRUE(host.LoadSnapins());
    FileGroupLog("1-zeta");
    FileGroupLog("2-beta");

    Open();
    EXPECT_EQ("File Versions", dialog.text());
    // Snap-ins in load order, whatever their names.
    const std::vector<TreeNode> expected = {
        {"Zeta Tools", {"C:\\X\\", "E:\\Z\\"}},
        {"Beta", {}},
        {"Velmora Ostrelle", {"C:\\Console\\"}},
        {"Velmora Tervane", {}},
        {"KRC Shared Objects", {}},
    };
    EXPECT_EQ(expected, TreeLevels(tree));
    // Every group the snap-in filled goes back to it, also those that added nothing;
    // a snap-in with no group is never asked to free one.
    EXPECT_EQ("1\n23 0\n24 0\n23 1\n24 1\n23 2\n24 2\n23 3\n24 3\n23 4\n", FileGroupLog("1-zeta"));
    EXPECT_EQ("1\n23 0\n", FileGroupLog("2-beta"));

    const std::vector<Column> columns = ListColumns(list);
    RECT client{};
    GetClientRect(list, &client);
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_EQ(3u, columns.size());
    EXPECT_EQ("File Name", columns[0].heading);
    EXPECT_EQ("Time Stamp", columns[1].heading);
    EXPECT_EQ("File Version", columns[2].heading);
    EXPECT_EQ(width / 3, columns[0].width);
    EXPECT_EQ(width / 3 + 30, columns[1].width);
    EXPECT_EQ(width / 3 - 30, columns[2].width);
}

TEST_F(FileVersionDlgTest, SnapinFolderShowsOnlyItsListedFilesSortedWithStampAndVersion)
{
    vos_test::TempFolder folder("file-versions");
    ASSERT_TRUE(MakeVersionedModule(folder.file("tools.dll"), "4.3.2.1"));
    ASSERT_TRUE(MakeFile(folder.file("plain.txt")));
    ASSERT_TRUE(Stamp(folder.file("plain.txt")));
    ASSERT_TRUE(MakeFile(folder.file("unlisted.dll")));
    const char files[] = "zz-missing.dll\0tools.dll\0plain.txt\0";
    AddFileGroupSnapin("tools", "Tools", {{folder.path().c_str(), files}});
    ASSERT_TRUE(host.LoadSnapins());

    Open();
    const std::vector<Row> expected = {
        {"plain.txt", kStamp, "n/a"},
        {"tools.dll", kStamp, "4.3.2.1"},
        {"zz-missing.dll", "*** File Not Found ***", "n/a"},
    };
    EXPECT_EQ(expected, Select(FirstChildOf(tree, "Tools")));
}

TEST_F(FileVersionDlgTest, FixedFolderShowsEveryFileButNoFolder)
{
    vos_test::TempFolder folder("file-versions");
    ASSERT_TRUE(MakeVersionedModule(folder.file("VOS.exe"), "6.0.1.9"));
    ASSERT_TRUE(MakeFile(folder.file("dunmgr.hlp")));
    ASSERT_TRUE(Stamp(folder.file("dunmgr.hlp")));
    ASSERT_TRUE(CreateDirectoryA(folder.file("settings").c_str(), nullptr));
    SetMachineText("SOFTWARE\\Kestrane\\VTRN", "Path", folder.path() + "\\");

    Open();
    const std::vector<Row> expected = {
        {"dunmgr.hlp", kStamp, "n/a"},
        {"VOS.exe", kStamp, "6.0.1.9"},
    };
    EXPECT_EQ(expected, Select(FirstChildOf(tree, "Velmora Tervane")));
    // Selecting the next item empties the list first.
    EXPECT_TRUE(Select(FindRoot(tree, "KRC Shared Objects")).empty());
}

// A folder of the size of a system folder, half of its files with version resources:
// the names out of order and in both cases.
class LargeFolderTest : public FileVersionDlgTest {
protected:
    static constexpr int kFiles = 2000;

    void SetUp() override
    {
        FileVersionDlgTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string model = folder.file("model.bin");
        ASSERT_TRUE(MakeVersionedModule(model, "6.0.1.9"));
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            const bool versioned = i % 2 == 0;
            std::snprintf(name, sizeof name, "%s%04d.dll", versioned ? "mod" : "Lib", (i * 7919) % kFiles);
            names.emplace_back(name);
            if (versioned)
                ASSERT_TRUE(CopyFileA(model.c_str(), folder.file(name).c_str(), FALSE));
            else
                ASSERT_TRUE(MakeFile(folder.file(name)));
        }
        ASSERT_TRUE(DeleteFileA(model.c_str()));
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
        SetMachineText("SOFTWARE\\Kestrane\\VTRN", "Path", folder.path() + "\\");
        // The second folder holds two of the first one's names with other data, so
        // that a row of the first fill cannot pass for one of its own.
        ASSERT_TRUE(MakeVersionedModule(other.file("mod0500.dll"), "7.2.0.1"));
        for (const char* name : {"Lib0501.dll", "Shared.dat"})
            ASSERT_TRUE(MakeFile(other.file(name)) && Stamp(other.file(name)));
        SetMachineText("SOFTWARE\\Kestrane\\VTRN", "SharedObjectsPath", other.path() + "\\");
        Open();
        ShowWindow(dialog.handle(), SW_SHOW);
    }

    // The rows are the first count names in order, each with its own file's data.
    void ExpectFirstRows(const std::vector<Row>& rows, size_t count) const
    {
        ASSERT_EQ(count, rows.size());
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(names[i], rows[i][0]) << i;
            EXPECT_NE(kFileNotFoundText, rows[i][1]) << i;
            EXPECT_EQ(names[i][0] == 'm' ? "6.0.1.9" : "n/a", rows[i][2]) << i;
        }
    }

    // Clicks the item and lets the dialog's messages through until its fill ends.
    std::vector<Row> Click(HTREEITEM item)
    {
        StartClick(item);
        return RowsOnceFilled();
    }
    void StartClick(HTREEITEM item)
    {
        ASSERT_NE(nullptr, item);
        ASSERT_TRUE(computers_test::PostTreeItemClick(ui::TreeViewCtrl(tree), item));
        ASSERT_TRUE(WaitWhile([this, item] { return TreeView_GetSelection(tree) != item; }))
            << "the click did not select the item";
    }

    vos_test::TempFolder folder{"file-versions"};
    vos_test::TempFolder other{"file-versions"};
    std::vector<std::string> names;
};

// Every file once, sorted by name without regard to case, each with its own time
// stamp and version; the fill says how far it came, and the list draws again after.
TEST_F(LargeFolderTest, ShowsEveryFileOnceSortedByNameAndSaysSo)
{
    const std::vector<Row> rows = Select(FirstChildOf(tree, "Velmora Tervane"));
    ExpectFirstRows(rows, kFiles);
    EXPECT_EQ("2000 of 2000 files read.", ProgressText());
    EXPECT_FALSE(IsWindowVisible(CancelButton()));
    EXPECT_FALSE(LongJob::IsAnyRunning());
    // The list no longer sorts: the rows stay in the order the fill gave them.
    EXPECT_EQ(0, GetWindowLongA(list, GWL_STYLE) & LVS_SORTASCENDING);
}

// The list keeps answering a user who types the start of a name: the row it lands on
// is the first whose name begins with the letter, whatever its case, and the rows are
// read back whole.
TEST_F(LargeFolderTest, TypedLetterSelectsTheFirstRowWhoseNameBeginsWithIt)
{
    ExpectFirstRows(Select(FirstChildOf(tree, "Velmora Tervane")), kFiles);
    RECT first{};
    first.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    const LPARAM at = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
    ASSERT_EQ(0, ListView_GetNextItem(list, -1, LVNI_SELECTED));

    SendMessageA(list, WM_KEYDOWN, 'M', 1);
    SendMessageA(list, WM_CHAR, 'm', 1);
    SendMessageA(list, WM_KEYUP, 'M', 1 | (3u << 30));
    const auto firstM = std::find_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == 'm'; });
    ASSERT_NE(names.end(), firstM);
    const int expected = static_cast<int>(firstM - names.begin());
    EXPECT_EQ(expected, ListView_GetNextItem(list, -1, LVNI_SELECTED));
    EXPECT_EQ(expected, ListView_GetNextItem(list, -1, LVNI_FOCUSED));
    char text[64] = "";
    ListView_GetItemText(list, expected, 0, text, sizeof text);
    EXPECT_EQ(*firstM, text);
}

// While the fill runs the window's thread is free: it answers, shows how far the fill
// has come, and holds the console's long-job scope; Cancel ends the fill at once with
// the rows read so far, in order, and says how many of how many.
TEST_F(LargeFolderTest, CancelEndsTheFillWithTheRowsReadSoFar)
{
    StartSelect(FirstChildOf(tree, "Velmora Tervane"));
    ASSERT_TRUE(WaitWhile([this] { return ProgressText().empty() && dialog.IsFilling(); }));
    ASSERT_TRUE(dialog.IsFilling()) << "the fill ended before it could be cancelled";
    EXPECT_EQ(0u, ProgressText().find("Reading the files: ")) << ProgressText();
    EXPECT_TRUE(LongJob::IsAnyRunning());
    ASSERT_TRUE(IsWindowVisible(CancelButton()));
    EXPECT_TRUE(IsWindowEnabled(CancelButton()));

    SendMessageA(CancelButton(), BM_CLICK, 0, 0);
    EXPECT_FALSE(dialog.IsFilling());
    EXPECT_FALSE(LongJob::IsAnyRunning());
    EXPECT_FALSE(IsWindowVisible(CancelButton()));
    const std::vector<Row> rows = ListRows(list);
    ASSERT_LT(rows.size(), static_cast<size_t>(kFiles));
    ExpectFirstRows(rows, rows.size());
    EXPECT_EQ(std::to_string(rows.size()) + " of 2000 files read; stopped because Cancel was pressed.", ProgressText());
    // Nothing more arrives afterwards.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(rows.size(), ListRows(list).size());

    // The same folder again fills whole.
    EXPECT_TRUE(Select(FindRoot(tree, "KRC Shared Objects")).empty());
    ExpectFirstRows(Select(FirstChildOf(tree, "Velmora Tervane")), kFiles);
}

// Closing the window half way ends the fill with it: the thread is waited for before
// the window's data goes, the long-job scope ends, and nothing is posted to it after.
TEST_F(LargeFolderTest, ClosingTheWindowDuringTheFillEndsTheFill)
{
    StartSelect(FirstChildOf(tree, "Velmora Tervane"));
    ASSERT_TRUE(WaitWhile([this] { return ProgressText().empty() && dialog.IsFilling(); }));
    ASSERT_TRUE(dialog.IsFilling()) << "the fill ended before the window could be closed";
    EXPECT_LT(0, ListView_GetItemCount(list));
    HWND window = dialog.handle();
    SendMessageA(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(dialog.IsFilling());
    EXPECT_FALSE(LongJob::IsAnyRunning());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

// Clicking another folder half way stops the first fill: the list then holds that
// folder's files, each once with its own data, and nothing of the first one, also
// after the stopped fill's last messages have come in.
TEST_F(LargeFolderTest, AnotherFolderClickedDuringTheFillShowsOnlyItsOwnRows)
{
    StartClick(FirstChildOf(tree, "Velmora Tervane"));
    ASSERT_TRUE(WaitWhile([this] { return ProgressText().empty() && dialog.IsFilling(); }));
    ASSERT_TRUE(dialog.IsFilling()) << "the fill ended before another folder could be clicked";
    ASSERT_LT(0, ListView_GetItemCount(list));

    const std::vector<Row> expected = {
        {"Lib0501.dll", kStamp, "n/a"},
        {"mod0500.dll", kStamp, "7.2.0.1"},
        {"Shared.dat", kStamp, "n/a"},
    };
    EXPECT_EQ(expected, Click(FirstChildOf(tree, "KRC Shared Objects")));
    EXPECT_TRUE(ProgressText().empty());
    EXPECT_FALSE(LongJob::IsAnyRunning());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(expected, ListRows(list));
}

TEST_F(FileVersionDlgTest, ProgramFolderShowsTheBuiltModulesWithTheirOwnVersionResources)
{
    SetMachineText("SOFTWARE\\Kestrane\\VOS", "Path", vos_test::BinFolder() + "\\");
    Open();
    const std::vector<Row> rows = Select(FirstChildOf(tree, "Velmora Ostrelle"));
    const auto find = [&rows](const std::string& name) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&name](const Row& r) { return r[0] == name; });
        return row != rows.end() ? *row : Row{};
    };
    // The sample snap-in's resource names its version for US English, code page 1252.
    const bool usEnglish = GetUserDefaultLangID() == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const Row sample = find("SampleSnapin.dll");
    ASSERT_EQ(3u, sample.size());
    EXPECT_NE(kFileNotFoundText, sample[1]);
    EXPECT_EQ(usEnglish ? "1.0.0.1" : "n/a", sample[2]);
    const Row blank = find("frame_blank_module.dll");
    ASSERT_EQ(3u, blank.size());
    EXPECT_NE(kFileNotFoundText, blank[1]);
    EXPECT_EQ("n/a", blank[2]);
}

TEST_F(FileVersionDlgTest, HeadingSearchesItsOwnTextInTheCurrentFolder)
{
    vos_test::TempFolder folder("file-versions");
    for (const char* name : {"Velmora Tervane.dll", "Velmora Tervane Setup.txt", "Other.dll"}) {
        ASSERT_TRUE(MakeFile(folder.file(name)));
        ASSERT_TRUE(Stamp(folder.file(name)));
    }
    ASSERT_TRUE(CreateDirectoryA(folder.file("Velmora Tervane Data").c_str(), nullptr));
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));

    Open();
    const std::vector<Row> rows = Select(FindRoot(tree, "Velmora Tervane"));
    SetCurrentDirectoryA(previous);
    const std::vector<Row> expected = {
        {"Velmora Tervane Setup.txt", kStamp, "n/a"},
        {"Velmora Tervane.dll", kStamp, "n/a"},
    };
    EXPECT_EQ(expected, rows);
}

TEST_F(FileVersionDlgTest, PathLongerThanMaxPathIsNotFoundRatherThanLookedUpCut)
{
    // A folder of 240 characters and a name that fills the path to 259: found. The
    // same name with three more characters is 262 long; cut to 259 it would name the
    // first file, so showing that file's data would be wrong.
    vos_test::TempFolder base("long");
    std::string folder = base.path();
    while (folder.size() + 1 < 240) {
        const std::size_t part = std::min<std::size_t>(60, 240 - folder.size() - 2);
        folder += "\\" + std::string(part, 'd');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder.size();
    }
    folder += "\\";
    const std::string fits(259 - folder.size(), 'f');
    const std::string longer = fits + "xyz";
    ASSERT_EQ(259u, (folder + fits).size());
    ASSERT_TRUE(MakeFile(folder + fits));
    ASSERT_TRUE(Stamp(folder + fits));
    const std::string files = fits + '\0' + longer + '\0' + '\0';
    AddFileGroupSnapin("long", "Long", {{folder.c_str(), files.c_str()}});
    ASSERT_TRUE(host.LoadSnapins());

    Open();
    const std::vector<Row> expected = {
        {fits, kStamp, "n/a"},
        {longer, "*** File Not Found ***", "n/a"},
    };
    EXPECT_EQ(expected, Select(FirstChildOf(tree, "Long")));
}

TEST_F(FileVersionDlgTest, ListWithoutClosingNameAtTheEdgeOfReadableMemoryShowsItsWholeNames)
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    char* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    const char names[] = {'a', '.', 'd', 'l', 'l', '\0', 'b', '.', 'd', 'l', 'l', '\0', 'c', 'u', 't'};
    char* list = pages + page - sizeof names;
    memcpy(list, names, sizeof names);
    AddFileGroupSnapin("edge", "Edge", {{"C:\\Nowhere", list}});
    ASSERT_TRUE(host.LoadSnapins());

    Open();
    const std::vector<Row> expected = {
        {"a.dll", "*** File Not Found ***", "n/a"},
        {"b.dll", "*** File Not Found ***", "n/a"},
    };
    EXPECT_EQ(expected, Select(FirstChildOf(tree, "Edge")));
    dialog.destroy();
    host.UnloadAll();
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(FileVersionDlgTest, SnapinThatNeverStopsAnsweringIsAskedNoFurtherThanTheLimit)
{
    const char files[] = "a.dll\0";
    AddFileGroupSnapin("endless", "Endless", {{"C:\\Again", files}}, true);
    ASSERT_TRUE(host.LoadSnapins());
    FileGroupLog("endless");

    Open();
    const std::vector<TreeNode> nodes = TreeLevels(tree);
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(kMaxFileGroupsPerSnapin, nodes[0].children.size());
    const std::string log = FileGroupLog("endless");
    std::size_t frees = 0;
    for (std::size_t at = log.find("\n24 "); at != std::string::npos; at = log.find("\n24 ", at + 1))
        ++frees;
    EXPECT_EQ(kMaxFileGroupsPerSnapin, frees);
}

} // namespace
} // namespace info_test
