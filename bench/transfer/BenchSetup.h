// What both transfer benches start from: COM, the stand-in file-objects server
// registered from the build's bin folder, the language module for the copy window,
// and the server bound to a folder as its storage. Each step that fails says so on
// stderr and answers false or null.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/transfers/FileCopyDlg.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceModule.h"

// The command line of both: [SMALL_FILES] [LARGE_MB].
struct TransferBenchSizes {
    int smallFiles = 2000;
    std::size_t largeMb = 200;
};

inline TransferBenchSizes SizesFrom(int argc, char** argv)
{
    TransferBenchSizes sizes;
    if (argc > 1)
        sizes.smallFiles = std::atoi(argv[1]);
    if (argc > 2)
        sizes.largeMb = static_cast<std::size_t>(std::atoi(argv[2]));
    return sizes;
}

// The apartment is the caller's, held for the whole bench.
inline bool StartTransferBench(const handles::ComApartment& apartment)
{
    if (!apartment.entered() || FAILED(vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"))) {
        std::fprintf(stderr, "the stand-in file-objects server is not available\n");
        return false;
    }
    HMODULE language = LoadLibraryA((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
    if (!language) {
        std::fprintf(stderr, "qv6eng.dll did not load\n");
        return false;
    }
    ui::setResourceModule(language);
    return true;
}

// The caller releases the server.
inline IFileObjects* BindFolderStorage(const std::string& folder)
{
    IFileObjects* files = nullptr;
    const std::string location = std::string(kFolderLocationPrefix) + folder + "\\";
    if (FAILED(CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                reinterpret_cast<void**>(&files)))) {
        std::fprintf(stderr, "the stand-in file-objects server could not be made\n");
        return nullptr;
    }
    if (FAILED(files->Initialize(location.c_str(), static_cast<DWORD>(location.size())))) {
        std::fprintf(stderr, "the storage could not be bound\n");
        files->Release();
        return nullptr;
    }
    return files;
}

// A local file of size bytes of fill, written a megabyte at a time.
inline bool WriteFilled(const std::string& path, std::size_t size, char fill)
{
    const handles::FileHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    std::vector<char> chunk(1 << 20, fill);
    bool ok = true;
    while (size > 0 && ok) {
        const DWORD part = static_cast<DWORD>(std::min(size, chunk.size()));
        DWORD written = 0;
        ok = WriteFile(file.get(), chunk.data(), part, &written, nullptr) && written == part;
        size -= part;
    }
    return ok;
}

inline FileCopyPair CopyPair(const std::string& source, const std::string& destination)
{
    FileCopyPair pair;
    SetCopyText(pair.source, source);
    SetCopyText(pair.destination, destination);
    return pair;
}

// When the copy last disabled and enabled its owner. It does so as it starts and as
// it ends, before its window goes, so the two split a Run into opening the window,
// the copy itself, and closing the window.
struct OwnerStamps {
    LARGE_INTEGER disabled{};
    LARGE_INTEGER enabled{};
};

inline OwnerStamps& LastOwnerStamps()
{
    static OwnerStamps stamps;
    return stamps;
}

inline constexpr char kOwnerProcProperty[] = "bench owner proc";

inline LRESULT CALLBACK StampingOwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ENABLE) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        (wParam ? LastOwnerStamps().enabled : LastOwnerStamps().disabled) = now;
    }
    const auto original = reinterpret_cast<WNDPROC>(GetPropA(window, kOwnerProcProperty));
    return CallWindowProcA(original, window, msg, wParam, lParam);
}

// The top-level window that owns the copy windows, stamping its WM_ENABLE; the
// caller destroys it.
inline HWND MakeBenchOwner()
{
    HWND owner = CreateWindowExA(0, "STATIC", "bench owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    if (owner) {
        const LONG_PTR original = SetWindowLongPtrA(owner, GWLP_WNDPROC,
                                                    reinterpret_cast<LONG_PTR>(&StampingOwnerProc));
        SetPropA(owner, kOwnerProcProperty, reinterpret_cast<HANDLE>(original));
    }
    return owner;
}

inline double SecondsBetween(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline LARGE_INTEGER CounterNow()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// One Run of the copy, split by its owner's stamps: seconds from the call to the
// copy's start (making and showing the window), the copy, and from the copy's end
// to the call's return (closing the window).
struct TimedRun {
    FileCopyOutcome outcome;
    double opening = 0;
    double copy = 0;
    double closing = 0;
};

inline TimedRun RunTimed(IFileObjects* files, bool import, const std::vector<FileCopyPair>& pairs, HWND owner)
{
    TimedRun run;
    const LARGE_INTEGER called = CounterNow();
    run.outcome = CFileCopyDlg(files).Run(import, pairs, owner);
    const LARGE_INTEGER returned = CounterNow();
    const OwnerStamps& stamps = LastOwnerStamps();
    run.opening = SecondsBetween(called, stamps.disabled);
    run.copy = SecondsBetween(stamps.disabled, stamps.enabled);
    run.closing = SecondsBetween(stamps.enabled, returned);
    return run;
}
