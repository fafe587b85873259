// One file copied between the storage and a local path, without the copy window:
// the bytes arrive whole at every size around the block and write sizes and however
// the storage cuts its reads, and a failing read or write leaves the old file.
#include "tests/console/transfers/TransferFixture.h"

#include <cstring>
#include <optional>

#include "console/transfers/FileTransfer.h"
#include "console/transfers/LocalFiles.h"

namespace {

using namespace transfer_test;

// Bytes whose order shows: a block written twice or out of place changes them.
std::string Pattern(std::size_t size)
{
    // Byte i is (i*31 + i/251) mod 256. For example, byte 1 is 31 and byte 251 is 7782 mod 256 =
    // 102. The i/251 term shifts the sequence every 251 bytes, so it does not simply repeat every
    // 256.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
    return bytes;
}

DWORD SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Only the low 32 bits of the size are read. An unreadable path gives all ones, which a test
    // size here never equals.
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : ~DWORD{0};
}

// Where a file first differs from the expected bytes; a file of the wrong size is
// not read at all, so a copy gone wild cannot flood the test with its bytes.
testing::AssertionResult Holds(const std::string& path, const std::string& expected)
{
    const DWORD size = SizeOf(path);
    // The size is compared first, so a file of the wrong size is never read into memory.
    if (size != expected.size())
        return testing::AssertionFailure() << path << " holds " << size << " bytes, not " << expected.size();
    const std::string actual = ReadBytes(path);
    // Both ranges are passed, so a short or long actual file also counts as a difference. The
    // offset of the first differing byte is reported.
    const auto differ = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (differ.first != expected.end() || differ.second != actual.end())
        return testing::AssertionFailure()
            << path << " differs from byte " << (differ.first - expected.begin()) << " on";
    return testing::AssertionSuccess();
}

// Sizes at and around one copy block and one local write buffer, plus zero, one, a buffer plus a
// block plus one, and several buffers with a tail.
const std::size_t kSizes[] = {0,
                              1,
                              kCopyBlockSize - 1,
                              kCopyBlockSize,
                              kCopyBlockSize + 1,
                              kLocalWriteSize - 1,
                              kLocalWriteSize,
                              kLocalWriteSize + 1,
                              kLocalWriteSize + kCopyBlockSize + 1,
                              3 * kLocalWriteSize + 5};

using FileTransferTest = TransferTest;

TEST_F(FileTransferTest, ExportWritesTheStoredBytesOverTheOldFileAtEverySize)
{
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string bytes = Pattern(size);
        WriteBytes(StoragePath("Sales.dat"), bytes);
        WriteBytes(local.file("Sales.dat"), "the old export, longer than the smallest sizes");

        // The null argument means no pause callback. The export must replace the longer old file
        // exactly.
        EXPECT_EQ(TransferResult::Copied,
                  CopyFromStorage(server.storage, "Sales.dat", local.file("Sales.dat").c_str(), nullptr));
        EXPECT_TRUE(Holds(local.file("Sales.dat"), bytes));
        // Only Sales.dat remains, so no temporary file was left in the local folder.
        EXPECT_EQ(std::vector<std::string>{"Sales.dat"}, FilesIn(local.path()));
    }
}

TEST_F(FileTransferTest, ImportWritesTheLocalBytesOverTheStoredFileAtEverySize)
{
    for (const std::size_t size : kSizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        const std::string bytes = Pattern(size);
        WriteBytes(local.file("Sales.dat"), bytes);
        WriteBytes(StoragePath("Sales.dat"), "the old settings, longer than the smallest sizes");

        EXPECT_EQ(TransferResult::Copied,
                  CopyToStorage(server.storage, &server.abort, local.file("Sales.dat").c_str(), "Sales.dat", nullptr));
        EXPECT_TRUE(Holds(StoragePath("Sales.dat"), bytes));
        EXPECT_EQ(std::vector<std::string>{"Sales.dat"}, FilesIn(storage.path()));
    }
}

TEST_F(FileTransferTest, ExportKeepsTheOrderWhenTheStorageDeliversLessThanAsked)
{
    const std::string bytes = Pattern(2 * kLocalWriteSize + 3);
    WriteBytes(StoragePath("Sales.dat"), bytes);
    // largestRead caps each storage read at 1 byte, 5000 bytes or one byte under a block. The copy
    // must loop over short reads and append them in order.
    for (const DWORD largest : {DWORD{1}, DWORD{5000}, kCopyBlockSize - 1}) {
        SCOPED_TRACE("reads of at most " + std::to_string(largest));
        server.storage.largestRead = largest;
        EXPECT_EQ(TransferResult::Copied,
                  CopyFromStorage(server.storage, "Sales.dat", local.file("Sales.dat").c_str(), nullptr));
        EXPECT_TRUE(Holds(local.file("Sales.dat"), bytes));
    }
}

TEST_F(FileTransferTest, ExportPausesAfterEveryBlock)
{
    WriteBytes(StoragePath("Sales.dat"), Pattern(3 * kLocalWriteSize + 5));
    int pauses = 0;
    EXPECT_EQ(TransferResult::Copied,
              CopyFromStorage(server.storage, "Sales.dat", local.file("Sales.dat").c_str(), [&pauses] { ++pauses; }));
    // One pause per block read. The file is 3*(kLocalWriteSize/kCopyBlockSize) full blocks plus a
    // 5-byte block, which assumes the buffer is a whole number of blocks.
    EXPECT_EQ(static_cast<int>(3 * (kLocalWriteSize / kCopyBlockSize) + 1), pauses);
}

TEST_F(FileTransferTest, ExportReadFailureAfterAWrittenBufferLeavesTheOldFileAndNoTemporary)
{
    // Good blocks past the first local write: it has gone to the temporary file already.
    WriteBytes(StoragePath("Sales.dat"), Pattern(3 * kLocalWriteSize));
    WriteBytes(local.file("Sales.dat"), "the old export");
    // kLocalWriteSize/kCopyBlockSize + 2 reads succeed: one full buffer's worth of blocks plus two
    // more, so the first buffer has been written to the temporary file before a read fails.
    server.storage.readsBeforeFailure = static_cast<int>(kLocalWriteSize / kCopyBlockSize) + 2;

    EXPECT_EQ(TransferResult::ReadFailed,
              CopyFromStorage(server.storage, "Sales.dat", local.file("Sales.dat").c_str(), nullptr));
    EXPECT_EQ("the old export", ReadBytes(local.file("Sales.dat")));
    EXPECT_EQ(std::vector<std::string>{"Sales.dat"}, FilesIn(local.path()));
}

// A folder below base whose path is exactly length characters long.
std::string FolderOfLength(const std::string& base, std::size_t length)
{
    // Nested folders are added, each at most 100 'd' characters, until the path is exactly
    // `length` long. For example, a 30-character base and length 250 give parts of 100, 100 and 17
    // (30+101+101+18). An existing base already long enough is returned unchanged. A folder that
    // cannot be created gives an empty string.
    std::string folder = base;
    while (folder.size() < length) {
        const std::size_t part = std::min<std::size_t>(length - folder.size() - 1, 100);
        folder += "\\" + std::string(part, 'd');
        if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return folder;
}

TEST_F(FileTransferTest, ExportReachesAFolderTooDeepForASystemTemporaryName)
{
    const std::string bytes = Pattern(kCopyBlockSize + 7);
    WriteBytes(StoragePath("Sales.kfw"), bytes);
    struct Case {
        std::size_t length; // of the destination path
        const char* name;
    };
    // GetTempFileName needs 14 characters after the folder; these leave 10, 9 and 1.
    for (const Case& c : {Case{259, "Sales.kfw"}, Case{258, "Sales.kfw"}, Case{259, "a"}}) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.length) + " characters");
        // The folder's length is the path length minus the backslash and the name. For example,
        // 259 - 1 - 9 = 249 for Sales.kfw.
        const std::string folder = FolderOfLength(local.path(), c.length - 1 - std::strlen(c.name));
        ASSERT_FALSE(folder.empty());
        const std::string destination = folder + "\\" + c.name;
        ASSERT_EQ(c.length, destination.size());
        // Each length is tried once as a lone export and once as a member of a list with its own
        // TemporaryFolders.
        for (const bool inList : {false, true}) {
            SCOPED_TRACE(inList ? "one of a list" : "alone");
            WriteBytes(destination, "the old export");
            TemporaryFolders temporaries;
            EXPECT_EQ(TransferResult::Copied,
                      CopyFromStorage(server.storage, "Sales.kfw", destination.c_str(), nullptr,
                                      inList ? &temporaries : nullptr));
            EXPECT_TRUE(Holds(destination, bytes));
            EXPECT_EQ(std::vector<std::string>{c.name}, EntriesIn(folder)) << "no temporary file stays";
        }
        ASSERT_TRUE(DeleteFileA(destination.c_str()));
    }
}

// A list of exports keeps its temporaries in a private folder of the destination's
// folder, which goes with the list; should it go before, the next file still arrives.
TEST_F(FileTransferTest, ExportsOfAListKeepTheirTemporariesInAFolderThatGoesWithTheList)
{
    const std::string bytes = Pattern(kLocalWriteSize + 9);
    for (const char* name : {"a.kfw", "b.kfw", "c.kfw"})
        WriteBytes(StoragePath(name), bytes);
    WriteBytes(local.file("b.kfw"), "the old export");
    {
        TemporaryFolders temporaries;
        std::vector<std::string> seenWhileRead;
        // The hook keeps the local folder's entries as seen at the latest read.
        server.storage.onRead = [&] { seenWhileRead = EntriesIn(local.path()); };
        EXPECT_EQ(TransferResult::Copied,
                  CopyFromStorage(server.storage, "a.kfw", local.file("a.kfw").c_str(), nullptr, &temporaries));
        server.storage.onRead = nullptr;
        // For returns the folder, with trailing backslash, in which the list keeps temporaries for
        // the given folder. Getting the folder itself back would mean no private folder was made.
        const std::string privateFolder = temporaries.For(local.path() + "\\");
        ASSERT_NE(local.path() + "\\", privateFolder) << "a private folder was made";
        EXPECT_EQ(DWORD{FILE_ATTRIBUTE_HIDDEN}, GetFileAttributesA(privateFolder.c_str()) & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(std::vector<std::string>{}, FilesIn(privateFolder)) << "the temporary was moved in";
        // While a.kfw was read its temporary lay in the private folder, not beside it.
        const std::string privateName = privateFolder.substr(local.path().size() + 1,
                                                             privateFolder.size() - local.path().size() - 2);
        // During a.kfw's reads the folder held only the old b.kfw and the private folder, with no
        // temporary beside them.
        EXPECT_EQ((std::vector<std::string>{"b.kfw", privateName}), seenWhileRead);

        EXPECT_EQ(TransferResult::Copied,
                  CopyFromStorage(server.storage, "b.kfw", local.file("b.kfw").c_str(), nullptr, &temporaries));
        // The private folder is removed by hand between two files of the list. The third export
        // must still arrive.
        ASSERT_TRUE(RemoveDirectoryA(privateFolder.c_str()));
        EXPECT_EQ(TransferResult::Copied,
                  CopyFromStorage(server.storage, "c.kfw", local.file("c.kfw").c_str(), nullptr, &temporaries));
    }
    for (const char* name : {"a.kfw", "b.kfw", "c.kfw"})
        EXPECT_TRUE(Holds(local.file(name), bytes)) << name;
    // After the list's TemporaryFolders is gone, only the three exported files remain, and no
    // private folder.
    EXPECT_EQ((std::vector<std::string>{"a.kfw", "b.kfw", "c.kfw"}), EntriesIn(local.path()));
}

// Two exports into one folder at once, as from two consoles: the second takes
// nothing from the first's private folder, neither its temporary in work nor the
// folder between two files.
TEST_F(FileTransferTest, APrivateFolderOfAnExportStillRunningStaysWhenAnotherExportStarts)
{
    // For takes the folder with a trailing backslash, and the comparison uses the same form.
    const std::string folder = local.path() + "\\";
    TemporaryFolders running;
    const std::string privateFolder = running.For(folder);
    ASSERT_NE(folder, privateFolder) << "a private folder was made";
    for (bool withTemporaryInWork : {true, false}) {
        SCOPED_TRACE(withTemporaryInWork ? "a temporary in work" : "between two files");
        std::optional<TemporaryFileFor> inWork;
        if (withTemporaryInWork) {
            // A temporary for a.kfw is opened inside the running export's private folder and kept
            // open while the second export starts and ends.
            inWork.emplace(local.file("a.kfw"), &running);
            ASSERT_TRUE(inWork->IsOpen());
        }
        const std::vector<std::string> before = EntriesIn(privateFolder);
        {
            // The second list makes a private folder of its own. Leaving this block removes its
            // folder, and the running export's folder and its entries must be untouched.
            TemporaryFolders next;
            const std::string own = next.For(folder);
            EXPECT_NE(privateFolder, own);
            EXPECT_NE(folder, own);
        }
        EXPECT_EQ(before, EntriesIn(privateFolder));
        EXPECT_TRUE(Exists(privateFolder));
    }
}

TEST_F(FileTransferTest, ExportLeavesAReadOnlyLocalFileAsItWas)
{
    WriteBytes(StoragePath("Sales.kfw"), Pattern(kCopyBlockSize + 7));
    const std::string destination = local.file("Sales.kfw");
    WriteBytes(destination, "kept by its owner");
    // The destination is made read-only before the export. Afterwards the attribute is cleared
    // again so the fixture can delete the file.
    ASSERT_TRUE(SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_EQ(TransferResult::ReplaceFailed,
              CopyFromStorage(server.storage, "Sales.kfw", destination.c_str(), nullptr));
    // The old file's bytes, its read-only attribute and the folder's single entry all stay as they
    // were.
    EXPECT_TRUE(Holds(destination, "kept by its owner"));
    EXPECT_EQ(DWORD{FILE_ATTRIBUTE_READONLY}, GetFileAttributesA(destination.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(std::vector<std::string>{"Sales.kfw"}, FilesIn(local.path()));
    SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A stored file that is there but cannot be written was not to be created: the
// report says it could not be replaced.
TEST_F(FileTransferTest, ImportOverAReadOnlyStoredFileSaysItCouldNotBeReplaced)
{
    WriteBytes(local.file("Sales.kfw"), "new settings");
    const std::string stored = StoragePath("Sales.kfw");
    WriteBytes(stored, "kept by its owner");
    ASSERT_TRUE(SetFileAttributesA(stored.c_str(), FILE_ATTRIBUTE_READONLY));

    const TransferResult result = CopyToStorage(server.storage, &server.abort, local.file("Sales.kfw").c_str(),
                                                "Sales.kfw", nullptr);
    // The attribute is cleared right after the call, before any check, so the file can be removed
    // at cleanup however the checks go.
    SetFileAttributesA(stored.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(TransferResult::ReplaceFailed, result);
    EXPECT_STREQ("the old file could not be replaced", TransferResultText(result));
    EXPECT_EQ("kept by its owner", ReadBytes(stored));
}

// A new file under a name longer than one file may be (which the storage takes up to
// 259 characters) is sent whole and then cannot be put in place: no old file was
// there, so the report speaks of none.
TEST_F(FileTransferTest, ANewFileThatCannotBePutInPlaceIsNotReportedAsAnOldOneKept)
{
    WriteBytes(local.file("Sales.kfw"), "new settings");
    // Each length is tried with the abort interface and without it. The name is length-4 'n's plus
    // ".kfw", so 256 gives 252 'n's.
    for (const std::size_t length : {256u, 259u})
        for (IFileWriteAbort* abort :
             {static_cast<IFileWriteAbort*>(&server.abort), static_cast<IFileWriteAbort*>(nullptr)}) {
            SCOPED_TRACE(std::to_string(length) + (abort ? ", abandoned writes" : ", staged"));
            const std::string name = std::string(length - 4, 'n') + ".kfw";
            const TransferResult result = CopyToStorage(server.storage, abort, local.file("Sales.kfw").c_str(),
                                                        name.c_str(), nullptr);
            EXPECT_EQ(TransferResult::DestinationFailed, result);
            EXPECT_STREQ("the destination could not be created", TransferResultText(result));
            // An empty storage folder means nothing partial or staged stayed behind.
            EXPECT_TRUE(EntriesIn(storage.path()).empty());
        }
}

TEST_F(FileTransferTest, AFileCopiedOntoItselfThroughTheStorageFolderIsKeptAndCounted)
{
    const std::string bytes = Pattern(kLocalWriteSize + 3);
    WriteBytes(StoragePath("Sales.kfw"), bytes);

    // Here the local path is the stored file itself. Both directions must keep its bytes and leave
    // one file.
    EXPECT_EQ(TransferResult::Copied,
              CopyFromStorage(server.storage, "Sales.kfw", StoragePath("Sales.kfw").c_str(), nullptr));
    EXPECT_TRUE(Holds(StoragePath("Sales.kfw"), bytes));
    EXPECT_EQ(TransferResult::Copied,
              CopyToStorage(server.storage, &server.abort, StoragePath("Sales.kfw").c_str(), "Sales.kfw", nullptr));
    EXPECT_TRUE(Holds(StoragePath("Sales.kfw"), bytes));
    EXPECT_EQ(std::vector<std::string>{"Sales.kfw"}, FilesIn(storage.path()));
}

HANDLE OpenFor(const std::string& path, DWORD access)
{
    // Opens an existing file and shares reading and writing, so other opens of the same file
    // during the test are not refused.
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(FileTransferTest, GatheredWritesGoOutWhenTheNextBlockHasNoRoomAndAtTheEnd)
{
    const std::string path = local.file("gathered.dat");
    WriteBytes(path, "");
    LocalFile file(OpenFor(path, GENERIC_WRITE));
    ASSERT_TRUE(file.IsOpen());
    const std::string bytes = Pattern(kLocalWriteSize + 10);
    // Blocks are gathered into a buffer of kLocalWriteSize bytes and written out in one call when
    // a block no longer fits, or on Flush.
    GatheredWrites writes(file.Get(), kLocalWriteSize);

    // The buffer is filled to exactly kLocalWriteSize in whole blocks, which assumes it is a
    // multiple of the block.
    for (DWORD at = 0; at < kLocalWriteSize; at += kCopyBlockSize) {
        BYTE* room = writes.Room(kCopyBlockSize);
        ASSERT_NE(nullptr, room);
        std::memcpy(room, bytes.data() + at, kCopyBlockSize);
        writes.Filled(kCopyBlockSize);
    }
    EXPECT_EQ(0u, SizeOf(path)) << "a full buffer waits for the next block";

    // Asking for room for one more block writes the full buffer first, so the file grows to
    // kLocalWriteSize.
    BYTE* room = writes.Room(kCopyBlockSize);
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(kLocalWriteSize, SizeOf(path));
    std::memcpy(room, bytes.data() + kLocalWriteSize, 10);
    writes.Filled(10);
    // Flush writes the 10 pending bytes. A second Flush with nothing pending still succeeds.
    EXPECT_TRUE(writes.Flush());
    EXPECT_TRUE(writes.Flush()) << "nothing left to write";
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(Holds(path, bytes));
}

TEST_F(FileTransferTest, GatheredWritesReportAFailedWriteAndRefuseBlocksLargerThanTheBuffer)
{
    const std::string path = local.file("read-only.dat");
    WriteBytes(path, "kept");
    // Opened for reading only: every write to it fails.
    LocalFile file(OpenFor(path, GENERIC_READ));
    ASSERT_TRUE(file.IsOpen());
    // A buffer of two blocks over a handle opened for reading only.
    GatheredWrites writes(file.Get(), 2 * kCopyBlockSize);

    // A request larger than the whole buffer is refused at once, with nothing written.
    EXPECT_EQ(nullptr, writes.Room(2 * kCopyBlockSize + 1));
    ASSERT_NE(nullptr, writes.Room(kCopyBlockSize));
    writes.Filled(kCopyBlockSize);
    ASSERT_NE(nullptr, writes.Room(kCopyBlockSize)) << "still room: nothing is written yet";
    // One block plus one byte are now held, so another block needs a write first. That write
    // fails, and Room returns nullptr.
    writes.Filled(1);
    EXPECT_EQ(nullptr, writes.Room(kCopyBlockSize)) << "the write that makes room fails";

    // After the failed write the buffer is empty, so room for a block is given again.
    ASSERT_NE(nullptr, writes.Room(kCopyBlockSize)) << "after a failed write the buffer starts empty";
    writes.Filled(5);
    // Flushing the 5 held bytes fails, and the file keeps its original content.
    EXPECT_FALSE(writes.Flush());
    EXPECT_EQ("kept", ReadBytes(path));
}

} // namespace
