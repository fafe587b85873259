/*
 * Builds the schedule view's texts: local times through the shell's date formatting, weekly day
 * masks as English lists, and range and status phrases.
 */
#include "console/computers/ScheduleFormat.h"

#include <shlwapi.h>

#include <algorithm>

#include "complist/ComputerList.h"

namespace {

// Each name has a leading space and a trailing comma, so appending them builds " Mon, Wed," style
// lists.
constexpr const char* kDayNames[7] = {" Mon,", " Tue,", " Wed,", " Thu,", " Fri,", " Sat,", " Sun,"};
constexpr long kDaily = 1;
constexpr long kWeekly = 2;

} // namespace

void FormatLocalFileTime(const FILETIME& local, std::string& text, int mode)
{
    text.clear();
    FILETIME utc{};
    // SHFormatDateTime takes a UTC time and shows it in local time, so the local value is turned
    // to UTC first; if that fails, text stays empty.
    if (!LocalFileTimeToFileTime(&local, &utc))
        return;
    DWORD flags = FDTF_NOAUTOREADINGORDER;
    flags |= mode == kShortDate ? FDTF_SHORTDATE : mode == kShortTime ? FDTF_SHORTTIME : FDTF_DEFAULT;
    char buffer[260] = "";
    if (SHFormatDateTimeA(&utc, &flags, buffer, sizeof(buffer)) > 0)
        text = buffer;
}

void FormatRecurrencePattern(long recurrence, long mask, std::string& text)
{
    if (recurrence == kDaily) {
        text = "Daily";
        return;
    }
    if (recurrence != kWeekly) {
        text = "Unknown";
        return;
    }
    // For mask 21 (Mon, Wed, Fri) the loop gives "Every Mon, Wed, Fri,"; the trailing comma goes
    // and the last comma becomes ", and". With two days the single comma left is removed: "Every
    // Mon and Tue". A zero mask leaves "Every".
    text = "Every";
    for (int day = 0; day < 7; ++day) {
        if (mask & (1L << day))
            text += kDayNames[day];
    }
    while (!text.empty() && text.back() == ',')
        text.pop_back();
    const size_t last = text.rfind(',');
    if (last != std::string::npos)
        text.replace(last, 1, ", and");
    if (std::count(text.begin(), text.end(), ',') == 1)
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
}

void FormatRecurrenceRange(const FILETIME& start, const FILETIME& end, std::string& text)
{
    std::string from;
    FormatLocalFileTime(start, from, kShortDate);
    // An all-zero end time means the schedule has no end.
    if (end.dwLowDateTime == 0 && end.dwHighDateTime == 0) {
        text = "Start on " + from + " with no end date";
        return;
    }
    std::string to;
    FormatLocalFileTime(end, to, kShortDate);
    text = "From " + from + " to " + to;
}

std::string ScheduleStatusText(long status)
{
    switch (status) {
    case 1:
        return "Schedule in Effect";
    case 0:
        return "Schedule Not in Effect";
    default:
        return "Unknown";
    }
}
