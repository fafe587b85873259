#pragma once
// What the export and import windows tell the administrator about files that were
// left out of a copy or failed in it. The copy itself never shows a message.

#include <windows.h>

#include "console/transfers/FileCopyDlg.h"
#include "console/transfers/TransferRows.h"

inline constexpr char kLeftOutText[] = "These files were left out of the copy:";
inline constexpr char kUnsafeNameReason[] = "the name cannot be used as a file name in the chosen folder";
// An import's names are those of the folder's own files.
inline constexpr char kUnsafeImportNameReason[] = "the name cannot be used as a file name in the import folder";
inline constexpr char kTooLongReason[] = "the path would be longer than 259 characters";
inline constexpr char kNotCopiedText[] =
    "These files were not copied. A file that one of them would have replaced is unchanged:";
// When the copy cannot vouch for every such file: the lines say which.
inline constexpr char kNotCopiedSomeChangedText[] =
    "These files were not copied. Unless its line says otherwise, a file that one of them would have replaced is "
    "unchanged:";
inline constexpr int kMostFilesListed = 20;

// Shows nothing when no row was left out; unsafeReason is said of the names that
// are not one plain file name.
void ShowLeftOutFiles(HWND owner, const char* caption, const CopyListBuild& build, const char* unsafeReason);
// Shows nothing when every existing file was copied.
void ShowCopyProblems(HWND owner, const char* caption, const FileCopyOutcome& outcome);
