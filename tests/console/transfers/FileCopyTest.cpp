// The file copy and its window, against the stand-in file-objects server: files go
// whole or not at all, Cancel stops after the file in work, failures are reported
// and leave the old file as it was, and the owner is disabled while the copy runs.
#include "tests/console/transfers/TransferFixture.h"

#include "console/transfers/FileCopyDlg.h"
#include "handles/WinHandles.h"
#include "outside/language/dialogs/FileTransferControls.h"

namespace {

using namespace transfer_test;

// The hooks below find the copy window by this title, because they run inside storage calls while
// the window is up.
constexpr char kCopyWindowTitle[] = "File Copy Status";

// A text SetCopyText refuses is marked as a failure here, but the pair is still returned so the
// test goes on.
FileCopyPair Pair(const std::string& source, const std::string& destination)
{
    FileCopyPair pair;
    EXPECT_TRUE(SetCopyText(pair.source, source));
    EXPECT_TRUE(SetCopyText(pair.destination, destination));
    return pair;
}

// A visible top-level window standing for the export or import window.
class OwnerWindow {
public:
    // A bare top-level STATIC window whose handle Run takes as owner. Tests check its enabled
    // state during and after the copy.
    OwnerWindow()
        : m_hWnd(CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr))
    {
    }
    // Destroyed per test, so no window outlives the test that made it.
    ~OwnerWindow() { DestroyWindow(m_hWnd); }
    HWND handle() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

using FileCopyTest = TransferTest;

// missing.dat is not in storage and gives neither a copied name nor a problem. The empty stored
// file replaces a longer local file and leaves it at zero bytes. `big` spans four reads.
TEST_F(FileCopyTest, ExportCopiesEachFileWholeAndSkipsMissingOnesSilently)
{
    const std::string big(3 * kCopyBlockSize + 5, 'b');
    WriteBytes(StoragePath("first.dat"), big);
    WriteBytes(StoragePath("empty.dat"), "");
    WriteBytes(local.file("empty.dat"), "old contents that must go");
    OwnerWindow owner;

    CFileCopyDlg copy(&server);
    const FileCopyOutcome outcome = copy.Run(false,
                                             {Pair("first.dat", local.file("first.dat")),
                                              Pair("missing.dat", local.file("missing.dat")),
                                              Pair("empty.dat", local.file("empty.dat"))},
                                             owner.handle());

    EXPECT_EQ((std::vector<std::string>{"first.dat", "empty.dat"}), outcome.copiedNames);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(big, ReadBytes(local.file("first.dat")));
    EXPECT_EQ("", ReadBytes(local.file("empty.dat")));
    EXPECT_FALSE(Exists(local.file("missing.dat")));
    // No temporary file nor the folder that held them stays behind.
    EXPECT_EQ((std::vector<std::string>{"empty.dat", "first.dat"}), EntriesIn(local.path()));
    // Run returns only after the copy window is gone.
    EXPECT_EQ(nullptr, FindWindowA(nullptr, kCopyWindowTitle));
}

TEST_F(FileCopyTest, ImportReplacesStorageFilesAndAnEmptyListCopiesNothing)
{
    WriteBytes(local.file("Sales.dat"), "new sales");
    WriteBytes(StoragePath("Other.dat"), "old other");
    OwnerWindow owner;

    CFileCopyDlg copy(&server);
    // For an import, the source is a local path and the destination a storage name. The copied
    // name recorded is the destination's, "Other.dat", not the source's.
    FileCopyOutcome outcome = copy.Run(true, {Pair(local.file("Sales.dat"), "Other.dat")}, owner.handle());
    EXPECT_EQ(std::vector<std::string>{"Other.dat"}, outcome.copiedNames);
    EXPECT_EQ("new sales", ReadBytes(StoragePath("Other.dat")));

    // A fresh dialog with an empty list still opens its window, since `windowFailed` stays false,
    // and reports nothing.
    outcome = CFileCopyDlg(&server).Run(true, {}, owner.handle());
    EXPECT_TRUE(outcome.copiedNames.empty());
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_FALSE(outcome.windowFailed);
}

TEST_F(FileCopyTest, CancelStopsAfterTheFileInWork)
{
    // Each file takes four full blocks, so the first file is still in work at its second read.
    const std::string big(4 * kCopyBlockSize, 'x');
    for (const char* name : {"a.dat", "b.dat", "c.dat"})
        WriteBytes(StoragePath(name), big);
    OwnerWindow owner;
    int reads = 0;
    // The user clicks Cancel while the first file is being read.
    server.storage.onRead = [&reads] {
        if (++reads != 2)
            return;
        HWND window = FindWindowA(nullptr, kCopyWindowTitle);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    };

    CFileCopyDlg copy(&server);
    const FileCopyOutcome outcome = copy.Run(
        false,
        {Pair("a.dat", local.file("a.dat")), Pair("b.dat", local.file("b.dat")), Pair("c.dat", local.file("c.dat"))},
        owner.handle());

    EXPECT_TRUE(outcome.cancelled);
    // a.dat finishes whole. b.dat and c.dat never start, and FilesIn shows nothing of theirs.
    EXPECT_EQ(std::vector<std::string>{"a.dat"}, outcome.copiedNames);
    EXPECT_EQ(big, ReadBytes(local.file("a.dat")));
    EXPECT_EQ(std::vector<std::string>{"a.dat"}, FilesIn(local.path()));
}

// A large file goes in blocks of 64 KB, the system's own copy's block: under Wine
// the calls, not the bytes, cost most. Cancel is still taken between two blocks of
// a slow storage, and the file in work still goes whole.
TEST_F(FileCopyTest, ImportSendsBlocksOf64KBAndTakesCancelBetweenTwoOfThem)
{
    constexpr DWORD kBlock = 64 * 1024;
    // Three 64 KB blocks plus 5 bytes give writes of 65536, 65536, 65536 and 5.
    const std::string large(3 * kBlock + 5, 'L');
    WriteBytes(local.file("large.dat"), large);
    WriteBytes(local.file("next.dat"), "next");
    OwnerWindow owner;
    CFileCopyDlg copy(&server);
    std::vector<bool> cancelledAtWrite;
    // The hook records IsCancelled at each write, then posts Cancel at the first. The record
    // {false, true, true, true} shows the cancel was taken before the second block, yet all four
    // writes went out, so large.dat arrives whole and next.dat is never created.
    server.storage.onWrite = [&] {
        cancelledAtWrite.push_back(copy.IsCancelled());
        if (cancelledAtWrite.size() == 1) {
            HWND window = FindWindowA(nullptr, kCopyWindowTitle);
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        }
        // A slow storage: each block takes longer than the window's refresh interval.
        Sleep(20);
    };

    const FileCopyOutcome outcome = copy.Run(
        true, {Pair(local.file("large.dat"), "large.dat"), Pair(local.file("next.dat"), "next.dat")}, owner.handle());

    EXPECT_EQ((std::vector<DWORD>{kBlock, kBlock, kBlock, 5}), server.storage.writeSizes);
    EXPECT_EQ((std::vector<bool>{false, true, true, true}), cancelledAtWrite) << "taken before the second block";
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(std::vector<std::string>{"large.dat"}, outcome.copiedNames);
    EXPECT_EQ(large, ReadBytes(StoragePath("large.dat")));
    EXPECT_FALSE(Exists(StoragePath("next.dat")));
}

TEST_F(FileCopyTest, TheBarShowsTheFilesDoneWhileALongFileIsCopied)
{
    WriteBytes(StoragePath("a.dat"), "a");
    WriteBytes(StoragePath("b.dat"), "b");
    // The long file is 100 blocks, read in 101 calls: each block and the read that finds its end.
    WriteBytes(StoragePath("long.dat"), std::string(100 * kCopyBlockSize, 'l'));
    OwnerWindow owner;
    std::vector<LRESULT> shown;
    server.storage.onRead = [&shown] {
        HWND bar = GetDlgItem(FindWindowA(nullptr, kCopyWindowTitle), IDC_COPY_PROGRESS);
        // The bar's position is sampled at each read. The first read shows 0. The last, at
        // long.dat's end, shows 2: the two small files counted, the long one not yet.
        shown.push_back(SendMessageA(bar, PBM_GETPOS, 0, 0));
        // A slow storage: the long file takes many times the window's refresh interval.
        Sleep(1);
    };

    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(false,
                                                              {Pair("a.dat", local.file("a.dat")),
                                                               Pair("b.dat", local.file("b.dat")),
                                                               Pair("long.dat", local.file("long.dat"))},
                                                              owner.handle());

    EXPECT_EQ(3u, outcome.copiedNames.size());
    // Two reads for each small file, the long file's blocks and its end.
    ASSERT_EQ(2u + 2u + 101u, shown.size());
    EXPECT_EQ(0, shown.front());
    EXPECT_EQ(2, shown.back()) << "the bar caught up with the two small files";
}

// The label follows a list of small files at the eye's pace, not at every file; a
// file that takes longer than that is named while it is copied.
TEST_F(FileCopyTest, TheLabelNamesTheFirstFileAtOnceAndALongFileWhileItIsCopied)
{
    WriteBytes(StoragePath("a.dat"), "a");
    WriteBytes(StoragePath("b.dat"), "b");
    WriteBytes(StoragePath("long.dat"), std::string(100 * kCopyBlockSize, 'l'));
    OwnerWindow owner;
    std::vector<std::string> named;
    server.storage.onRead = [&named] {
        char text[64] = {};
        // The label text is sampled at each read. The first sample names a.dat, and by long.dat's
        // last read the label names long.dat.
        GetDlgItemTextA(FindWindowA(nullptr, kCopyWindowTitle), IDC_COPY_FILE, text, sizeof text);
        named.emplace_back(text);
        // A slow storage: the long file takes many times the window's refresh interval.
        Sleep(1);
    };

    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(false,
                                                              {Pair("a.dat", local.file("a.dat")),
                                                               Pair("b.dat", local.file("b.dat")),
                                                               Pair("long.dat", local.file("long.dat"))},
                                                              owner.handle());

    EXPECT_EQ(3u, outcome.copiedNames.size());
    ASSERT_EQ(2u + 2u + 101u, named.size());
    EXPECT_EQ("a.dat", named.front());
    EXPECT_EQ("long.dat", named.back());
}

TEST_F(FileCopyTest, OwnerIsDisabledWhileTheCopyRunsAndCloseDoesNothing)
{
    WriteBytes(StoragePath("a.dat"), std::string(2 * kCopyBlockSize, 'a'));
    OwnerWindow owner;
    bool ownerEnabledDuringCopy = true;
    bool copyWindowAfterClose = false;
    // At every read the hook checks that the owner is disabled. It then sends WM_CLOSE
    // synchronously and checks that the copy window still exists, so a close during the copy is
    // ignored.
    server.storage.onRead = [&] {
        ownerEnabledDuringCopy = IsWindowEnabled(owner.handle()) != FALSE;
        HWND window = FindWindowA(nullptr, kCopyWindowTitle);
        SendMessageA(window, WM_CLOSE, 0, 0);
        copyWindowAfterClose = IsWindow(window) != FALSE;
    };

    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(false, {Pair("a.dat", local.file("a.dat"))},
                                                              owner.handle());

    EXPECT_FALSE(ownerEnabledDuringCopy);
    EXPECT_TRUE(copyWindowAfterClose);
    // Run re-enables the owner before returning.
    EXPECT_TRUE(IsWindowEnabled(owner.handle()));
    EXPECT_EQ(std::vector<std::string>{"a.dat"}, outcome.copiedNames);
}

TEST_F(FileCopyTest, ExportReadFailureLeavesTheOldLocalFileWholeAndIsReported)
{
    WriteBytes(StoragePath("a.dat"), std::string(3 * kCopyBlockSize, 'n'));
    WriteBytes(StoragePath("b.dat"), "bee");
    WriteBytes(local.file("a.dat"), "the old export");
    // The first read succeeds and the next one fails, halfway into the three-block a.dat.
    server.storage.readsBeforeFailure = 1;
    OwnerWindow owner;

    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(
        false, {Pair("a.dat", local.file("a.dat")), Pair("b.dat", local.file("b.dat"))}, owner.handle());

    ASSERT_EQ(1u, outcome.problems.size());
    EXPECT_EQ("a.dat", outcome.problems[0].name);
    EXPECT_EQ(TransferResult::ReadFailed, outcome.problems[0].result);
    EXPECT_EQ("the old export", ReadBytes(local.file("a.dat")));
    // A failed file does not stop the list: b.dat is still copied. The two files in the folder
    // show no temporary was left behind.
    EXPECT_EQ(std::vector<std::string>{"b.dat"}, outcome.copiedNames);
    EXPECT_EQ("bee", ReadBytes(local.file("b.dat")));
    EXPECT_EQ(2u, FilesIn(local.path()).size());
}

TEST_F(FileCopyTest, ExportToAFolderThatIsNotThereIsReported)
{
    WriteBytes(StoragePath("a.dat"), "a");
    OwnerWindow owner;
    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(
        false, {Pair("a.dat", local.path() + "\\no such folder\\a.dat")}, owner.handle());
    ASSERT_EQ(1u, outcome.problems.size());
    EXPECT_EQ(TransferResult::DestinationFailed, outcome.problems[0].result);
}

TEST_F(FileCopyTest, AnExportFolderThatGoesDuringTheCopyIsReportedAsNoDestination)
{
    const std::string folder = local.file("chosen");
    const std::string gone = local.file("gone");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    WriteBytes(StoragePath("a.dat"), std::string(3 * kCopyBlockSize, 'a'));
    int reads = 0;
    bool moved = false;
    // At the second read, with a.dat still in work, the chosen folder is renamed away.
    server.storage.onRead = [&] {
        if (++reads == 2)
            moved = MoveFileA(folder.c_str(), gone.c_str()) != FALSE;
    };
    OwnerWindow owner;

    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(false, {Pair("a.dat", folder + "\\a.dat")},
                                                              owner.handle());

    ASSERT_TRUE(moved);
    ASSERT_EQ(1u, outcome.problems.size());
    EXPECT_EQ(TransferResult::DestinationFailed, outcome.problems[0].result) << "there was no old file to replace";
    // The copy did not recreate the chosen folder; it is reported missing instead.
    EXPECT_FALSE(Exists(folder));
}

TEST_F(FileCopyTest, ImportWriteFailureLeavesTheOldStorageFileWhole)
{
    WriteBytes(local.file("a.dat"), std::string(3 * kCopyBlockSize, 'n'));
    WriteBytes(StoragePath("a.dat"), "the old settings");
    // The first write succeeds and the second fails, partway into the three-block import.
    server.storage.writesBeforeFailure = 1;
    OwnerWindow owner;

    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(true, {Pair(local.file("a.dat"), "a.dat")},
                                                              owner.handle());

    ASSERT_EQ(1u, outcome.problems.size());
    EXPECT_EQ(TransferResult::WriteFailed, outcome.problems[0].result);
    EXPECT_EQ("the old settings", ReadBytes(StoragePath("a.dat")));
    // The storage folder holds only a.dat, so no partial or staged file stays.
    EXPECT_EQ(std::vector<std::string>{"a.dat"}, FilesIn(storage.path()));
}

// A source that breaks off half way: a pipe whose writer sends a block and a half
// and goes.
struct PipeFeed {
    // Owns the pipe's server end. Resetting it closes the pipe, which the reader sees as the
    // source breaking off.
    handles::FileHandle pipe;
    std::string bytes;
};

DWORD WINAPI FeedPipeAndGo(void* param)
{
    auto* feed = static_cast<PipeFeed*>(param);
    // ConnectNamedPipe returns FALSE with ERROR_PIPE_CONNECTED when the reader connected before
    // this call. Both outcomes count as connected.
    if (ConnectNamedPipe(feed->pipe.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
        DWORD written = 0;
        ::WriteFile(feed->pipe.get(), feed->bytes.data(), static_cast<DWORD>(feed->bytes.size()), &written, nullptr);
    }
    // The writer goes: the reader sees the source break off here.
    feed->pipe.reset();
    return 0;
}

// Files the copy left in the user's temporary folder.
std::vector<std::string> StagingFilesLeft()
{
    // Names starting with "~vo" in the temporary folder count as staging files. rfind at position
    // 0 is a prefix test.
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    std::vector<std::string> left;
    for (const std::string& name : FilesIn(folder))
        if (name.rfind("~vo", 0) == 0)
            left.push_back(name);
    return left;
}

TEST_F(FileCopyTest, ImportReadFailureNeverChangesTheStoredFileWithOrWithoutTheAbortInterface)
{
    struct Case {
        const char* what;
        bool offerAbort;
        HRESULT abortAnswer;
        TransferResult result;
        int abortCalls;
    };
    const Case cases[] = {
        {"abort offered", true, S_OK, TransferResult::ReadFailed, 1},
        // The source is taken whole before the storage is written: its failure
        // comes before the first write.
        {"abort withheld", false, S_OK, TransferResult::ReadFailed, 0},
        // The write is left unfinished rather than closed, and the report does not
        // vouch for the stored file.
        {"abort refused", true, E_FAIL, TransferResult::ReadFailedAfterWrite, 1},
    };
    // Taking the snapshot first keeps staging files already present from earlier runs from failing
    // the test.
    const std::vector<std::string> leftBefore = StagingFilesLeft();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is unique per process and per round, so each round's single-instance pipe
        // cannot collide with an earlier round or another test process.
        const std::string pipeName = "\\\\.\\pipe\\vos-transfer-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++round);
        // An outbound byte pipe with one instance and 64 KB buffers. The writer sends one and a
        // half copy blocks, then closes.
        PipeFeed feed{
            handles::FileHandle(CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                                 64 * 1024, 64 * 1024, 0, nullptr)),
            std::string(kCopyBlockSize + kCopyBlockSize / 2, 'h')};
        ASSERT_TRUE(feed.pipe);
        // The writer thread waits for the copy to open the pipe as its source, then feeds it.
        const handles::KernelHandle writer(CreateThread(nullptr, 0, &FeedPipeAndGo, &feed, 0, nullptr));
        ASSERT_TRUE(writer);
        WriteBytes(StoragePath("a.dat"), "the old settings");
        // Chooses whether the server offers the abort interface and what it answers. The call
        // count is reset so each round counts only its own calls.
        server.offerAbort = c.offerAbort;
        server.abort.answer = c.abortAnswer;
        server.abort.calls = 0;
        OwnerWindow owner;

        const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(true, {Pair(pipeName, "a.dat")}, owner.handle());
        // Waiting for the writer ensures the thread is done with `feed` before `feed` leaves scope
        // at the end of this round.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(writer.get(), 10000));

        ASSERT_EQ(1u, outcome.problems.size());
        EXPECT_EQ(c.result, outcome.problems[0].result);
        EXPECT_TRUE(outcome.copiedNames.empty());
        // The abort is called once whenever it is offered, whatever it answers, and never when it
        // is withheld.
        EXPECT_EQ(c.abortCalls, server.abort.calls);
        EXPECT_EQ("the old settings", ReadBytes(StoragePath("a.dat")));
    }
    EXPECT_EQ(leftBefore, StagingFilesLeft());
}

TEST_F(FileCopyTest, WithoutTheAbortInterfaceAnImportIsCopiedWholeAndLeavesNoTemporaryFile)
{
    // Bytes of i*31 mod 251 over nine blocks and 7 bytes, so a block misplaced or repeated changes
    // the content.
    const std::string settings = [] {
        std::string bytes;
        for (DWORD i = 0; i < 9 * kCopyBlockSize + 7; ++i)
            bytes.push_back(static_cast<char>(i * 31 % 251));
        return bytes;
    }();
    WriteBytes(local.file("Sales.kfw"), settings);
    WriteBytes(local.file("empty.kfw"), "");
    WriteBytes(StoragePath("Sales.kfw"), "old sales");
    // Without the abort interface the import takes another path. The checks below require that
    // path to copy whole and leave no staging file.
    server.offerAbort = false;
    const std::vector<std::string> leftBefore = StagingFilesLeft();
    OwnerWindow owner;

    const FileCopyOutcome outcome = CFileCopyDlg(&server).Run(
        true, {Pair(local.file("Sales.kfw"), "Sales.kfw"), Pair(local.file("empty.kfw"), "Empty.kfw")}, owner.handle());

    // The empty source is stored under its destination name, Empty.kfw, as a zero-byte file.
    EXPECT_EQ((std::vector<std::string>{"Sales.kfw", "Empty.kfw"}), outcome.copiedNames);
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_EQ(settings, ReadBytes(StoragePath("Sales.kfw")));
    EXPECT_EQ("", ReadBytes(StoragePath("Empty.kfw")));
    EXPECT_EQ(leftBefore, StagingFilesLeft());
}

} // namespace
