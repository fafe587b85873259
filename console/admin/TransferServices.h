#pragma once
// What the export and import windows need of the console, handed in by whoever
// opens them (the main frame, or a test): the two outside servers, the loaded
// snap-ins' settings files, the caption of their messages and the folder browser.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "console/admin/TransferRows.h"

struct IFileObjects;
struct IPrivilegeObject;

struct TransferServices {
    IFileObjects* files = nullptr;
    IPrivilegeObject* privileges = nullptr;
    std::string title; // the application's title: caption of the name checks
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
