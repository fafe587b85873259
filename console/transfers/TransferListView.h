#pragma once
// The file list that the export and import windows share: a report list view with
// check boxes and four columns (name, file, component, size), one row per file.

#include <windows.h>

#include <string>
#include <vector>

#include "console/transfers/TransferRows.h"
#include "ui/ListViewCtrl.h"

enum TransferColumn : int {
    kColumnName = 0, // the storage name (editable in the import window)
    kColumnFile = 1, // the local file name
    kColumnComponent = 2,
    kColumnSize = 3,
};

class TransferListView : public ui::ListViewCtrl {
public:
    // Check boxes (exactly that extended style) and the columns.
    void SetUp(HWND list, const char* nameHeading);
    // Replaces every row; each row's item data is its size in bytes (32 bits).
    void Fill(const std::vector<TransferRow>& rows);
    void CheckAll(bool on) const;
    bool AnyChecked() const;
    // The ticked rows, top to bottom.
    std::vector<int> CheckedRows() const;
};

// The shell's short byte-size form ("1.50 KB").
std::string ByteSizeText(ULONGLONG size);
