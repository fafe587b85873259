#pragma once
// What the export and import windows need beside the console (ConsoleServices),
// handed in by whoever opens them (the main frame, or a test): the loaded snap-ins'
// settings files, the folder browser and the free space of a folder.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "console/transfers/TransferRows.h"

struct TransferServices {
    // Asked again each time the rows are built.
    std::function<std::vector<SnapinFiles>()> snapinFiles;
    // The chosen folder, or empty when the user cancelled; unset: the shell's
    // folder browser (file-system folders only) owned by owner.
    std::function<std::string(HWND owner, const char* instruction)> browseFolder;
    // Bytes free to the user in folder (ends with '\'); false when unknown. Unset:
    // GetDiskFreeSpaceEx.
    std::function<bool(const std::string& folder, ULONGLONG& free)> diskFreeSpace;
};

// The shell's folder browser, file-system folders only.
std::string BrowseForFolder(HWND owner, const char* instruction);
