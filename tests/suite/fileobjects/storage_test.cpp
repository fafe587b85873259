// IFileStorage of a folder location: names stay inside the folder, writes replace
// the old file only when closed, reads fill the count asked for.
#include "tests/suite/fileobjects/FileObjectsFixture.h"

#include "handles/WinHandles.h"
#include "handles/ComPtr.h"
#include "outside/IFileWriteAbort.h"
#include "outside/StorageFile.h"

#include <cstring>
#include <vector>

namespace {

// Tests an IFileStorage bound to a temporary folder by driving Open, Read, Write, Close, Delete
// and GetFileSize with names that must be refused, names that must be served, links that point out
// of the folder and writes that are failed, abandoned or left open. SetUp binds the fixture's
// folder and keeps its storage in storage_, which the helpers WriteFile, ReadFile and
// FolderEntries then use. Results are checked both through the storage and directly on disk, so a
// test sees whether the old file stands and whether a temporary file was left beside it. Link
// tests build their links with Wine's Unix tools when those exist, otherwise with
// CreateSymbolicLinkA.
class StorageTest : public FileObjectsTest {
protected:
    void SetUp() override
    {
        FileObjectsTest::SetUp();
        // The folder must be bound before Storage() is asked for the storage; the ASSERT ends the
        // test at once if none came back.
        BindToFolder();
        storage_ = Storage();
        ASSERT_NE(nullptr, storage_);
    }

    // Close is called even when Write failed, so no handle is left open. A write error is returned
    // in preference to Close's result; otherwise Close's result counts, because the new content
    // only replaces the old file at Close.
    HRESULT WriteFile(const char* name, const std::string& text)
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        HRESULT hr = storage_->Open(name, GENERIC_WRITE, &handle);
        if (FAILED(hr))
            return hr;
        hr = storage_->Write(handle, text.data(), static_cast<DWORD>(text.size()));
        const HRESULT closed = storage_->Close(handle);
        return FAILED(hr) ? hr : closed;
    }

    // Returns "<no open>" when Open fails, so a refused open can't be mistaken for an empty file.
    std::string ReadFile(const char* name)
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        if (FAILED(storage_->Open(name, GENERIC_READ, &handle)))
            return "<no open>";
        std::string text;
        // A 7-byte buffer forces many Read calls per file, so the loop exercises reads that stop
        // partway through the content.
        char buffer[7];
        DWORD count = 0;
        // Stops on the first failed Read or on a zero count, which marks the end of the file.
        while (SUCCEEDED(storage_->Read(handle, buffer, sizeof buffer, &count)) && count)
            text.append(buffer, count);
        storage_->Close(handle);
        return text;
    }

    // Lists the top level of the folder only, leaving out "." and "..". A subdirectory shows as
    // one entry, and an empty list comes back when FindFirstFileA fails.
    std::vector<std::string> FolderEntries()
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        const handles::FindHandle find(FindFirstFileA((folder_->path() + "\\*").c_str(), &data));
        if (!find)
            return names;
        do {
            const std::string name = data.cFileName;
            if (name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(find.get(), &data));
        return names;
    }

    // Set in SetUp and never owned here; it is only valid while the fixture's server_ lives.
    IFileStorage* storage_ = nullptr;
};

// Names that would reach outside the storage folder, or a device.
const char* const kRefusedNames[] = {
    "",
    "..",
    "..\\outside.txt",
    "../outside.txt",
    "sub\\..\\..\\outside.txt",
    ".\\a.txt",
    "C:\\Windows\\win.ini",
    "C:outside.txt",
    "Z:/tmp/outside.txt",
    "\\\\server\\share\\a.txt",
    "//server/share/a.txt",
    "\\\\?\\C:\\a.txt",
    "a.txt:stream",
    "CON",
    "nul",
    "NUL.txt",
    "com1",
    "LPT9.dat",
    "COM\xB9",
    "com\xB2.txt",
    "LPT\xB3",
    "sub\\lpt\xB9.log",
    "conin$",
    "sub\\aux",
    "a\\\\b.txt",
    "trailing.",
    "trailing ",
    "ends\\",
    "wild*.txt",
    "what?.txt",
    "pipe|.txt",
    "quote\".txt",
    "less<.txt",
    "tab\tname.txt",
};

// Every refused name must fail all four calls and leave their out-parameters unused, except that
// Open must report INVALID_HANDLE_VALUE.
TEST_F(StorageTest, NamesThatLeaveTheFolderAreRefused)
{
    // A file beside the storage folder that a successful escape would reach.
    const std::string outside = folder_->path() + "\\..\\outside.txt";
    // Gives an escaping name something real to read, overwrite or delete, so a leak would change
    // this file.
    WriteWholeFile(outside, "outside");
    for (const char* name : kRefusedNames) {
        SCOPED_TRACE(std::string("name: \"") + name + "\"");
        // The handle is preset to a dummy value so the test can see that a failed Open writes
        // INVALID_HANDLE_VALUE and doesn't leave the value unchanged.
        HANDLE handle = reinterpret_cast<HANDLE>(1234);
        EXPECT_TRUE(FAILED(storage_->Open(name, GENERIC_READ, &handle)));
        EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
        handle = reinterpret_cast<HANDLE>(1234);
        EXPECT_TRUE(FAILED(storage_->Open(name, GENERIC_WRITE, &handle)));
        EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
        EXPECT_TRUE(FAILED(storage_->Delete(name)));
        // 77 is only a marker: a refused GetFileSize must not touch the size.
        DWORD size = 77;
        EXPECT_TRUE(FAILED(storage_->GetFileSize(name, &size)));
        EXPECT_EQ(77u, size);
    }
    // The outside file is checked and then removed, so the emptiness check below covers only what
    // the storage might have created.
    EXPECT_EQ("outside", ReadWholeFile(outside));
    DeleteFileA(outside.c_str());
    EXPECT_TRUE(FolderEntries().empty());
}

// Links as they exist on this machine: Wine keeps symbolic links as links of the
// Unix file system, made and removed by its own tools.
std::string UnixPath(const std::string& path)
{
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    // wine_get_unix_file_name is looked up at run time. Its absence means the test is not under
    // Wine, and an empty string is returned.
    const auto unixName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return {};
    // Each char is widened as is, so only single-byte ASCII paths convert faithfully.
    std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    std::string result = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Starts the tool and returns true once it is running. The handles are closed at once without
// waiting, so callers watch the folder for the tool's effect instead.
bool RunUnixTool(const char* tool, std::string commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(tool, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const handles::KernelHandle thread(process.hThread);
    const handles::KernelHandle child(process.hProcess);
    return true;
}

// At most 30 seconds for a started tool's work to show in the folder.
constexpr DWORD kToolWaitMs = 30000;

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits, at most timeoutMs, until path is there (or gone): the end of a Unix tool
// that Wine starts does not show on its process handle, its work does in the folder.
bool WaitForPath(const std::string& path, bool present, DWORD timeoutMs)
{
    // The parent is everything before the last backslash; the notification watches it for files
    // and directories being added or removed.
    const std::string parent = path.substr(0, path.find_last_of('\\'));
    const handles::ChangeNotification change(FindFirstChangeNotificationA(
        parent.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME));
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // A path already in the wanted state returns true without waiting. If no notification could be
    // set up, the loop is skipped and this first check is the result.
    bool reached = Exists(path) == present;
    while (!reached && change) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            break;
        // Waits only for the time left before the deadline, then re-arms the notification with
        // FindNextChangeNotification before checking again.
        WaitForSingleObject(change.get(), static_cast<DWORD>(deadline - now));
        FindNextChangeNotification(change.get());
        reached = Exists(path) == present;
    }
    return reached;
}

// A symbolic link at link to target, removed again when it goes.
class SymbolicLink {
public:
    // Under Wine the link is made with ln -s between the Unix names and then awaited. Elsewhere
    // CreateSymbolicLinkA is used with the directory flag, even for a file target.
    SymbolicLink(std::string link, const std::string& target) : link_(std::move(link))
    {
        const std::string unixLink = UnixPath(link_);
        if (!unixLink.empty()) {
            RunUnixTool("Z:\\bin\\ln", "ln -s \"" + UnixPath(target) + "\" \"" + unixLink + "\"");
            WaitForPath(link_, true, kToolWaitMs);
        } else {
            CreateSymbolicLinkA(link_.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
        }
    }
    // RemoveDirectoryA is tried first because a link made with the directory flag is removed that
    // way; DeleteFileA is the fallback.
    ~SymbolicLink()
    {
        const std::string unixLink = UnixPath(link_);
        if (!unixLink.empty()) {
            RunUnixTool("Z:\\bin\\rm", "rm -f \"" + unixLink + "\"");
            WaitForPath(link_, false, kToolWaitMs);
        } else if (!RemoveDirectoryA(link_.c_str())) {
            DeleteFileA(link_.c_str());
        }
    }
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;
    bool exists() const { return Exists(link_); }

private:
    std::string link_;
};

// Each name passes through a link to a location outside the folder: a directory link, a file link
// and a directory link one level down. Every call must answer E_ACCESSDENIED exactly, not merely
// fail.
TEST_F(StorageTest, LinksInsideTheFolderLeadNowhere)
{
    vos_test::TempFolder outside{"storage-outside"};
    WriteWholeFile(outside.file("secret.txt"), "outside");
    ASSERT_TRUE(CreateDirectoryA(folder_->file("sub").c_str(), nullptr));
    const SymbolicLink out(folder_->file("out"), outside.path());
    const SymbolicLink secret(folder_->file("secret.lnk"), outside.file("secret.txt"));
    const SymbolicLink deeper(folder_->file("sub\\deeper"), outside.path());
    // Without the links in place the test would prove nothing, so it stops here if any is missing.
    ASSERT_TRUE(out.exists());
    ASSERT_TRUE(secret.exists());
    ASSERT_TRUE(deeper.exists());

    for (const char* name : {"out\\secret.txt", "out\\new.txt", "secret.lnk", "sub\\deeper\\secret.txt"}) {
        SCOPED_TRACE(name);
        HANDLE handle = reinterpret_cast<HANDLE>(1234);
        EXPECT_EQ(E_ACCESSDENIED, storage_->Open(name, GENERIC_READ, &handle));
        EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
        // The handle is not preset again; the E_ACCESSDENIED result is what is checked for the
        // write open.
        EXPECT_EQ(E_ACCESSDENIED, storage_->Open(name, GENERIC_WRITE, &handle));
        EXPECT_EQ(E_ACCESSDENIED, storage_->Delete(name));
        DWORD size = 77;
        EXPECT_EQ(E_ACCESSDENIED, storage_->GetFileSize(name, &size));
        EXPECT_EQ(77u, size);
    }
    EXPECT_EQ("outside", ReadWholeFile(outside.file("secret.txt")));
    // Writing through "out\\new.txt" must not have created the file in the outside folder.
    EXPECT_EQ("<missing>", ReadWholeFile(outside.file("new.txt")));
    // Names beside the links are served as ever.
    EXPECT_EQ(S_OK, WriteFile("sub\\inside.txt", "inside"));
    EXPECT_EQ("inside", ReadFile("sub\\inside.txt"));
}

// A name whose full path just fits is written: the temporary file of the write
// must not be what pushes it over the limit.
TEST_F(StorageTest, NameWhosePathJustFitsIsWritten)
{
    // With MAX_PATH of 260 and a folder string of, say, 40 characters, the name gets 219
    // characters and the full path 259. The 200 bound keeps the name at least 60 characters long.
    const std::string folder = folder_->path() + "\\";
    ASSERT_LT(folder.size(), 200u);
    const std::string name(MAX_PATH - 1 - folder.size(), 'n');
    ASSERT_EQ(MAX_PATH - 1, (folder + name).size());
    EXPECT_EQ(S_OK, WriteFile(name.c_str(), "long"));
    EXPECT_EQ("long", ReadFile(name.c_str()));
    // Only the name is listed, so the temporary file used during the write has been renamed away
    // or removed.
    EXPECT_EQ(std::vector<std::string>{name}, FolderEntries());
}

TEST_F(StorageTest, NullNameIsRefused)
{
    // The handle starts as nullptr so the test can see that Open sets INVALID_HANDLE_VALUE even
    // for a null name.
    HANDLE handle = nullptr;
    EXPECT_TRUE(FAILED(storage_->Open(nullptr, GENERIC_READ, &handle)));
    EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
    EXPECT_TRUE(FAILED(storage_->Delete(nullptr)));
}

TEST_F(StorageTest, NamesInsideTheFolderAreServed)
{
    ASSERT_TRUE(CreateDirectoryA(folder_->file("sub").c_str(), nullptr));
    // A leading backslash or slash is expected to land the file at the folder's root, and a
    // forward slash is expected to work as a separator.
    struct Case {
        const char* name;
        const char* file; // where it lands, relative to the folder
    } cases[] = {
        {"plain.txt", "plain.txt"},           {"\\setup.exe", "setup.exe"},        {"/slash.dat", "slash.dat"},
        {"sub\\inner.txt", "sub\\inner.txt"}, {"sub/other.txt", "sub\\other.txt"}, {"Group A.ext", "Group A.ext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, WriteFile(c.name, std::string("data of ") + c.name));
        EXPECT_EQ(std::string("data of ") + c.name, ReadWholeFile(folder_->file(c.file)));
        EXPECT_EQ(std::string("data of ") + c.name, ReadFile(c.name));
        DWORD size = 0;
        EXPECT_EQ(S_OK, storage_->GetFileSize(c.name, &size));
        // The size is the 8 characters of "data of " plus the name: 17 for "plain.txt".
        EXPECT_EQ(std::string("data of ").size() + std::strlen(c.name), size);
        EXPECT_EQ(S_OK, storage_->Delete(c.name));
        EXPECT_EQ("<missing>", ReadWholeFile(folder_->file(c.file)));
    }
}

// 100000 bytes read with a 70000-byte request: the first Read must return all 70000 rather than a
// short count, the second the remaining 30000, and the third 0 at the end.
TEST_F(StorageTest, ReadFillsTheWholeCountUntilTheEnd)
{
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content.push_back(static_cast<char>('a' + i % 26));
    ASSERT_EQ(S_OK, WriteFile("big.bin", content));
    HANDLE handle = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, storage_->Open("big.bin", GENERIC_READ, &handle));
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    ASSERT_NE(nullptr, handle);
    std::vector<char> buffer(70000);
    DWORD count = 0;
    ASSERT_EQ(S_OK, storage_->Read(handle, buffer.data(), 70000, &count));
    EXPECT_EQ(70000u, count);
    EXPECT_EQ(content.substr(0, 70000), std::string(buffer.data(), count));
    ASSERT_EQ(S_OK, storage_->Read(handle, buffer.data(), 70000, &count));
    EXPECT_EQ(30000u, count);
    EXPECT_EQ(content.substr(70000), std::string(buffer.data(), count));
    ASSERT_EQ(S_OK, storage_->Read(handle, buffer.data(), 70000, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(S_OK, storage_->Close(handle));
    // A handle that is already closed is no longer known, so a second Close answers E_HANDLE.
    EXPECT_EQ(E_HANDLE, storage_->Close(handle));
}

TEST_F(StorageTest, WriteOpenTruncatesAndReplacesAtClose)
{
    ASSERT_EQ(S_OK, WriteFile("file.txt", "the old and longer content"));
    HANDLE handle = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, storage_->Open("file.txt", GENERIC_WRITE, &handle));
    ASSERT_EQ(S_OK, storage_->Write(handle, "new", 3));
    // Until Close the old file stands.
    EXPECT_EQ("the old and longer content", ReadWholeFile(folder_->file("file.txt")));
    ASSERT_EQ(S_OK, storage_->Close(handle));
    EXPECT_EQ("new", ReadWholeFile(folder_->file("file.txt")));
    EXPECT_EQ(std::vector<std::string>{"file.txt"}, FolderEntries());
}

TEST_F(StorageTest, FailedWriteLeavesTheOldFileWhole)
{
    ASSERT_EQ(S_OK, WriteFile("keep.txt", "old content"));
    HANDLE handle = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, storage_->Open("keep.txt", GENERIC_WRITE, &handle));
    ASSERT_EQ(S_OK, storage_->Write(handle, "partial", 7));
    // A null buffer with a nonzero count fails the write. After that, further writes and the Close
    // fail too, and the old file and the folder are left as they were.
    EXPECT_TRUE(FAILED(storage_->Write(handle, nullptr, 5)));
    EXPECT_TRUE(FAILED(storage_->Write(handle, "more", 4)));
    EXPECT_TRUE(FAILED(storage_->Close(handle)));
    EXPECT_EQ("old content", ReadWholeFile(folder_->file("keep.txt")));
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, FolderEntries());
}

TEST_F(StorageTest, ReadOnlyFileIsNotOpenedForWriting)
{
    ASSERT_EQ(S_OK, WriteFile("keep.txt", "protected"));
    ASSERT_TRUE(SetFileAttributesA(folder_->file("keep.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    // Preset to nullptr so the test can see that a refused Open reports INVALID_HANDLE_VALUE.
    HANDLE handle = nullptr;
    EXPECT_EQ(E_ACCESSDENIED, storage_->Open("keep.txt", GENERIC_WRITE, &handle));
    EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
    // Cleans up only if Open wrongly succeeded, so the checks below still look at the original
    // file.
    if (handle != INVALID_HANDLE_VALUE) {
        storage_->Write(handle, "new", 3);
        storage_->Close(handle);
    }
    EXPECT_EQ("protected", ReadWholeFile(folder_->file("keep.txt")));
    EXPECT_NE(0u, GetFileAttributesA(folder_->file("keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, FolderEntries());
    // Clears the read-only attribute so the folder can be removed afterwards.
    SetFileAttributesA(folder_->file("keep.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(StorageTest, AbandonedWriteLeavesTheOldFileWhole)
{
    ASSERT_EQ(S_OK, WriteFile("keep.txt", "old content"));
    HANDLE handle = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, storage_->Open("keep.txt", GENERIC_WRITE, &handle));
    ASSERT_EQ(S_OK, storage_->Write(handle, "partial", 7));
    // storage_ is not used after this point; the server going away must drop the write without
    // replacing the old file.
    server_.reset(); // the server goes without Close
    EXPECT_EQ("old content", ReadWholeFile(folder_->file("keep.txt")));
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, FolderEntries());
}

// The console's owner of a storage file over this storage: only a commit makes a
// write the stored file. An owner that goes before it leaves the old file whole,
// whether the server abandons the write, the owner closes it after a failed write,
// or it is forsaken until the server goes.
TEST_F(StorageTest, AnOwnerThatGoesMidWriteLeavesTheOldFileWhole)
{
    handles::ComPtr<IFileWriteAbort> abort;
    // The abort interface is taken from the server and held across all cases. It is released
    // before the server goes at the end.
    ASSERT_EQ(S_OK, server_->QueryInterface(IID_IFileWriteAbort, abort.receiveVoid()));
    struct Case {
        const char* what;
        IFileWriteAbort* abort;
        bool writeFails;
        // Only the last case leaves its write open, so it alone expects a second folder entry, the
        // write's temporary file. If it came earlier, its leftover would raise the count for the
        // cases after it.
        bool leftOpen; // the write is held by the server until it goes
    };
    const Case cases[] = {
        {"abandoned", abort.get(), false, false},
        {"abandoned after a failed write", abort.get(), true, false},
        {"closed after a failed write", nullptr, true, false},
        {"forsaken", nullptr, false, true},
    };
    ASSERT_EQ(S_OK, WriteFile("keep.txt", "old content"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Passing an abort pointer makes the StorageFile abandon the write when it goes; with
            // nullptr it closes instead, or, in the forsaken case, the write stays held.
            StorageFile file(*storage_, "keep.txt", GENERIC_WRITE, c.abort);
            ASSERT_TRUE(file.IsOpen());
            ASSERT_EQ(S_OK, file.Write("partial", 7));
            if (c.writeFails) {
                EXPECT_TRUE(FAILED(file.Write(nullptr, 5)));
            }
        }
        EXPECT_EQ("old content", ReadWholeFile(folder_->file("keep.txt")));
        EXPECT_EQ(c.leftOpen ? 2u : 1u, FolderEntries().size());
    }
    {
        StorageFile file(*storage_, "keep.txt", GENERIC_WRITE, abort.get());
        ASSERT_EQ(S_OK, file.Write("new", 3));
        // Only this commit replaces the stored file, after the forsaken write of the last case is
        // still open.
        EXPECT_EQ(S_OK, file.Commit());
    }
    EXPECT_EQ("new", ReadWholeFile(folder_->file("keep.txt")));
    // Dropping the abort interface and then the server must remove the forsaken write's temporary
    // file, leaving only keep.txt.
    abort.reset();
    server_.reset();
    EXPECT_EQ(std::vector<std::string>{"keep.txt"}, FolderEntries());
}

// A write of many megabytes goes to the disk while it goes on: what is stored is every
// block in its place, and a write dropped meanwhile (abandoned, or left when the
// server goes) leaves the old file and no temporary file, whatever flush was under way.
TEST_F(StorageTest, LargeWriteFlushedAsItGoesEndsWholeOrNotAtAll)
{
    constexpr DWORD kBlock = 1 << 20;
    // 40 blocks of 1 MiB each, 40 MiB in total.
    constexpr int kBlocks = 40; // more than two of the storage's flush steps
    // Each block its own bytes, so a block lost, doubled or moved shows.
    std::string expected;
    for (int i = 0; i < kBlocks; ++i)
        for (DWORD at = 0; at < kBlock; ++at)
            expected.push_back(static_cast<char>('a' + (i + at / 4096) % 26));
    const auto writeBlocks = [&](HANDLE handle) {
        // Stops at the first failed Write and reports false.
        for (DWORD at = 0; at < expected.size(); at += kBlock)
            if (FAILED(storage_->Write(handle, expected.data() + at, kBlock)))
                return false;
        return true;
    };

    handles::ComPtr<IFileWriteAbort> abort;
    ASSERT_EQ(S_OK, server_->QueryInterface(IID_IFileWriteAbort, abort.receiveVoid()));
    ASSERT_EQ(S_OK, WriteFile("large.dat", "old content"));
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        ASSERT_EQ(S_OK, storage_->Open("large.dat", GENERIC_WRITE, &handle));
        ASSERT_TRUE(writeBlocks(handle));
        // Abandoning after all 40 MiB went through must still leave the old file and no temporary
        // file.
        EXPECT_EQ(S_OK, abort->AbortWrite(storage_, handle));
        EXPECT_EQ("old content", ReadWholeFile(folder_->file("large.dat")));
        EXPECT_EQ(std::vector<std::string>{"large.dat"}, FolderEntries());
    }
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        ASSERT_EQ(S_OK, storage_->Open("large.dat", GENERIC_WRITE, &handle));
        ASSERT_TRUE(writeBlocks(handle));
        ASSERT_EQ(S_OK, storage_->Close(handle));
        // The comparison is wrapped in EXPECT_TRUE so a mismatch doesn't print 40 MB of content.
        EXPECT_TRUE(ReadWholeFile(folder_->file("large.dat")) == expected); // not printed: 40 MB
        EXPECT_EQ(std::vector<std::string>{"large.dat"}, FolderEntries());
    }
    {
        ASSERT_EQ(S_OK, WriteFile("large.dat", "old content"));
        HANDLE handle = INVALID_HANDLE_VALUE;
        ASSERT_EQ(S_OK, storage_->Open("large.dat", GENERIC_WRITE, &handle));
        ASSERT_TRUE(writeBlocks(handle));
        abort.reset();
        // Cleared with the abort interface so neither points into the server once it is reset.
        storage_ = nullptr;
        server_.reset(); // the server goes without Close
        EXPECT_EQ("old content", ReadWholeFile(folder_->file("large.dat")));
        EXPECT_EQ(std::vector<std::string>{"large.dat"}, FolderEntries());
    }
}

TEST_F(StorageTest, HandlesAreCheckedAndKeptApart)
{
    ASSERT_EQ(S_OK, WriteFile("r.txt", "read me"));
    HANDLE reader = INVALID_HANDLE_VALUE, writer = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, storage_->Open("r.txt", GENERIC_READ, &reader));
    ASSERT_EQ(S_OK, storage_->Open("w.txt", GENERIC_WRITE, &writer));
    // The storage must hand out distinct handles for the reader and the writer.
    EXPECT_NE(reader, writer);
    // A read handle refuses Write and a write handle refuses Read, both with E_ACCESSDENIED; a
    // handle the storage never issued gets E_HANDLE.
    EXPECT_EQ(E_ACCESSDENIED, storage_->Write(reader, "x", 1));
    DWORD count = 5;
    char c;
    EXPECT_EQ(E_ACCESSDENIED, storage_->Read(writer, &c, 1, &count));
    EXPECT_EQ(E_HANDLE, storage_->Read(reinterpret_cast<HANDLE>(0x12345), &c, 1, &count));
    EXPECT_EQ(E_HANDLE, storage_->Close(INVALID_HANDLE_VALUE));
    HANDLE both = nullptr;
    // Asking for read and write together is refused with E_INVALIDARG, and the handle is still set
    // to INVALID_HANDLE_VALUE.
    EXPECT_EQ(E_INVALIDARG, storage_->Open("x.txt", GENERIC_READ | GENERIC_WRITE, &both));
    EXPECT_EQ(INVALID_HANDLE_VALUE, both);
    EXPECT_EQ(S_OK, storage_->Close(writer));
    // Closing a write handle that was never written to stores an empty file.
    EXPECT_EQ("", ReadWholeFile(folder_->file("w.txt")));
}

TEST_F(StorageTest, MissingFileFailsToOpenForReading)
{
    HANDLE handle = nullptr;
    // A missing file is reported as the Win32 file-not-found error wrapped in an HRESULT, not as a
    // generic failure.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), storage_->Open("none.txt", GENERIC_READ, &handle));
    EXPECT_EQ(INVALID_HANDLE_VALUE, handle);
    DWORD size = 0;
    EXPECT_TRUE(FAILED(storage_->GetFileSize("none.txt", &size)));
}

TEST_F(StorageTest, OpenFileMayBeDeleted)
{
    ASSERT_EQ(S_OK, WriteFile("move.txt", "moving"));
    HANDLE handle = INVALID_HANDLE_VALUE;
    ASSERT_EQ(S_OK, storage_->Open("move.txt", GENERIC_READ, &handle));
    // Delete must succeed while a read handle is open, and that handle must still close with S_OK.
    EXPECT_EQ(S_OK, storage_->Delete("move.txt"));
    EXPECT_EQ(S_OK, storage_->Close(handle));
    EXPECT_EQ("<missing>", ReadWholeFile(folder_->file("move.txt")));
}

} // namespace
