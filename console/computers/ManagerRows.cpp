/*
 * Builds rows that own copies of enumeration records. The fixed fields are copied whole, the
 * pointer fields are nulled, and their texts and bytes are copied into the row's own strings and
 * vector. Record rebuilds a DowntimeSchedule whose remarks point back into the row.
 */
#include "console/computers/ManagerRows.h"

#include <cstring>

std::string CountedText(const char* text, long size)
{
    if (text == nullptr || size <= 0)
        return {};
    // strnlen stops at the first NUL or after size bytes, so a text without a terminator is read
    // no further than its count.
    return std::string(text, strnlen(text, static_cast<size_t>(size)));
}

PendingOperationRow PendingOperationRow::Copy(const std::string& computer, const PendingOperation& record)
{
    PendingOperationRow row;
    row.op = record;
    row.op.data = nullptr;
    row.op.description = nullptr;
    row.op.remarks = nullptr;
    row.description = CountedText(record.description, record.description_size);
    row.remarks = CountedText(record.remarks, record.remarks_size);
    if (record.data != nullptr && record.data_size > 0)
        row.data.assign(record.data, record.data + record.data_size);
    row.computer = computer;
    return row;
}

PendingOperationRow PendingOperationRow::Placeholder(const std::string& computer)
{
    PendingOperationRow row;
    row.computer = computer;
    row.placeholder = true;
    return row;
}

DowntimeScheduleRow DowntimeScheduleRow::Copy(const std::string& computer, const DowntimeSchedule& record)
{
    DowntimeScheduleRow row;
    row.schedule = record;
    row.schedule.remarks = nullptr;
    row.remarks = CountedText(record.remarks, record.remarks_size);
    row.computer = computer;
    return row;
}

DowntimeScheduleRow DowntimeScheduleRow::New(const std::string& computer)
{
    DowntimeScheduleRow row;
    row.computer = computer;
    row.isNew = true;
    return row;
}

DowntimeSchedule DowntimeScheduleRow::Record() const
{
    DowntimeSchedule record = schedule;
    record.remarks = const_cast<char*>(remarks.c_str());
    // The size counts the terminating NUL, so remarks "ab" give 3; the record stays valid only
    // while this row's remarks are unchanged.
    record.remarks_size = static_cast<long>(remarks.size() + 1);
    return record;
}
