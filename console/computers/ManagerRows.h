// The rows the operations and schedule views are built from: copies of the records
// the computer list's enumerations hand out (whose pointers stay the enumeration's),
// with texts and data in buffers of the row's own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "complist/ComputerList.h"

// A counted text of a record: at most `size` bytes, up to the first NUL.
std::string CountedText(const char* text, long size);

struct PendingOperationRow {
    PendingOperation op{}; // the fixed fields; the pointers stay null
    std::string description;
    std::string remarks;
    std::vector<BYTE> data;
    std::string computer;
    bool placeholder = false;

    static PendingOperationRow Copy(const std::string& computer, const PendingOperation& record);
    static PendingOperationRow Placeholder(const std::string& computer);
};

struct DowntimeScheduleRow {
    DowntimeSchedule schedule{}; // the fixed fields; remarks stay null here
    std::string remarks;
    std::string computer;
    // In the view: the placeholder of a computer without schedules. In the dialog: a
    // schedule not stored yet.
    bool isNew = false;

    static DowntimeScheduleRow Copy(const std::string& computer, const DowntimeSchedule& record);
    static DowntimeScheduleRow New(const std::string& computer);

    // The record to hand to the computer list; its remarks point into this row.
    DowntimeSchedule Record() const;
};
