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
// without showing and closing the copy window (about 2 s under Xvfb without a window
// manager, where Wine waits for a window manager that never answers).
//
// Run under wine64 from the build's bin folder, inside the test prefix:
//   VOS_BIN_DIR=$PWD wine64 transfer_bench.exe 2000 200
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/Median.h"
#include "bench/transfer/BenchSetup.h"
#include "console/transfers/FileCopyDlg.h"
#include "handles/WinHandles.h"

namespace {

// Thread timers: the system picks their ids.
UINT_PTR g_tickTimer = 0;
UINT_PTR g_cancelTimer = 0;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// The copy's start and end as its owner sees them.
LARGE_INTEGER g_copyStarted;
LARGE_INTEGER g_copyEnded;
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
    g_longestGap = std::max(g_longestGap, Seconds(g_lastTick, now));
    g_lastTick = now;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ENABLE) {
        const LARGE_INTEGER now = Now();
        g_copying = wParam == FALSE;
        if (g_copying) {
            g_copyStarted = now;
            g_lastTick = now;
        } else {
            g_copyEnded = now;
            Tick(now);
        }
    }
    return CallWindowProcA(g_ownerProc, window, msg, wParam, lParam);
}

double CopySeconds()
{
    return Seconds(g_copyStarted, g_copyEnded);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    const LARGE_INTEGER now = Now();
    if (id == g_tickTimer) {
        if (g_copying)
            Tick(now);
        return;
    }
    if (id == g_cancelTimer && !g_cancelSent && g_copying && Seconds(g_copyStarted, now) >= g_cancelAfter) {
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

    LARGE_INTEGER start = Now();
    CFileCopyDlg(files).Run(false, {}, owner);
    std::printf("the copy window alone: %.3f s\n", Seconds(start, Now()));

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
    std::vector<double> smallCopies, smallWithWindows, smallPlains;
    FileCopyOutcome outcome;
    double smallGap = 0;
    for (int round = 0; round < kSmallRounds; ++round) {
        g_longestGap = 0;
        g_tickTimer = SetTimer(nullptr, 0, 10, &OnTimer);
        g_watching = true;
        start = Now();
        outcome = CFileCopyDlg(files).Run(false, pairs, owner);
        smallWithWindows.push_back(Seconds(start, Now()));
        g_watching = false;
        KillTimer(nullptr, g_tickTimer);
        smallCopies.push_back(CopySeconds());
        smallGap = std::max(smallGap, g_longestGap);
        start = Now();
        for (const FileCopyPair& pair : pairs)
            CopyFileA(storage.file(pair.source).c_str(), plain.file(pair.source).c_str(), FALSE);
        smallPlains.push_back(Seconds(start, Now()));
        std::printf("%d files of 1 KB, round %d: %zu copied, %zu failed; file copy %.3f s, CopyFileA %.3f s\n",
                    smallFiles, round + 1, outcome.copiedNames.size(), outcome.problems.size(), smallCopies.back(),
                    smallPlains.back());
        for (const FileCopyPair& pair : pairs) {
            DeleteFileA(pair.destination);
            DeleteFileA(plain.file(pair.source).c_str());
        }
    }
    const double smallSeconds = Median(smallCopies);
    const double plainSmall = Median(smallPlains);
    std::printf("%-16s file copy %8.3f s (%8.3f s with its window)   CopyFileA %8.3f s   ratio %5.2f   (medians; "
                "longest gap %.3f s)\n",
                "small files", smallSeconds, Median(smallWithWindows), plainSmall,
                plainSmall > 0 ? smallSeconds / plainSmall : 0.0, smallGap);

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
    std::vector<double> copies, withWindows, plains, gaps;
    for (int round = 0; round < kLargeRounds; ++round) {
        const std::string copied = exported.file("large" + std::to_string(round) + ".bin");
        const std::string plainCopied = plain.file("large" + std::to_string(round) + ".bin");
        g_longestGap = 0;
        g_tickTimer = SetTimer(nullptr, 0, 10, &OnTimer);
        g_watching = true;
        start = Now();
        outcome = CFileCopyDlg(files).Run(false, {CopyPair(large, copied)}, owner);
        withWindows.push_back(Seconds(start, Now()));
        g_watching = false;
        KillTimer(nullptr, g_tickTimer);
        copies.push_back(CopySeconds());
        gaps.push_back(g_longestGap);
        start = Now();
        CopyFileA(storage.file(large).c_str(), plainCopied.c_str(), FALSE);
        plains.push_back(Seconds(start, Now()));
        DeleteFileA(copied.c_str());
        DeleteFileA(plainCopied.c_str());
        std::printf("%zu MB, round %d: %zu copied, %zu failed; file copy %.3f s, CopyFileA %.3f s, longest gap "
                    "between 10 ms ticks %.3f s\n",
                    largeMb, round + 1, outcome.copiedNames.size(), outcome.problems.size(), copies.back(),
                    plains.back(), gaps.back());
    }
    const double largeSeconds = Median(copies);
    const double plainLarge = Median(plains);
    // The same bytes through a bare loop of 8 KB reads and writes: what the block
    // size alone costs under this Wine.
    start = Now();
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
    const double loopLarge = Seconds(start, Now());
    std::printf("%-16s file copy %8.3f s (%8.3f s with its window)   CopyFileA %8.3f s   ratio %5.2f   (medians; "
                "longest gap %.3f s)\n",
                "one large file", largeSeconds, Median(withWindows), plainLarge,
                plainLarge > 0 ? largeSeconds / plainLarge : 0.0, *std::max_element(gaps.begin(), gaps.end()));
    std::printf("%-16s bare 8 KB loop %8.3f s   ratio to CopyFileA %5.2f\n", "", loopLarge,
                plainLarge > 0 ? loopLarge / plainLarge : 0.0);

    // Cancel clicked half way through the first of three copies of the large file.
    g_cancelAfter = largeSeconds / 2;
    g_cancelTimer = SetTimer(nullptr, 0, 10, &OnTimer);
    start = Now();
    outcome = CFileCopyDlg(files).Run(false,
                                      {CopyPair(large, exported.file("again.bin")),
                                       CopyPair(large, exported.file("never.bin")),
                                       CopyPair(large, exported.file("nor.bin"))},
                                      owner);
    const LARGE_INTEGER ended = Now();
    KillTimer(nullptr, g_cancelTimer);
    if (g_cancelSent) {
        const double clicked = Seconds(g_copyStarted, g_cancelPressed) - g_cancelAfter;
        std::printf("Cancel clicked %.3f s into the copy: taken %.3f s later, the copy ended %.3f s after the click, "
                    "its window gone %.3f s after it (%zu of 3 files copied)\n",
                    g_cancelAfter, clicked, Seconds(g_copyStarted, g_copyEnded) - g_cancelAfter,
                    Seconds(g_copyStarted, ended) - g_cancelAfter, outcome.copiedNames.size());
    } else {
        std::printf("the copy ended before Cancel could be clicked (%.3f s)\n", Seconds(start, ended));
    }

    DestroyWindow(owner);
    files->Release();
    return 0;
}
