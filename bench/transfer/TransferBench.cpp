// transfer_bench [SMALL_FILES] [LARGE_MB]: exports SMALL_FILES files of 1 KB each
// (default 2,000), then one file of LARGE_MB megabytes (default 200), from a FOLDER:
// storage of the stand-in file-objects server into a local folder through the file
// copy and its window, and copies the same files with CopyFileA in the same run.
// Prints both times and their ratio, the medians of five rounds of both in turn; the
// longest gap between two ticks of a 10 ms timer during the copies (how long the
// window went without its messages), and how long a Cancel clicked during the copy of
// the large file took to end it.
//
// The copy disables its owner window when it starts and enables it again when it
// ends, before its own window goes: the owner's WM_ENABLE marks the copy's own time,
// and opening and closing the copy window are printed apart from it.
//
// Run it with scripts/run-bench.sh transfer_bench 2000 200 (the first line of the
// output names the desktop its windows ran in).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/Desktop.h"
#include "bench/support/Median.h"
#include "bench/support/Stopwatch.h"
#include "bench/transfer/BenchSetup.h"
#include "console/transfers/FileCopyDlg.h"
#include "handles/WinHandles.h"

namespace {

// Thread timers: the system picks their ids.
UINT_PTR g_tickTimer = 0;
UINT_PTR g_cancelTimer = 0;

// The copy's start and end as its owner sees them: LastOwnerStamps().
bool g_copying = false;
WNDPROC g_ownerProc = nullptr;

// Ticks of the responsiveness timer during the copy; while it runs, the copy's start
// and end count as ticks, so a stall at either end shows too.
bool g_watching = false;
LARGE_INTEGER g_lastTick;
double g_longestGap = 0;

// Cancel is "clicked" this long into the copy; a click waits in the queue until the
// copy lets messages through, as a real one would.
double g_cancelAfter = 0;
LARGE_INTEGER g_cancelPressed;
bool g_cancelSent = false;

void Tick(LARGE_INTEGER now)
{
    if (!g_watching)
        return;
    g_longestGap = std::max(g_longestGap, SecondsBetween(g_lastTick, now));
    g_lastTick = now;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ENABLE) {
        const LARGE_INTEGER now = CounterNow();
        g_copying = wParam == FALSE;
        if (g_copying)
            g_lastTick = now;
        else
            Tick(now);
    }
    return CallWindowProcA(g_ownerProc, window, msg, wParam, lParam);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    const LARGE_INTEGER now = CounterNow();
    if (id == g_tickTimer) {
        if (g_copying)
            Tick(now);
        return;
    }
    if (id == g_cancelTimer && !g_cancelSent && g_copying &&
        SecondsBetween(LastOwnerStamps().disabled, now) >= g_cancelAfter) {
        HWND window = FindWindowA(nullptr, "File Copy Status");
        if (!window)
            return;
        g_cancelSent = true;
        g_cancelPressed = now;
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    }
}

constexpr int kSmallRounds = 5;
constexpr int kLargeRounds = 5;

} // namespace

int main(int argc, char** argv)
{
    PrintDesktop();
    const auto [smallFiles, largeMb] = SizesFrom(argc, argv);
    const handles::ComApartment apartment;
    if (!StartTransferBench(apartment))
        return 1;
    vos_test::TempFolder storage("bench-storage");
    vos_test::TempFolder exported("bench-export");
    vos_test::TempFolder plain("bench-plain");
    IFileObjects* files = BindFolderStorage(storage.path());
    if (!files)
        return 1;
    HWND owner = MakeBenchOwner();
    g_ownerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerProc)));

    const TimedRun alone = RunTimed(files, false, {}, owner);
    std::printf("the copy window alone: opening %.3f s, closing %.3f s\n", alone.opening, alone.closing);

    // Many small files, in rounds of the copy and CopyFileA in turn as for the large
    // file below: on a shared machine one round of each can differ by half. Each round
    // copies to new files, as the first export into an empty folder does; what a
    // round wrote is deleted afterwards, untimed.
    std::vector<FileCopyPair> pairs;
    for (int i = 0; i < smallFiles; ++i) {
        const std::string name = "Group" + std::to_string(i) + ".kfw";
        WriteFilled(storage.file(name), 1024, 'a' + i % 26);
        pairs.push_back(CopyPair(name, exported.file(name)));
    }
    std::vector<double> smallCopies, smallClosings, smallPlains;
    double smallGap = 0;
    for (int round = 0; round < kSmallRounds; ++round) {
        g_longestGap = 0;
        g_tickTimer = SetTimer(nullptr, 0, 10, &OnTimer);
        g_watching = true;
        const TimedRun run = RunTimed(files, false, pairs, owner);
        g_watching = false;
        KillTimer(nullptr, g_tickTimer);
        smallCopies.push_back(run.copy);
        smallClosings.push_back(run.closing);
        smallGap = std::max(smallGap, g_longestGap);
        const Stopwatch plainCopy;
        for (const FileCopyPair& pair : pairs)
            CopyFileA(storage.file(pair.source).c_str(), plain.file(pair.source).c_str(), FALSE);
        smallPlains.push_back(plainCopy.Seconds());
        std::printf("%d files of 1 KB, round %d: %zu copied, %zu failed; file copy %.3f s, CopyFileA %.3f s, window "
                    "closed in %.3f s\n",
                    smallFiles, round + 1, run.outcome.copiedNames.size(), run.outcome.problems.size(),
                    smallCopies.back(), smallPlains.back(), run.closing);
        for (const FileCopyPair& pair : pairs) {
            DeleteFileA(pair.destination);
            DeleteFileA(plain.file(pair.source).c_str());
        }
    }
    const double smallSeconds = Median(smallCopies);
    const double plainSmall = Median(smallPlains);
    std::printf("%-16s file copy %8.3f s   CopyFileA %8.3f s   ratio %5.2f   (medians; window closed in %.3f s; "
                "longest gap %.3f s)\n",
                "small files", smallSeconds, plainSmall, plainSmall > 0 ? smallSeconds / plainSmall : 0.0,
                Median(smallClosings), smallGap);

    // One large file, with the responsiveness timer running.
    const std::string large = "large.bin";
    if (!WriteFilled(storage.file(large), largeMb << 20, 'L')) {
        std::fprintf(stderr, "the large file could not be written\n");
        return 1;
    }
    // Rounds of the copy and CopyFileA in turn, so a machine whose pace drifts meets
    // both alike; the medians are compared. Each round writes new files and deletes
    // them afterwards: replacing a file of 200 MB the system is still writing to the
    // disk waits for that, which would measure the disk rather than the copy.
    std::vector<double> copies, closings, plains, gaps;
    for (int round = 0; round < kLargeRounds; ++round) {
        const std::string copied = exported.file("large" + std::to_string(round) + ".bin");
        const std::string plainCopied = plain.file("large" + std::to_string(round) + ".bin");
        g_longestGap = 0;
        g_tickTimer = SetTimer(nullptr, 0, 10, &OnTimer);
        g_watching = true;
        const TimedRun run = RunTimed(files, false, {CopyPair(large, copied)}, owner);
        g_watching = false;
        KillTimer(nullptr, g_tickTimer);
        copies.push_back(run.copy);
        closings.push_back(run.closing);
        gaps.push_back(g_longestGap);
        const Stopwatch plainCopy;
        CopyFileA(storage.file(large).c_str(), plainCopied.c_str(), FALSE);
        plains.push_back(plainCopy.Seconds());
        DeleteFileA(copied.c_str());
        DeleteFileA(plainCopied.c_str());
        std::printf("%zu MB, round %d: %zu copied, %zu failed; file copy %.3f s, CopyFileA %.3f s, window closed in "
                    "%.3f s, longest gap between 10 ms ticks %.3f s\n",
                    largeMb, round + 1, run.outcome.copiedNames.size(), run.outcome.problems.size(), copies.back(),
                    plains.back(), run.closing, gaps.back());
    }
    const double largeSeconds = Median(copies);
    const double plainLarge = Median(plains);
    // The same bytes through a bare loop of the copy's block size: what the calls
    // alone cost under this Wine.
    const Stopwatch loop;
    {
        const handles::FileHandle in(
            CreateFileA(storage.file(large).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        const handles::FileHandle out(
            CreateFileA(plain.file("loop.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        std::vector<char> block(kCopyBlockSize);
        DWORD got = 0, put = 0;
        while (ReadFile(in.get(), block.data(), kCopyBlockSize, &got, nullptr) && got > 0)
            WriteFile(out.get(), block.data(), got, &put, nullptr);
    }
    const double loopLarge = loop.Seconds();
    std::printf("%-16s file copy %8.3f s   CopyFileA %8.3f s   ratio %5.2f   (medians; window closed in %.3f s; "
                "longest gap %.3f s)\n",
                "one large file", largeSeconds, plainLarge, plainLarge > 0 ? largeSeconds / plainLarge : 0.0,
                Median(closings), *std::max_element(gaps.begin(), gaps.end()));
    std::printf("%-16s bare loop of %u KB blocks %8.3f s   ratio to CopyFileA %5.2f\n", "",
                static_cast<unsigned>(kCopyBlockSize / 1024), loopLarge, plainLarge > 0 ? loopLarge / plainLarge : 0.0);

    // Cancel clicked half way through the first of three copies of the large file.
    g_cancelAfter = largeSeconds / 2;
    g_cancelTimer = SetTimer(nullptr, 0, 10, &OnTimer);
    const TimedRun cancelled = RunTimed(files, false,
                                        {CopyPair(large, exported.file("again.bin")),
                                         CopyPair(large, exported.file("never.bin")),
                                         CopyPair(large, exported.file("nor.bin"))},
                                        owner);
    KillTimer(nullptr, g_cancelTimer);
    if (g_cancelSent) {
        const double clicked = SecondsBetween(LastOwnerStamps().disabled, g_cancelPressed) - g_cancelAfter;
        std::printf("Cancel clicked %.3f s into the copy: taken %.3f s later, the copy ended %.3f s after the click, "
                    "its window closed %.3f s after that (%zu of 3 files copied)\n",
                    g_cancelAfter, clicked, cancelled.copy - g_cancelAfter, cancelled.closing,
                    cancelled.outcome.copiedNames.size());
    } else {
        std::printf("the copy ended before Cancel could be clicked (%.3f s)\n", cancelled.copy);
    }

    DestroyWindow(owner);
    files->Release();
    return 0;
}
