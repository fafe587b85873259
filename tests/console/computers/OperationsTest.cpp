// Remote operations: the "Assign Operation" menus, assigning with each kind of input,
// the grouped operations view and deleting operations. Every computer's address is
// 127.0.0.1, where a runtime-service peer takes the store's command 801.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <cstdio>
#include <fstream>
#include <tuple>

#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Connection.h"
#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/dialogs/TextMsgDlg.h"
#include "console/computers/dialogs/UploadFile.h"
#include "handles/GdiHandles.h"
#include "outside/InvokeData.h"
#include "outside/RuntimeService.h"
#include "suite/peers/RuntimeServicePeer.h"

namespace computers_test {
namespace {

constexpr DWORD kBound = 30000;

struct StoredOp {
    long id = 0;
    long appId = 0;
    long itemId = 0;
    long status = 0;
    std::string description;
    std::vector<BYTE> data;
};

class OperationsTest : public ComputerMgrTest {
protected:
    // One peer for the whole suite: a port given up and taken again at once can still
    // be held by the connections just closed on it.
    static void SetUpTestSuite()
    {
        // The base suite is set up before the peer starts, and in TearDownTestSuite it is torn
        // down after the peer is deleted, so the peer never outlives what the base suite provides.
        ComputerMgrTest::SetUpTestSuite();
        peer = new RuntimeServicePeer;
        // The outcome is kept rather than asserted here, so tests that do not talk to the peer
        // still run when the port is busy; those that do assert peerStarted and print peerError.
        peerStarted = peer->Start(kRuntimeServicePort);
        peerError = peer->LastError();
    }

    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
        ComputerMgrTest::TearDownTestSuite();
    }

    // Every computer gets the same address. Whichever computers an operation is assigned to, each
    // execute the store sends arrives at the one suite-wide peer.
    void AddComputer(const char* name) { SetValue(name, kServerApplicationId, 4, "127.0.0.1"); }

    // Reads back one computer's pending operations in the store's enumeration order, as owned
    // copies. If BeginPendingOperations fails, the result is empty, the same as for a computer
    // with no operations.
    std::vector<StoredOp> Stored(const char* computer)
    {
        std::vector<StoredOp> ops;
        long handle = 0;
        if (FAILED(list->BeginPendingOperations(computer, 15, &handle)))
            return ops;
        // One PendingOperation is reused; each First or Next call overwrites it, and StoredOp
        // copies out what is needed before the next call.
        PendingOperation op{};
        // The loop stops at the first failing HRESULT, which ends the enumeration whether it means
        // the end of the list or an error.
        for (HRESULT hr = list->FirstPendingOperation(handle, &op); SUCCEEDED(hr);
             hr = list->NextPendingOperation(handle, &op)) {
            // Mapping: op_id becomes the stored id, app_id the application, and op.id the
            // operation's item id within that application.
            StoredOp s{op.op_id, op.app_id, op.id, op.status, {}, {}};
            // A null description or null data leaves the string or byte vector empty. Only
            // data_size bytes are copied, so the data needs no terminator.
            if (op.description != nullptr)
                s.description = op.description;
            if (op.data != nullptr)
                s.data.assign(op.data, op.data + op.data_size);
            ops.push_back(s);
        }
        // Reached only when BeginPendingOperations succeeded, so only a handle that was obtained
        // is ended.
        list->EndPendingOperations(handle);
        return ops;
    }

    // Keeps only received commands the peer parsed whose command is the execute of a pending
    // operation, in arrival order. The list covers the whole suite, so tests note its size first
    // and look only at the tail.
    std::vector<ReceivedCommand> Executes()
    {
        std::vector<ReceivedCommand> executes;
        for (const ReceivedCommand& received : peer->Received()) {
            if (received.parsed && received.command == INVOKE_EXECUTE_PENDING_OPERATION)
                executes.push_back(received);
        }
        return executes;
    }

    // Polls until at least count execute commands have been seen or kBound milliseconds pass. It
    // returns false on timeout, so the caller's assertion fails instead of hanging.
    bool WaitForExecutes(size_t count)
    {
        const ULONGLONG deadline = GetTickCount64() + kBound;
        while (Executes().size() < count) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline)
                return false;
            // Each wait ends on the next received command of any kind. A command that is not an
            // execute only makes the loop filter again and wait for the remaining time, which is
            // below kBound and fits a DWORD.
            peer->WaitForCount(peer->ReceivedCount() + 1, static_cast<DWORD>(deadline - now));
        }
        return true;
    }

    // Writes size bytes into the programs folder. Byte i is (i*7 + i/65536) & 0xFF, so byte 0 is 0
    // but byte 65536 is (458752+1) & 0xFF = 1, and a chunk written at the wrong offset would not
    // compare equal. A size of 0 gives an empty file.
    std::string WriteFile(const char* name, size_t size)
    {
        const std::string path = programs.file(name);
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i)
            out.put(static_cast<char>((i * 7 + i / 65536) & 0xFF));
        return path;
    }

    static std::string ReadWhole(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Static members belong to OperationsTest, so each suite that derives from it shares this one
    // pointer. Each such suite runs the inherited SetUpTestSuite, which starts its own peer and
    // deletes it afterwards.
    static inline RuntimeServicePeer* peer = nullptr;
    static inline bool peerStarted = false;
    static inline int peerError = 0;
    // Source files for uploads, one temporary folder per test, kept apart from the storage the
    // uploads are copied into.
    vos_test::TempFolder programs{"programs"};
};

// Reads item texts by position. A separator has no text, so its entry stays the empty string the
// buffer starts with. Texts longer than 127 characters are cut.
std::vector<std::string> MenuTexts(HMENU menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
        texts.emplace_back(text);
    }
    return texts;
}

TEST_F(OperationsTest, AssignMenuHasOneSubMenuPerApplicationInNameOrder)
{
    SchemaItem extra{};
    extra.type = SchemaItemOperation;
    extra.app_id = 12;
    extra.id = 1;
    // All three items use item id 1. They differ by application id, so each is stored as its own
    // schema item.
    strcpy(extra.name, "Odd One");
    long id = 0;
    ASSERT_EQ(S_OK, list->SetSchemaItem(&extra, &id));
    extra.app_id = 5;
    strcpy(extra.name, "Other Odd One");
    extra.flags = kInputTextMessage;
    ASSERT_EQ(S_OK, list->SetSchemaItem(&extra, &id));
    extra.app_id = 1;
    extra.flags = 0;
    strcpy(extra.name, "Scan Now");
    ASSERT_EQ(S_OK, list->SetSchemaItem(&extra, &id));

    CComputerMgrWnd& wnd = Open();
    const handles::Menu menu(wnd.Assignment().BuildMenu());
    // The expectation puts the operations of application ids 12 and 5 together under the single
    // "Unknown" submenu at position 1, between the two named applications in name order.
    EXPECT_EQ((std::vector<std::string>{"Tarrowen", "Unknown", "Velmora Tervane"}), MenuTexts(menu.get()));
    EXPECT_EQ((std::vector<std::string>{"Scan Now"}), MenuTexts(GetSubMenu(menu.get(), 0)));
    EXPECT_EQ((std::vector<std::string>{"Odd One", "Other Odd One..."}), MenuTexts(GetSubMenu(menu.get(), 1)));
    EXPECT_EQ((std::vector<std::string>{"Update Settings Now", "Restart Computer", "Shutdown Computer",
                                        "Logoff Computer", "Start a program already on remote computer...",
                                        "Copy EXE or MSI and run as current user...",
                                        "Copy EXE or MSI and run as Local System...", "Send Text Message..."}),
              MenuTexts(GetSubMenu(menu.get(), 2)));
    // A built-in operation's menu command id is its schema id, so the id chosen from the menu can
    // be passed straight to Assignment().Run.
    EXPECT_EQ(static_cast<UINT>(SchemaIdOf("Restart Computer")), GetMenuItemID(GetSubMenu(menu.get(), 2), 1));
}

// A menu text as a menu shows it: "&&" is an ampersand, any other "&" marks the
// mnemonic and is not shown.
std::string ShownMenuText(const std::string& text)
{
    // Example: "R&&D Scan &&..." shows as "R&D Scan &...", and "&File" shows as "File".
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // An "&" skips to the next character, which is then shown as it is. A lone "&" at the end
        // is dropped by the break instead of reading past the end.
        if (text[i] == '&' && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}

TEST_F(OperationsTest, AssignMenuShowsAnAmpersandOfAnOperationsName)
{
    // One plain name and one name with the program-path input flag, which gets "..." appended.
    // Both names contain "&", so the menu must double it for it to show rather than mark a
    // mnemonic.
    for (const auto& [itemId, flags, name] :
         {std::tuple<long, long, const char*>{1, 0, "Backup & Restore"}, {2, kInputProgramPath, "R&D Scan &"}}) {
        SchemaItem operation{};
        operation.type = SchemaItemOperation;
        operation.app_id = 1;
        operation.id = itemId;
        operation.flags = flags;
        strcpy(operation.name, name);
        long schemaId = 0;
        ASSERT_EQ(S_OK, list->SetSchemaItem(&operation, &schemaId));
    }

    CComputerMgrWnd& wnd = Open();
    const handles::Menu menu(wnd.Assignment().BuildMenu());
    // Application 1 sorts first among the applications, so its submenu is at position 0.
    ASSERT_EQ("Tarrowen", MenuTexts(menu.get()).at(0));
    std::vector<std::string> shown;
    for (const std::string& text : MenuTexts(GetSubMenu(menu.get(), 0)))
        shown.push_back(ShownMenuText(text));
    EXPECT_EQ((std::vector<std::string>{"Backup & Restore", "R&D Scan &..."}), shown);
}

TEST_F(OperationsTest, RestartForThreeComputersAddsThreeInNameOrderAndEachIsSent)
{
    // Without the peer there is nothing to receive the executes. The message carries the error
    // Start reported.
    ASSERT_TRUE(peerStarted) << "port busy, error " << peerError;
    // The peer's received list spans the suite, so executes from earlier tests are counted first
    // and skipped later.
    const size_t before = Executes().size();
    // Added out of order. The list shows them by name, so selecting rows 0 to 2 selects WKS-1 to
    // WKS-3 and leaves WKS-4.
    for (const char* name : {"WKS-3", "WKS-1", "WKS-2", "WKS-4"})
        AddComputer(name);
    CComputerMgrWnd& wnd = Open();
    ASSERT_EQ(4, wnd.Views().Computers().List().itemCount());
    Select(wnd.Views().Computers().List(), {0, 1, 2});
    wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Restart Computer")));

    long previous = 0;
    for (const char* name : {"WKS-1", "WKS-2", "WKS-3"}) {
        const auto ops = Stored(name);
        ASSERT_EQ(1u, ops.size()) << name;
        // Each operation id must be larger than the previous one, which shows the operations were
        // added in name order: WKS-1, then WKS-2, then WKS-3.
        EXPECT_GT(ops[0].id, previous) << name;
        previous = ops[0].id;
        EXPECT_EQ(11, ops[0].appId);
        EXPECT_EQ(1, ops[0].itemId);
        EXPECT_EQ("Restart Computer", ops[0].description);
        EXPECT_TRUE(ops[0].data.empty());
    }
    EXPECT_TRUE(Stored("WKS-4").empty());

    // Executes reach the peer asynchronously, so the test waits for all three before reading them.
    ASSERT_TRUE(WaitForExecutes(before + 3));
    std::set<long> sent;
    const auto executes = Executes();
    ASSERT_EQ(before + 3, executes.size());
    for (size_t i = before; i < executes.size(); ++i) {
        const ReceivedCommand& command = executes[i];
        // Each execute carries two parameters: the application id first, then the stored operation
        // id.
        ASSERT_EQ(2u, command.params.size());
        EXPECT_EQ(11, command.params[0]);
        sent.insert(command.params[1]);
    }
    // A set is compared, so the order in which the three executes arrive does not matter. Only
    // which operation ids were sent does.
    EXPECT_EQ((std::set<long>{Stored("WKS-1")[0].id, Stored("WKS-2")[0].id, Stored("WKS-3")[0].id}), sent);
}

TEST_F(OperationsTest, GroupedViewHasHeadingsOperationRowsAndPlaceholders)
{
    AddComputer("WKS-1");
    AddComputer("WKS-2");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Logoff Computer")));
    wnd.ShowView(CComputerMgrWnd::kOperationsView, true);

    EXPECT_EQ((std::vector<std::string>{"Computer", "Description", "Application", "Status", "Comments"}),
              Headings(wnd.Views().Operations().List()));
    const auto rows = Rows(wnd.Views().Operations().List());
    // One heading row per computer, followed by its operation rows or a single placeholder: WKS-1
    // heading and operation, WKS-2 heading and placeholder.
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"WKS-1", "", "", "", ""}), rows[0]);
    // The comment is the store's note on its first send, whose outcome is not this test's.
    EXPECT_EQ((std::vector<std::string>{"", "Logoff Computer", "Velmora Tervane", "Pending"}),
              std::vector<std::string>(rows[1].begin(), rows[1].begin() + 4));
    EXPECT_EQ((std::vector<std::string>{"WKS-2", "", "", "", ""}), rows[2]);
    EXPECT_EQ((std::vector<std::string>{"", "(No Pending Operations)", "", "", ""}), rows[3]);
    // Item data tells the kinds of row apart: 0 for a heading, the stored operation id for an
    // operation row, and -1 for a placeholder.
    EXPECT_EQ(0, wnd.Views().Operations().List().itemData(0));
    EXPECT_EQ(Stored("WKS-1")[0].id, wnd.Views().Operations().List().itemData(1));
    EXPECT_EQ(-1, wnd.Views().Operations().List().itemData(3));
}

TEST_F(OperationsTest, HeadingAndTwoRowsOfOneComputerAssignOnce)
{
    AddComputer("WKS-1");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    const UINT restart = static_cast<UINT>(SchemaIdOf("Restart Computer"));
    wnd.Assignment().Run(wnd.Views().Computers().List(), restart);
    wnd.Assignment().Run(wnd.Views().Computers().List(), restart);
    wnd.ShowView(CComputerMgrWnd::kOperationsView, true);
    ASSERT_EQ(3, wnd.Views().Operations().List().itemCount());
    Select(wnd.Views().Operations().List(), {0, 1, 2});
    wnd.Assignment().Run(wnd.Views().Operations().List(), static_cast<UINT>(SchemaIdOf("Shutdown Computer")));
    // The heading and both operation rows all belong to WKS-1, and the shutdown is added once for
    // that computer: two restarts plus one shutdown make 3, not five.
    EXPECT_EQ(3u, Stored("WKS-1").size());
}

TEST_F(OperationsTest, TextMessageCarriesTheDialogsTextKindAndOption)
{
    AddComputer("WKS-1");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    // The script runs when the dialog opens and fills it the way a user would.
    site.dialogScript = [](HWND dialog) {
        SetDlgItemTextA(dialog, CTextMsgDlg::kMessageEdit, "Back at 5");
        ClickButton(dialog, CTextMsgDlg::kKind2Radio);
        ChooseCheck(dialog, CTextMsgDlg::kOptionCheck, true);
    };
    wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Send Text Message")));
    const auto ops = Stored("WKS-1");
    ASSERT_EQ(1u, ops.size());
    const std::vector<BYTE> expected{1, 0, 0, 0, 2, 0,   0,   0,   17,  0,   0,   0,   0,   0,   0, 0, 0, 0, 0,
                                     0, 9, 0, 0, 0, 'B', 'a', 'c', 'k', ' ', 'a', 't', ' ', '5', 0, 0, 0, 0};
    // The whole encoded data is compared byte for byte, so the text, the kind and the option are
    // all checked.
    EXPECT_EQ(expected, ops[0].data);
    EXPECT_EQ("Send Text Message", ops[0].description);

    // A cancelled dialog adds nothing, so the count stays at the one operation from before.
    site.dialogCancels = true;
    wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Send Text Message")));
    EXPECT_EQ(1u, Stored("WKS-1").size());
}

TEST_F(OperationsTest, UntouchedTextMessageDialogGivesKindOneAndNoText)
{
    AddComputer("WKS-1");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    // No dialog script is set, so the dialog is left as it opens, and an operation is still
    // stored.
    wnd.Assignment().Run(wnd.Views().Computers().List(), static_cast<UINT>(SchemaIdOf("Send Text Message")));
    const auto ops = Stored("WKS-1");
    ASSERT_EQ(1u, ops.size());
    EXPECT_EQ((std::vector<BYTE>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              ops[0].data);
}

TEST_F(OperationsTest, CopiedProgramIsUploadedWholeAndItsPathIsTheData)
{
    AddComputer("WKS-1");
    // Two full chunks plus 100 bytes, so the upload writes several chunks and a short last one.
    const std::string path = WriteFile("setup.exe", 2 * kUploadChunkBytes + 100);
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    site.programFile = path;
    wnd.Assignment().Run(wnd.Views().Computers().List(),
                         static_cast<UINT>(SchemaIdOf("Copy EXE or MSI and run as Local System")));

    // The copy lands in storage under the file's name, and every byte must match the source.
    EXPECT_EQ(ReadWhole(path), ReadWhole(storage.file("setup.exe")));
    const auto ops = Stored("WKS-1");
    ASSERT_EQ(1u, ops.size());
    EXPECT_EQ("Copy and run " + path, ops[0].description);
    std::vector<BYTE> data(path.begin(), path.end());
    data.push_back(0);
    // The data is the local path followed by one terminating zero byte.
    EXPECT_EQ(data, ops[0].data);
    EXPECT_EQ(8, ops[0].itemId);
    // A successful upload tells the user nothing.
    EXPECT_TRUE(site.user.told.empty());
}

TEST_F(OperationsTest, ProgramPathIsLaunchedWithoutUpload)
{
    AddComputer("WKS-1");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    site.programFile = "C:\\Tools\\run.exe";
    wnd.Assignment().Run(wnd.Views().Computers().List(),
                         static_cast<UINT>(SchemaIdOf("Start a program already on remote computer")));
    const auto ops = Stored("WKS-1");
    ASSERT_EQ(1u, ops.size());
    EXPECT_EQ("Launch C:\\Tools\\run.exe", ops[0].description);
    // 17 bytes: the 16 characters of C:\Tools\run.exe plus a terminating zero, as for a copied
    // program's path.
    EXPECT_EQ(17u, ops[0].data.size());
    // No file named run.exe appears in storage, which shows the launch did not upload anything.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(storage.file("run.exe").c_str()));

    site.programFile.clear(); // the file dialog cancelled
    wnd.Assignment().Run(wnd.Views().Computers().List(),
                         static_cast<UINT>(SchemaIdOf("Start a program already on remote computer")));
    // With no file chosen, nothing is assigned and the count stays at 1.
    EXPECT_EQ(1u, Stored("WKS-1").size());
}

TEST_F(OperationsTest, FailedUploadIsReportedAndAddsNoOperation)
{
    AddComputer("WKS-1");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    const UINT copy = static_cast<UINT>(SchemaIdOf("Copy EXE or MSI and run as current user"));
    // A missing file and an empty file must each fail the same way through the window.
    for (const std::string& path : {programs.file("missing.exe"), WriteFile("empty.exe", 0)}) {
        site.programFile = path;
        // Cleared on each pass, so each path's run must produce exactly one message of its own.
        site.user.told.clear();
        wnd.Assignment().Run(wnd.Views().Computers().List(), copy);
        ASSERT_EQ(1u, site.user.told.size()) << path;
        // Position 0 means the message begins with this sentence, not merely contains it.
        EXPECT_EQ(0u,
                  site.user.told[0].text.find("The program " + path + " could not be copied to the storage location"))
            << site.user.told[0].text;
        EXPECT_TRUE(Stored("WKS-1").empty());
    }
}

TEST(UploadFileToStorage, WithoutAServerIsRefused)
{
    EXPECT_EQ(E_POINTER, UploadFileToStorage(nullptr, "C:\\x.exe", "\\x.exe"));
}

TEST_F(OperationsTest, UploadAnswersForBadInput)
{
    const std::string path = WriteFile("tool.exe", 10);
    // Missing source gives E_HANDLE, empty source E_INVALIDARG, a destination that climbs out of
    // storage with "\..\" gives E_HANDLE, and only the last call copies.
    EXPECT_EQ(E_HANDLE, UploadFileToStorage(files, programs.file("missing.exe").c_str(), "\\missing.exe"));
    EXPECT_EQ(E_INVALIDARG, UploadFileToStorage(files, WriteFile("empty.exe", 0).c_str(), "\\empty.exe"));
    EXPECT_EQ(E_HANDLE, UploadFileToStorage(files, path.c_str(), "\\..\\outside.exe"));
    EXPECT_EQ(S_OK, UploadFileToStorage(files, path.c_str(), "\\tool.exe"));
    EXPECT_EQ(ReadWhole(path), ReadWhole(storage.file("tool.exe")));
}

TEST_F(OperationsTest, ProgramThatEndsBeforeItsSizeLeavesTheStoredOneAsItWas)
{
    AddComputer("WKS-1");
    const std::string earlier = WriteFile("earlier.exe", kUploadChunkBytes + 10);
    // A complete earlier copy is stored first, so the test can see whether the failed copy below
    // replaces it.
    ASSERT_EQ(S_OK, UploadFileToStorage(files, earlier.c_str(), "\\online"));
    const std::string stored = storage.file("online");
    // Checks the earlier upload is complete before relying on it.
    ASSERT_EQ(kUploadChunkBytes + 10, ReadWhole(stored).size());

    // A file of the system says it is 4096 bytes long and holds a few: the copy's
    // second read finds its end, as that of a program on a share cut short would.
    const std::string shortFile = "Z:\\sys\\devices\\system\\cpu\\online";
    const size_t holds = ReadWhole(shortFile).size();
    // Skipped unless the file is readable and holds fewer than the 4096 bytes it reports.
    if (holds == 0 || holds >= 4096)
        GTEST_SKIP() << shortFile << " is not there or holds " << holds << " bytes; nothing ends early here";
    EXPECT_TRUE(FAILED(UploadFileToStorage(files, shortFile.c_str(), "\\online")));
    // Whole contents are compared, not just sizes, so a partly overwritten copy of the same length
    // would also fail.
    EXPECT_TRUE(ReadWhole(earlier) == ReadWhole(stored)) << ReadWhole(stored).size() << " bytes stored";

    // Through the window: the failure is reported, nothing assigned, nothing replaced.
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    site.programFile = shortFile;
    wnd.Assignment().Run(wnd.Views().Computers().List(),
                         static_cast<UINT>(SchemaIdOf("Copy EXE or MSI and run as current user")));
    // The failed upload makes exactly one message; the direct UploadFileToStorage calls above tell
    // the user nothing.
    EXPECT_EQ(1u, site.user.told.size());
    EXPECT_TRUE(Stored("WKS-1").empty());
    EXPECT_TRUE(ReadWhole(earlier) == ReadWhole(stored)) << ReadWhole(stored).size() << " bytes stored";
}

TEST_F(OperationsTest, DeleteTakesOnlyOperationRows)
{
    AddComputer("WKS-1");
    AddComputer("WKS-2");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    const UINT restart = static_cast<UINT>(SchemaIdOf("Restart Computer"));
    wnd.Assignment().Run(wnd.Views().Computers().List(), restart);
    wnd.Assignment().Run(wnd.Views().Computers().List(), restart);
    wnd.ShowView(CComputerMgrWnd::kOperationsView, true);
    // WKS-1 heading, two operations, WKS-2 heading, placeholder.
    ASSERT_EQ(5, wnd.Views().Operations().List().itemCount());
    // Row 2 is WKS-1's second operation; its id is kept to check which one survives.
    const long second = static_cast<long>(wnd.Views().Operations().List().itemData(2));

    // Selects WKS-1's heading, WKS-2's heading and WKS-2's placeholder: none is an operation row,
    // so nothing is deleted.
    Select(wnd.Views().Operations().List(), {0, 3, 4});
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdDeleteOperation, wnd.Bands().Toolbar(CComputerMgrWnd::kOperationsView));
    EXPECT_EQ(2u, Stored("WKS-1").size());

    // Row 1 is WKS-1's first operation, so only it goes and the one at row 2 is kept.
    Select(wnd.Views().Operations().List(), {1});
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdDeleteOperation, wnd.Bands().Toolbar(CComputerMgrWnd::kOperationsView));
    const auto left = Stored("WKS-1");
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(second, left[0].id);
    // After deleting, the view is filled again: WKS-1 heading and remaining operation, WKS-2
    // heading and placeholder.
    EXPECT_EQ(4, wnd.Views().Operations().List().itemCount());
}

// The drop-down's commands 1131 to 1133 are taken by operations whose schema ids the
// store happened to give those numbers: they refresh, delete or run the wizard, and
// assign nothing.
struct DropDownCase {
    bool fromComputers; // the computer view (snap-in mode), else the operations view
    UINT command;
    int wizardRuns;
    size_t firstComputerOps; // WKS-1 had one
    int rowsAfter;           // of the operations view, or of the computer view
};

class DropDownTest : public OperationsTest {
protected:
    // Three operations of the client runtime, renumbered in the store's own table.
    void AddSpecialOperations()
    {
        // For each number from 1131 to 1133, one operation item is added, then its schema row is
        // renumbered to that number.
        for (long id = 1131; id <= 1133; ++id) {
            SchemaItem item{};
            item.type = SchemaItemOperation;
            // Item ids come from the loop, for example 1131 gives 91 and 1133 gives 93, so the
            // three stay distinct within one application.
            item.id = id - 1040;
            item.app_id = kRuntimeApplicationId;
            std::snprintf(item.name, sizeof(item.name), "Special %ld", id);
            long stored = 0;
            // The store picks its own schema id, returned in stored. The UPDATE below moves that
            // row to the loop's number.
            ASSERT_EQ(S_OK, list->SetSchemaItem(&item, &stored));
            CSqlite3Connection connection;
            ASSERT_TRUE(connection.Open(storage.file("complist.db").c_str()));
            CSqlite3Command renumber(connection);
            ASSERT_TRUE(renumber.Prepare("UPDATE cl_schema SET schema_id=@new WHERE schema_id=@old", nullptr));
            // Parameter 0 binds @new to the loop's number, parameter 1 binds @old to the id the
            // store gave.
            ASSERT_TRUE(renumber.BindLong(0, id) && renumber.BindLong(1, stored) && renumber.Execute());
        }
    }

    // Adds a pending operation straight to the store, without the window, so the window only sees
    // it after it reads the store again.
    void AddRestart(const char* computer)
    {
        PendingOperation op{};
        op.app_id = kRuntimeApplicationId;
        op.id = 1;
        op.status = PendingOpPending;
        long id = 0;
        ASSERT_EQ(S_OK, list->AddPendingOperation(computer, &op, 1, &id));
    }

    // The view the drop-down works on, shown as the user shows it, with every row
    // selected as the user selects them (the drop-down's button wants a selection).
    const ui::ListViewCtrl& ShowAndSelectAll(CComputerMgrWnd& wnd, bool fromComputers)
    {
        // The operations view is shown by clicking its tab, as a user does, instead of calling
        // ShowView.
        if (!fromComputers) {
            RECT tab{};
            wnd.Tabs().send(TCM_GETITEMRECT, CComputerMgrWnd::kOperationsView, reinterpret_cast<LPARAM>(&tab));
            ClickAt(wnd.Tabs(), tab);
            EXPECT_EQ(CComputerMgrWnd::kOperationsView, wnd.Views().Visible());
        }
        const ui::ListViewCtrl& shown = fromComputers ? wnd.Views().Computers().List()
                                                      : wnd.Views().Operations().List();
        // Home then Shift+End selects from the first row to the last, as a user does with the
        // keyboard.
        SetFocus(shown);
        PressKey(shown, VK_HOME);
        PressKey(shown, VK_END, {VK_SHIFT});
        // Lets the posted messages from the clicks and keys be handled before the selection is
        // counted.
        Settle();
        EXPECT_EQ(shown.itemCount(), shown.selectedCount());
        return shown;
    }
};

class DropDownTable : public DropDownTest, public ::testing::WithParamInterface<DropDownCase> {};

TEST_P(DropDownTable, SpecialIdsRefreshDeleteOrRunTheWizardAndAssignNothing)
{
    const DropDownCase& c = GetParam();
    // The computer view's drop-down is tried only in snap-in mode, so that mode follows the case.
    site.snapinMode = c.fromComputers;
    AddComputer("WKS-1");
    AddComputer("WKS-2");
    AddRestart("WKS-1");
    AddSpecialOperations();
    int wizardRuns = 0;
    // Counts wizard runs and returns 0 instead of showing the sheet.
    site.sheetRunner = [&](ui::PropSheet&, HWND) {
        ++wizardRuns;
        return INT_PTR{0};
    };
    CComputerMgrWnd& wnd = Open();
    ASSERT_NE(0, SchemaIdOf("Special 1133"));
    // The schema id must equal the menu command number, so choosing that item in the popup sends
    // the command.
    ASSERT_EQ(1133, SchemaIdOf("Special 1133"));
    const int view = c.fromComputers ? CComputerMgrWnd::kComputersView : CComputerMgrWnd::kOperationsView;
    const ui::ListViewCtrl& shown = ShowAndSelectAll(wnd, c.fromComputers);
    // Stops if the tab click or the select-all checks inside ShowAndSelectAll failed.
    ASSERT_FALSE(HasFailure());
    // Behind the window's back: what a refresh shows.
    AddRestart("WKS-2");
    AddComputer("WKS-3");

    // The popup answers with the case's command, as if the user picked that item.
    site.popupAnswers = {static_cast<int>(c.command)};
    ClickToolbarButton(wnd.Bands().Toolbar(view), CComputerMgrWnd::kCmdAssignOperation);
    Settle();

    ASSERT_EQ(1u, site.popups.size());
    EXPECT_EQ((std::vector<std::string>{"Velmora Tervane"}), site.popups[0]);
    EXPECT_EQ(c.wizardRuns, wizardRuns);
    EXPECT_EQ(c.firstComputerOps, Stored("WKS-1").size());
    // WKS-2's restart was added after the rows were selected, so no command of the table removes
    // it.
    EXPECT_EQ(1u, Stored("WKS-2").size());
    EXPECT_TRUE(Stored("WKS-3").empty());
    // The command decides how many rows the view shows afterwards; the table below gives the count
    // for each case.
    EXPECT_EQ(c.rowsAfter, shown.itemCount());
    if (c.fromComputers && c.command == CComputerMgrWnd::kMenuDeleteOperations) {
        // Both views that list the computers are read again; nothing is deleted.
        EXPECT_EQ(6, wnd.Views().Operations().List().itemCount());
    }
}

// Operations view, delete: WKS-1 heading and placeholder, WKS-2 heading and new restart, WKS-3
// heading and placeholder make 6. With the wizard the view is not refilled and keeps its 4 rows.
INSTANTIATE_TEST_SUITE_P(Commands, DropDownTable,
                         ::testing::Values(
                             // Operations view: before, WKS-1 heading and operation, WKS-2 heading and placeholder.
                             DropDownCase{false, CComputerMgrWnd::kMenuRefreshOperations, 0, 1, 6},
                             DropDownCase{false, CComputerMgrWnd::kMenuDeleteOperations, 0, 0, 6},
                             DropDownCase{false, CComputerMgrWnd::kMenuRunWizard, 1, 1, 4},
                             // Computer view: before, WKS-1 and WKS-2.
                             DropDownCase{true, CComputerMgrWnd::kMenuRefreshOperations, 0, 1, 3},
                             DropDownCase{true, CComputerMgrWnd::kMenuDeleteOperations, 0, 1, 3},
                             DropDownCase{true, CComputerMgrWnd::kMenuRunWizard, 1, 1, 2}));

// The drop-down's Refresh is a Refresh command like those of the bands and the
// context menus: a computer list the window lost while the popup was up (the storage
// settings changed to a storage that was away) is asked for again before the view is
// read.
class DropDownRefreshTable : public DropDownTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DropDownRefreshTable, RefreshAsksAgainForAComputerListLostWhileThePopupWasUp)
{
    const bool fromComputers = GetParam();
    site.snapinMode = fromComputers;
    AddComputer("WKS-1");
    AddSpecialOperations();
    CComputerMgrWnd& wnd = Open();
    // The refresh is chosen through the renumbered item whose schema id equals the refresh
    // command.
    ASSERT_EQ(static_cast<long>(CComputerMgrWnd::kMenuRefreshOperations), SchemaIdOf("Special 1131"));
    const ui::ListViewCtrl& shown = ShowAndSelectAll(wnd, fromComputers);
    ASSERT_FALSE(HasFailure());
    // Added after the view was read, so only a refill shows WKS-2.
    AddComputer("WKS-2");

    bool lost = false;
    site.duringModal = [&] {
        // The hook runs on each modal pass. The flag makes the storage get lost only once.
        if (lost)
            return;
        lost = true;
        // With files null, the settings change cannot bind again, so the window ends up unbound.
        // files is put back afterwards, so the refresh can bind.
        console.files = nullptr;
        wnd.send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("KRCStorageSettings"));
        ASSERT_FALSE(wnd.Binding().IsBound());
        console.files = files;
    };
    site.popupAnswers = {static_cast<int>(CComputerMgrWnd::kMenuRefreshOperations)};
    const int view = fromComputers ? CComputerMgrWnd::kComputersView : CComputerMgrWnd::kOperationsView;
    ClickToolbarButton(wnd.Bands().Toolbar(view), CComputerMgrWnd::kCmdAssignOperation);
    Settle();

    // Confirms the hook really ran while the popup was up.
    ASSERT_TRUE(lost);
    ASSERT_EQ(1u, site.popups.size());
    EXPECT_EQ((std::vector<std::string>{"Velmora Tervane"}), site.popups[0]);
    EXPECT_TRUE(wnd.Binding().IsBound());
    // A hidden status line means the refresh, after binding again, shows no error.
    EXPECT_EQ(FALSE, IsWindowVisible(wnd.StatusLine().handle()));
    // The computer view: a row per computer; the operations view: each computer's
    // heading and its placeholder.
    EXPECT_EQ(fromComputers ? 2 : 4, shown.itemCount());
}

INSTANTIATE_TEST_SUITE_P(Views, DropDownRefreshTable, ::testing::Values(false, true));

TEST_F(OperationsTest, ContextMenuOffersAssignOnlyWithASelectionAndDeletesComputersOfItsView)
{
    AddComputer("WKS-1");
    AddComputer("WKS-2");
    CComputerMgrWnd& wnd = Open();
    wnd.ShowView(CComputerMgrWnd::kOperationsView, true);
    // With nothing selected, the menu offers only deleting computers and Refresh.
    handles::Menu bare(wnd.Menus().BuildOperationsMenu(wnd.Views().Operations().List()));
    EXPECT_EQ((std::vector<std::string>{"Delete Selected Computers...", "Refresh"}), MenuTexts(bare.get()));
    // Each built menu is destroyed before the next is built.
    bare.reset();

    // Row 2 is WKS-2's heading: the rows are WKS-1 heading, placeholder, WKS-2 heading,
    // placeholder.
    Select(wnd.Views().Operations().List(), {2});
    handles::Menu full(wnd.Menus().BuildOperationsMenu(wnd.Views().Operations().List()));
    // The empty strings are the separators around the operation items.
    EXPECT_EQ((std::vector<std::string>{"Assign Operation", "", "Delete Operation(s)", "",
                                        "Delete Selected Computers...", "Refresh"}),
              MenuTexts(full.get()));
    full.reset();

    // Deleting computers from this view names the computer of the selected row and
    // refreshes both views that list computers.
    wnd.Menus().RunOperationsMenuCommand(wnd.Views().Operations().List(), CComputerMgrWnd::kMenuDeleteComputers);
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_NE(std::string::npos, site.user.told[0].text.find("\n\nWKS-2\n\n"));
    // WKS-2 is gone from the computer view, and the operations view keeps WKS-1's heading and
    // placeholder.
    EXPECT_EQ(1, wnd.Views().Computers().List().itemCount());
    EXPECT_EQ(2, wnd.Views().Operations().List().itemCount());
}

TEST_F(OperationsTest, SnapinContextMenuGraysAssignWithoutTheOperationsPrivilege)
{
    site.snapinMode = true;
    privileges.granted[13] = false;
    AddComputer("WKS-1");
    CComputerMgrWnd& wnd = Open();
    Select(wnd.Views().Computers().List(), {0});
    handles::Menu menu(wnd.Menus().BuildOperationsMenu(wnd.Views().Computers().List()));
    // Position 0 is the assign item; with the privilege revoked it must carry the grayed flag.
    EXPECT_NE(0u, GetMenuState(menu.get(), 0, MF_BYPOSITION) & MF_GRAYED);
    menu.reset();
    wnd.Menus().RunOperationsMenuCommand(wnd.Views().Computers().List(),
                                         static_cast<UINT>(SchemaIdOf("Restart Computer")));
    // Running the restart command through this menu anyway assigns nothing.
    EXPECT_TRUE(Stored("WKS-1").empty());
}

} // namespace
} // namespace computers_test
