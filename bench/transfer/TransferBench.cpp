// transfer_bench [SMALL_FILES] [LARGE_MB]: exports SMALL_FILES files of 1 KB each
// (default 2,000), then one file of LARGE_MB megabytes (default 200), from a FOLDER:
// storage of the stand-in file-objects server into a local folder through the file
// copy and its window, and copies the same files with CopyFileA in the same run.
// Prints both times and their ratio; for the large file also the longest gap between
// two ticks of a 10 ms timer during the copy (how long the window went without its
// messages), and how long a Cancel pressed during the copy took to end it.
//
// Run under wine64 from the build's bin folder, inside the test prefix:
//   VOS_BIN_DIR=$PWD wine64 transfer_bench.exe 2000 200
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/admin/FileCopyDlg.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceModule.h"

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

bool WriteFilled(const std::string& path, std::size_t size, char fill)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<char> chunk(1 << 20, fill);
    bool ok = true;
    while (size > 0 && ok) {
        const DWORD part = static_cast<DWORD>(std::min(size, chunk.size()));
        DWORD written = 0;
        ok = WriteFile(file, chunk.data(), part, &written, nullptr) && written == part;
        size -= part;
    }
    CloseHandle(file);
    return ok;
}

FileCopyPair Pair(const std::string& name, const std::string& destination)
{
    FileCopyPair pair;
    SetCopyText(pair.source, name);
    SetCopyText(pair.destination, destination);
    return pair;
}

// Ticks of the responsiveness timer during the copy.
LARGE_INTEGER g_lastTick;
double g_longestGap = 0;
LARGE_INTEGER g_cancelPressed;
bool g_cancelSent = false;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    const LARGE_INTEGER now = Now();
    if (id == g_tickTimer) {
        // From the first tick inside the copy on: showing the window is not the copy.
        if (g_lastTick.QuadPart != 0)
            g_longestGap = std::max(g_longestGap, Seconds(g_lastTick, now));
        g_lastTick = now;
        return;
    }
    if (id == g_cancelTimer && !g_cancelSent) {
        HWND window = FindWindowA(nullptr, "File Copy Status");
        if (!window)
            return;
        g_cancelSent = true;
        g_cancelPressed = now;
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    }
}

// The copy window's own cost (showing and destroying it; about 2 s under Xvfb
// without a window manager, where Wine waits for a window manager that never
// answers) is measured apart and taken off.
double g_windowSeconds = 0;

void Compare(const char* what, double copySeconds, double plainSeconds)
{
    const double net = copySeconds - g_windowSeconds;
    std::printf("%-16s file copy %8.3f s (%8.3f s without the window)   CopyFileA %8.3f s   ratio %5.2f\n", what,
                copySeconds, net, plainSeconds, plainSeconds > 0 ? net / plainSeconds : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int smallFiles = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::size_t largeMb = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 200;

    if (FAILED(CoInitialize(nullptr)) ||
        FAILED(vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"))) {
        std::fprintf(stderr, "the stand-in file-objects server is not available\n");
        return 1;
    }
    HMODULE language = LoadLibraryA((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
    if (!language) {
        std::fprintf(stderr, "qv6eng.dll did not load\n");
        return 1;
    }
    ui::setResourceModule(language);

    vos_test::TempFolder storage("bench-storage");
    vos_test::TempFolder exported("bench-export");
    vos_test::TempFolder plain("bench-plain");
    IFileObjects* files = nullptr;
    const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
    if (FAILED(CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                reinterpret_cast<void**>(&files))) ||
        FAILED(files->Initialize(location.c_str(), static_cast<DWORD>(location.size())))) {
        std::fprintf(stderr, "the storage could not be bound\n");
        return 1;
    }
    HWND owner = CreateWindowExA(0, "STATIC", "bench owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);

    LARGE_INTEGER start = Now();
    CFileCopyDlg(files).Run(false, {}, owner);
    g_windowSeconds = Seconds(start, Now());
    std::printf("the copy window alone: %.3f s\n", g_windowSeconds);

    // Many small files.
    std::vector<FileCopyPair> pairs;
    for (int i = 0; i < smallFiles; ++i) {
        const std::string name = "Group" + std::to_string(i) + ".kfw";
        WriteFilled(storage.file(name), 1024, 'a' + i % 26);
        pairs.push_back(Pair(name, exported.file(name)));
    }
    start = Now();
    FileCopyOutcome outcome = CFileCopyDlg(files).Run(false, pairs, owner);
    const double copySmall = Seconds(start, Now());
    start = Now();
    for (const FileCopyPair& pair : pairs)
        CopyFileA(storage.file(pair.source).c_str(), plain.file(pair.source).c_str(), FALSE);
    const double plainSmall = Seconds(start, Now());
    std::printf("%d files of 1 KB: %zu copied, %zu failed\n", smallFiles, outcome.copiedNames.size(),
                outcome.problems.size());
    Compare("small files", copySmall, plainSmall);

    // One large file, with the responsiveness timer running.
    const std::string large = "large.bin";
    if (!WriteFilled(storage.file(large), largeMb << 20, 'L')) {
        std::fprintf(stderr, "the large file could not be written\n");
        return 1;
    }
    g_lastTick.QuadPart = 0;
    g_tickTimer = SetTimer(nullptr, 0, 10, &OnTimer);
    start = Now();
    outcome = CFileCopyDlg(files).Run(false, {Pair(large, exported.file(large))}, owner);
    const double copyLarge = Seconds(start, Now());
    KillTimer(nullptr, g_tickTimer);
    start = Now();
    CopyFileA(storage.file(large).c_str(), plain.file(large).c_str(), FALSE);
    const double plainLarge = Seconds(start, Now());
    // The same bytes through a bare loop of 8 KB reads and writes: what the block
    // size alone costs under this Wine.
    start = Now();
    {
        HANDLE in = CreateFileA(storage.file(large).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        HANDLE out = CreateFileA(plain.file("loop.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::vector<char> block(kCopyBlockSize);
        DWORD got = 0, put = 0;
        while (ReadFile(in, block.data(), kCopyBlockSize, &got, nullptr) && got > 0)
            WriteFile(out, block.data(), got, &put, nullptr);
        CloseHandle(in);
        CloseHandle(out);
    }
    const double loopLarge = Seconds(start, Now());
    std::printf("%zu MB: %zu copied, %zu failed; longest gap between 10 ms ticks %.3f s\n", largeMb,
                outcome.copiedNames.size(), outcome.problems.size(), g_longestGap);
    Compare("one large file", copyLarge, plainLarge);
    std::printf("%-16s bare 8 KB loop %8.3f s   ratio to CopyFileA %5.2f\n", "", loopLarge,
                plainLarge > 0 ? loopLarge / plainLarge : 0.0);

    // Cancel pressed 300 ms into a copy of the large file and a second one.
    g_cancelTimer = SetTimer(nullptr, 0, 300, &OnTimer);
    start = Now();
    outcome = CFileCopyDlg(files).Run(
        false, {Pair(large, exported.file("again.bin")), Pair(large, exported.file("never.bin"))}, owner);
    const LARGE_INTEGER ended = Now();
    KillTimer(nullptr, g_cancelTimer);
    if (g_cancelSent)
        std::printf("Cancel ended the copy %.3f s after it was pressed, %.3f s without closing the window "
                    "(%zu of 2 files copied)\n",
                    Seconds(g_cancelPressed, ended), Seconds(g_cancelPressed, ended) - g_windowSeconds,
                    outcome.copiedNames.size());
    else
        std::printf("the copy ended before Cancel could be pressed (%.3f s)\n", Seconds(start, ended));

    DestroyWindow(owner);
    files->Release();
    CoUninitialize();
    return 0;
}
