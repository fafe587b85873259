// import_staging_bench [LARGE_MB] [ROUNDS]: what taking an imported file whole into a
// private temporary file first costs. Imports one local file of LARGE_MB megabytes
// (default 200) into a FOLDER: storage of the stand-in file-objects server with
// CopyToStorage, once with the server's abort interface (sent straight from the
// user's file) and once without it (taken whole first), beside a CopyFileA of the
// same file, and beside the same CopyFileA followed by a flush of the copy to the
// disk (the stand-in storage flushes a written file before it replaces the stored
// one, so that a power cut never leaves half a file: that flush is the disk's time,
// not the copy's); prints the medians of ROUNDS rounds (default 5) of the four in
// turn, the order turned every round, and their ratios.
//
// Run it with scripts/run-bench.sh import_staging_bench 200 5.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/Desktop.h"
#include "bench/support/Median.h"
#include "bench/support/Stopwatch.h"
#include "bench/transfer/BenchSetup.h"
#include "console/transfers/FileTransfer.h"
#include "handles/WinHandles.h"
#include "outside/IFileStorage.h"
#include "outside/IFileWriteAbort.h"

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    PrintDesktop();
    const handles::ComApartment apartment;
    if (!StartTransferBench(apartment))
        return 1;
    vos_test::TempFolder storageFolder("import-bench-storage");
    vos_test::TempFolder localFolder("import-bench-local");
    IFileObjects* files = BindFolderStorage(storageFolder.path());
    if (!files)
        return 1;
    IFileStorage* storage = nullptr;
    IFileWriteAbort* abort = nullptr;
    if (FAILED(files->GetFileStorage(&storage)) ||
        FAILED(files->QueryInterface(IID_IFileWriteAbort, reinterpret_cast<void**>(&abort)))) {
        std::fprintf(stderr, "the stand-in's storage or abort interface is not available\n");
        files->Release();
        return 1;
    }
    const std::string source = localFolder.file("large.dat");
    if (!WriteFilled(source, megabytes << 20, 'i')) {
        std::fprintf(stderr, "the local file could not be written\n");
        return 1;
    }

    const std::string plainCopy = storageFolder.file("plain.dat");
    const std::string flushedCopy = storageFolder.file("flushed.dat");
    struct Way {
        std::function<bool()> copy;
        std::vector<double> seconds;
    };
    Way ways[] = {
        {[&] { return CopyToStorage(*storage, abort, source.c_str(), "large.dat", {}) == TransferResult::Copied; }, {}},
        {[&] { return CopyToStorage(*storage, nullptr, source.c_str(), "large.dat", {}) == TransferResult::Copied; },
         {}},
        {[&] { return CopyFileA(source.c_str(), plainCopy.c_str(), FALSE) != FALSE; }, {}},
        {[&] {
             if (!CopyFileA(source.c_str(), flushedCopy.c_str(), FALSE))
                 return false;
             const handles::FileHandle copy(
                 CreateFileA(flushedCopy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
             return copy && FlushFileBuffers(copy.get()) != FALSE;
         },
         {}},
    };
    constexpr int kWays = static_cast<int>(std::size(ways));
    bool allCopied = true;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < kWays; ++turn) {
            Way& way = ways[(round + turn) % kWays];
            Stopwatch watch;
            allCopied = way.copy() && allCopied;
            way.seconds.push_back(watch.Seconds());
        }
    }
    abort->Release();
    files->Release();
    if (!allCopied) {
        std::fprintf(stderr, "a copy failed\n");
        return 1;
    }

    const double d = Median(ways[0].seconds), s = Median(ways[1].seconds), p = Median(ways[2].seconds);
    const double f = Median(ways[3].seconds);
    std::printf("import of one %zu MB file, median of %d rounds\n", megabytes, rounds);
    std::printf("  with the abort interface (sent straight)   %8.3f s\n", d);
    std::printf("  without it (taken whole first)             %8.3f s\n", s);
    std::printf("  CopyFileA of the same file                 %8.3f s\n", p);
    std::printf("  with / CopyFileA                            %8.2f\n", p > 0 ? d / p : 0.0);
    std::printf("  without / with                              %8.2f\n", d > 0 ? s / d : 0.0);
    std::printf("  without / CopyFileA                         %8.2f\n", p > 0 ? s / p : 0.0);
    std::printf("  CopyFileA and a flush of the copy          %8.3f s\n", f);
    std::printf("  with / CopyFileA and a flush                %8.2f\n", f > 0 ? d / f : 0.0);
    std::printf("  without / CopyFileA and a flush             %8.2f\n", f > 0 ? s / f : 0.0);
    return 0;
}
