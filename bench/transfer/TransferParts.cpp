// transfer_parts_bench [SMALL_FILES] [LARGE_MB]: where the time of an export goes.
// Times each piece the file copy is made of on its own, without the copy window:
// the stand-in storage's Open, Read and Close, the local WriteFile in 8 KB pieces and
// in the copy's blocks, the flush, the close and the replace of a temporary file, and
// the whole per-file copy (CopyFromStorage) beside a CopyFileA of the same file, for
// SMALL_FILES files of 1 KB (default 2,000) and one file of LARGE_MB megabytes
// (default 200); the import's pieces likewise, the storage's Close of a write (which
// flushes the file to the disk before it replaces the stored one) apart.
//
// Run it with scripts/run-bench.sh transfer_parts_bench 2000 200.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/Desktop.h"
#include "bench/support/Stopwatch.h"
#include "bench/transfer/BenchSetup.h"
#include "console/transfers/FileCopyDlg.h"
#include "console/transfers/FileTransfer.h"
#include "handles/WinHandles.h"

namespace {

void Row(const char* what, double seconds, std::size_t calls)
{
    std::printf("  %-44s %8.3f s  %9zu calls  %8.2f us/call\n", what, seconds, calls,
                calls ? seconds * 1e6 / static_cast<double>(calls) : 0.0);
}

HANDLE CreateNew(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes size bytes in pieces of the given size; the number of calls.
std::size_t WriteInPieces(HANDLE file, std::size_t size, DWORD piece)
{
    std::vector<char> data(piece, 'w');
    std::size_t calls = 0;
    while (size > 0) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, piece));
        DWORD written = 0;
        if (!WriteFile(file, data.data(), part, &written, nullptr) || written != part)
            break;
        size -= part;
        ++calls;
    }
    return calls;
}

// Reads a storage file to its end in the copy's blocks; the number of Read calls.
std::size_t ReadWhole(IFileStorage& storage, const std::string& name)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (FAILED(storage.Open(name.c_str(), GENERIC_READ, &handle)))
        return 0;
    std::vector<BYTE> block(kCopyBlockSize);
    std::size_t calls = 0;
    DWORD count = 0;
    do {
        ++calls;
        if (FAILED(storage.Read(handle, block.data(), kCopyBlockSize, &count)))
            break;
    } while (count > 0);
    storage.Close(handle);
    return calls;
}

void LargeFile(IFileStorage& storage, const vos_test::TempFolder& folder, const vos_test::TempFolder& local,
               std::size_t megabytes)
{
    const std::size_t size = megabytes << 20;
    const std::string name = "large.bin";
    if (!WriteFilled(folder.file(name), size, 'w'))
        return;
    std::printf("one file of %zu MB:\n", megabytes);
    const std::size_t blocks = (size + kCopyBlockSize - 1) / kCopyBlockSize;

    Stopwatch read;
    const std::size_t reads = ReadWhole(storage, name);
    Row("storage Open, Read a block to the end, Close", read.Seconds(), reads);

    {
        const handles::FileHandle in(
            CreateFileA(folder.file(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        std::vector<char> block(kCopyBlockSize);
        DWORD got = 0;
        std::size_t calls = 0;
        Stopwatch bare;
        while (ReadFile(in.get(), block.data(), kCopyBlockSize, &got, nullptr) && got > 0)
            ++calls;
        Row("bare ReadFile of a block, the same file", bare.Seconds(), calls);
    }

    for (const DWORD piece : {DWORD{8192}, kCopyBlockSize}) {
        const std::string path = local.file("pieces.tmp");
        const HANDLE out = CreateNew(path);
        Stopwatch write;
        const std::size_t calls = WriteInPieces(out, size, piece);
        Row(piece == kCopyBlockSize ? "WriteFile pieces of a block" : "WriteFile 8 KB pieces", write.Seconds(), calls);
        Stopwatch flush;
        FlushFileBuffers(out);
        Row("FlushFileBuffers after them", flush.Seconds(), 1);
        Stopwatch close;
        // Closed by hand: the close itself is what this row times.
        CloseHandle(out);
        Row("CloseHandle", close.Seconds(), 1);
        WriteFilled(local.file("old.bin"), 1024, 'w');
        Stopwatch move;
        MoveFileExA(path.c_str(), local.file("old.bin").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        Row("MoveFileExA over an old file", move.Seconds(), 1);
    }

    Stopwatch copy;
    const TransferResult result = CopyFromStorage(storage, name.c_str(), local.file("copy.bin").c_str(), nullptr);
    Row(result == TransferResult::Copied ? "CopyFromStorage (no pause)" : "CopyFromStorage FAILED", copy.Seconds(),
        blocks);

    Stopwatch plain;
    CopyFileA(folder.file(name).c_str(), local.file("plain.bin").c_str(), FALSE);
    Row("CopyFileA", plain.Seconds(), 1);

    // And back into the storage, as an import.
    {
        HANDLE handle = INVALID_HANDLE_VALUE;
        storage.Open("written.bin", GENERIC_WRITE, &handle);
        std::vector<BYTE> block(kCopyBlockSize, 'w');
        Stopwatch write;
        for (std::size_t i = 0; i < blocks; ++i)
            storage.Write(handle, block.data(), kCopyBlockSize);
        Row("storage Write of a block", write.Seconds(), blocks);
        Stopwatch close;
        storage.Close(handle);
        Row("storage Close of the write", close.Seconds(), 1);
    }
    Stopwatch in;
    const TransferResult back = CopyToStorage(storage, nullptr, local.file("copy.bin").c_str(), "back.bin", nullptr);
    Row(back == TransferResult::Copied ? "CopyToStorage (no pause)" : "CopyToStorage FAILED", in.Seconds(), blocks);
    Stopwatch plainIn;
    CopyFileA(local.file("copy.bin").c_str(), folder.file("plainback.bin").c_str(), FALSE);
    Row("CopyFileA", plainIn.Seconds(), 1);
}

void SmallFiles(IFileObjects& files, IFileStorage& storage, const vos_test::TempFolder& folder,
                const vos_test::TempFolder& local, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("Group" + std::to_string(i) + ".kfw");
        WriteFilled(folder.file(names.back()), 1024, 'w');
    }
    const std::size_t n = names.size();
    std::printf("%d files of 1 KB:\n", count);

    Stopwatch take;
    for (std::size_t i = 0; i < n; ++i) {
        IFileStorage* again = nullptr;
        files.GetFileStorage(&again);
    }
    Row("GetFileStorage", take.Seconds(), n);

    std::vector<HANDLE> handles(n, INVALID_HANDLE_VALUE);
    Stopwatch open;
    for (std::size_t i = 0; i < n; ++i)
        storage.Open(names[i].c_str(), GENERIC_READ, &handles[i]);
    Row("storage Open for reading", open.Seconds(), n);
    std::vector<BYTE> block(kCopyBlockSize);
    Stopwatch read;
    for (HANDLE handle : handles) {
        DWORD got = 0;
        storage.Read(handle, block.data(), kCopyBlockSize, &got);
        storage.Read(handle, block.data(), kCopyBlockSize, &got);
    }
    Row("storage Read (a block and the end)", read.Seconds(), 2 * n);
    Stopwatch close;
    for (HANDLE handle : handles)
        storage.Close(handle);
    Row("storage Close", close.Seconds(), n);

    std::vector<std::string> temporaries(n);
    Stopwatch name;
    for (std::size_t i = 0; i < n; ++i) {
        char path[MAX_PATH] = {};
        GetTempFileNameA((local.path() + "\\").c_str(), "vos", 0, path);
        temporaries[i] = path;
    }
    Row("GetTempFileNameA beside the destination", name.Seconds(), n);
    std::vector<HANDLE> locals(n, INVALID_HANDLE_VALUE);
    Stopwatch reopen;
    for (std::size_t i = 0; i < n; ++i)
        locals[i] = CreateFileA(temporaries[i].c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    Row("CreateFileA of the temporary (truncate)", reopen.Seconds(), n);
    Stopwatch write;
    for (HANDLE handle : locals) {
        DWORD written = 0;
        WriteFile(handle, block.data(), 1024, &written, nullptr);
    }
    Row("WriteFile 1 KB", write.Seconds(), n);
    Stopwatch flush;
    for (HANDLE handle : locals)
        FlushFileBuffers(handle);
    Row("FlushFileBuffers", flush.Seconds(), n);
    Stopwatch closeLocal;
    // Closed by hand: the closes themselves are what this row times.
    for (HANDLE handle : locals)
        CloseHandle(handle);
    Row("CloseHandle", closeLocal.Seconds(), n);
    Stopwatch move;
    for (std::size_t i = 0; i < n; ++i)
        MoveFileExA(temporaries[i].c_str(), local.file(names[i]).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    Row("MoveFileExA to a new name", move.Seconds(), n);
    Stopwatch replace;
    for (std::size_t i = 0; i < n; ++i)
        CopyFileA(local.file(names[i]).c_str(), local.file(names[i] + ".old").c_str(), FALSE);
    Row("(setting up: CopyFileA to a new name)", replace.Seconds(), n);

    Stopwatch copy;
    std::size_t copied = 0;
    for (const std::string& each : names)
        copied += CopyFromStorage(storage, each.c_str(), local.file(each + ".old").c_str(), nullptr) ==
            TransferResult::Copied;
    Row(copied == n ? "CopyFromStorage over old files" : "CopyFromStorage FAILED", copy.Seconds(), n);
    Stopwatch plain;
    for (const std::string& each : names)
        CopyFileA(folder.file(each).c_str(), local.file(each + ".old").c_str(), FALSE);
    Row("CopyFileA over old files", plain.Seconds(), n);
}

// What the copy window does per file besides copying: the label, the progress step
// and the messages let through. A copy without a file-objects server opens nothing.
void WindowPerFile(int count)
{
    HWND owner = MakeBenchOwner();
    std::vector<FileCopyPair> pairs;
    for (int i = 0; i < count; ++i)
        pairs.push_back(CopyPair("Group" + std::to_string(i) + ".kfw", "C:\\nowhere\\Group.kfw"));
    const TimedRun empty = RunTimed(nullptr, false, {}, owner);
    const TimedRun full = RunTimed(nullptr, false, pairs, owner);
    std::printf("the copy window:\n");
    Row("making and showing it", empty.opening, 1);
    Row("closing it", empty.closing, 1);
    Row("its work per file, without copying", full.copy - empty.copy, pairs.size());
    DestroyWindow(owner);
}

} // namespace

int main(int argc, char** argv)
{
    PrintDesktop();
    const auto [smallFiles, largeMb] = SizesFrom(argc, argv);
    const handles::ComApartment apartment;
    if (!StartTransferBench(apartment))
        return 1;
    vos_test::TempFolder folder("parts-storage");
    vos_test::TempFolder local("parts-local");
    IFileObjects* files = BindFolderStorage(folder.path());
    IFileStorage* storage = nullptr;
    if (!files || FAILED(files->GetFileStorage(&storage)) || !storage) {
        std::fprintf(stderr, "the storage is not available\n");
        return 1;
    }
    WindowPerFile(smallFiles);
    SmallFiles(*files, *storage, folder, local, smallFiles);
    LargeFile(*storage, folder, local, largeMb);
    files->Release();
    return 0;
}
