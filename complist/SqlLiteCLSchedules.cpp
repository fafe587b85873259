// Schedules during which a computer's security is switched off.
#include "complist/SqlLiteCL.h"
#include "complist/StoreAnswer.h"

#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Recordset.h"
#include "complist/StoredTimes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The column list leaves down_id out, so SQLite assigns it.
constexpr char kInsertSchedule[] =
    "INSERT INTO cl_downtime "
    "(cpu_id,status,start_date,expire_date,disable_time,enable_time,recurrence,recurrence_info,remarks) VALUES "
    "(@cpuid,@status,@start,@expire,@disable,@enable,@recur,@recur_info,@remarks)";
constexpr char kDeleteSchedule[] = "DELETE FROM cl_downtime WHERE down_id=@downid";
// The subquery resolves the name itself, so no separate lookup or lock is taken. An unknown name
// matches no rows.
constexpr char kDeleteSchedules[] =
    "DELETE FROM cl_downtime WHERE cpu_id=(SELECT cpu_id FROM cl_computers WHERE cpu_name=@name)";
constexpr char kGetSchedule[] = "SELECT status,start_date,expire_date,disable_time,enable_time,recurrence,"
                                "recurrence_info,remarks FROM cl_downtime WHERE down_id=@downid";
constexpr char kListSchedules[] = "SELECT down_id,status,start_date,expire_date,disable_time,enable_time,recurrence,"
                                  "recurrence_info,remarks FROM cl_downtime WHERE cpu_id=@cpuid";

// This is the largest counted size accepted for a schedule's remarks.
constexpr long kLargestRemarks = 1000000000;

FILETIME ReadTime(const CSqlite3Recordset& rows, short column)
{
    std::string text;
    FILETIME time{};
    rows.GetStdString(column, &text);
    // time is returned whatever the conversion reports, and it starts zeroed.
    StoredTextToFileTime(text.c_str(), time);
    return time;
}

// Columns status, four times, recurrence, weekday mask and remarks, from first on.
void ReadScheduleColumns(const CSqlite3Recordset& rows, short first, DowntimeSchedule& schedule)
{
    rows.GetLong(first, &schedule.status);
    schedule.start_date = ReadTime(rows, static_cast<short>(first + 1));
    schedule.expire_date = ReadTime(rows, static_cast<short>(first + 2));
    schedule.disable_time = ReadTime(rows, static_cast<short>(first + 3));
    schedule.enable_time = ReadTime(rows, static_cast<short>(first + 4));
    rows.GetLong(static_cast<short>(first + 5), &schedule.recurrence);
    rows.GetLong(static_cast<short>(first + 6), &schedule.recurrence_info);
    std::string remarks;
    rows.GetStdString(static_cast<short>(first + 7), &remarks);
    // Empty remarks leave remarks null and remarks_size 0, as in a zeroed record.
    if (!remarks.empty()) {
        // The size counts the NUL, so "note" gives 5.
        schedule.remarks_size = static_cast<long>(remarks.size()) + 1;
        schedule.remarks = reinterpret_cast<char*>(new BYTE[static_cast<size_t>(schedule.remarks_size)]);
        std::memcpy(schedule.remarks, remarks.c_str(), static_cast<size_t>(schedule.remarks_size));
    }
}

} // namespace

HRESULT CSqlLiteCL::AddDowntimeSchedule(const char* name, DowntimeSchedule* schedule, long* downId)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || name == nullptr || schedule == nullptr || downId == nullptr || name[0] == '\0') {
                return E_INVALIDARG;
            }
            // A negative or oversized count is refused even when remarks is null.
            if (schedule->remarks_size < 0 || schedule->remarks_size > kLargestRemarks) {
                return E_INVALIDARG;
            }
            std::string start;
            std::string expire;
            std::string disable;
            std::string enable;
            // A time with no calendar date cannot be stored so that it reads back; an end date
            // without one means no end.
            if (!FileTimeToStoredText(schedule->start_date, start) ||
                !FileTimeToStoredText(schedule->disable_time, disable) ||
                !FileTimeToStoredText(schedule->enable_time, enable)) {
                return E_INVALIDARG;
            }
            // An expire date that will not convert is stored as an empty text instead of being
            // refused.
            if (!FileTimeToStoredText(schedule->expire_date, expire)) {
                expire.clear();
            }
            // The remarks are read up to their NUL and never past their counted size; a size
            // of 0 means none, whatever the pointer holds.
            const bool hasRemarks = schedule->remarks != nullptr && schedule->remarks_size > 0;
            const char* remarks = hasRemarks ? schedule->remarks : "";
            // For example, "note" with size 10 gives 4, and "abcdef" with size 3 gives 3.
            const long remarksLength = hasRemarks
                ? static_cast<long>(strnlen(remarks, static_cast<size_t>(schedule->remarks_size)))
                : 0;

            long newId = 0;
            // The times and remarks are prepared before the write, so the work done under the
            // computer's write is only the insert itself.
            const HRESULT written = WriteForComputer(name, [&](long cpuId) -> HRESULT {
                CSqlite3Command command(connection_);
                const bool ran = PrepareLocked(command, kInsertSchedule) && command.BindLong(0, cpuId) &&
                    command.BindLong(1, schedule->status) && command.BindStdString(2, start) &&
                    command.BindStdString(3, expire) && command.BindStdString(4, disable) &&
                    command.BindStdString(5, enable) && command.BindLong(6, schedule->recurrence) &&
                    command.BindLong(7, schedule->recurrence_info) && command.BindString(8, remarks, remarksLength) &&
                    command.Execute();
                return InsertedRow(command, ran, newId);
            });
            if (FAILED(written)) {
                return written;
            }
            *downId = newId;
            schedule->down_id = newId;
            return S_OK;
        },
        downId);
}

HRESULT CSqlLiteCL::DeleteDowntimeSchedule(const char*, long downId)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen()) {
            return E_INVALIDARG;
        }
        CSqlite3Command command(connection_);
        if (!PrepareLocked(command, kDeleteSchedule) || !command.BindLong(0, downId) || !command.Execute()) {
            return E_FAIL;
        }
        // An unknown downId deletes nothing and gives E_FAIL.
        return command.GetChanges() >= 1 ? S_OK : E_FAIL;
    });
}

HRESULT CSqlLiteCL::DeleteDowntimeSchedules(const char* name)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen() || name == nullptr || name[0] == '\0') {
            return E_INVALIDARG;
        }
        CSqlite3Command command(connection_);
        if (!PrepareLocked(command, kDeleteSchedules) || !command.BindString(0, name) || !command.Execute()) {
            return E_FAIL;
        }
        // An unknown name and a computer with no schedules both give E_FAIL.
        return command.GetChanges() >= 1 ? S_OK : E_FAIL;
    });
}

HRESULT CSqlLiteCL::GetDowntimeSchedule(const char*, long downId, DowntimeSchedule** schedule)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || schedule == nullptr) {
                return E_INVALIDARG;
            }
            *schedule = nullptr;
            CSqlite3Command command(connection_);
            CSqlite3Recordset rows(connection_);
            if (!PrepareLocked(command, kGetSchedule) || !command.BindLong(0, downId) || !command.Execute(&rows) ||
                rows.IsEOF()) {
                return E_FAIL;
            }
            // The remarks are the record's only allocation and come last.
            std::unique_ptr<DowntimeSchedule> record(new DowntimeSchedule{});
            ReadScheduleColumns(rows, 0, *record);
            // kGetSchedule does not select down_id, so it comes from the argument.
            record->down_id = downId;
            *schedule = record.release();
            return S_OK;
        },
        schedule);
}

HRESULT CSqlLiteCL::FreeDowntimeSchedule(DowntimeSchedule* schedule)
{
    return StoreAnswer([&]() -> HRESULT {
        if (schedule == nullptr) {
            return E_INVALIDARG;
        }
        FreeDowntimeScheduleFields(*schedule);
        delete schedule;
        return S_OK;
    });
}

HRESULT CSqlLiteCL::GetDowntimeScheduleList(const char* name, BYTE** buffer, long* size)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || name == nullptr || buffer == nullptr || size == nullptr || name[0] == '\0') {
                return E_INVALIDARG;
            }
            OwnedDowntimeSchedules owned;
            std::vector<DowntimeSchedule>& schedules = owned.get();
            const HRESULT read = ReadComputerRows(name, kListSchedules, E_FAIL,
                                                  [&schedules](const CSqlite3Recordset& rows) {
                                                      // The schedule is pushed before its columns are
                                                      // read, so its remarks allocation already sits in
                                                      // the vector that owned holds.
                                                      schedules.push_back(DowntimeSchedule{});
                                                      // down_id is column 0 and the rest start at 1.
                                                      // GetDowntimeSchedule reads the same layout starting
                                                      // at 0, because it does not select the key.
                                                      rows.GetLong(0, &schedules.back().down_id);
                                                      ReadScheduleColumns(rows, 1, schedules.back());
                                                  });
            if (FAILED(read)) {
                return read;
            }
            return PackDowntimeScheduleList(schedules, buffer, size);
        },
        buffer, size);
}

HRESULT CSqlLiteCL::FreeDowntimeScheduleList(BYTE* buffer)
{
    return StoreAnswer([&]() -> HRESULT {
        // Unlike the other list frees, this one goes to FreeFlatListBuffer and returns S_OK
        // whatever buffer is.
        FreeFlatListBuffer(buffer);
        return S_OK;
    });
}
