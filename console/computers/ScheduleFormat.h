// Texts of the schedule view's columns. Schedule times are local wall-clock values;
// they are shown in the user's date and time formats.
#pragma once

#include <windows.h>

#include <string>

enum FileTimeTextMode : int { kShortDate = 1, kShortTime = 2 };

// A local FILETIME as a short date (mode 1), a short time (mode 2) or date and time
// (any other mode); empty when the value cannot be converted.
void FormatLocalFileTime(const FILETIME& local, std::string& text, int mode);
// "Daily", "Every Mon, Wed, and Fri" and the like (mask bit 0 Monday ... bit 6
// Sunday), "Unknown" for any other recurrence.
void FormatRecurrencePattern(long recurrence, long mask, std::string& text);
// "Start on <date> with no end date" when the end is 0, else "From <date> to <date>".
void FormatRecurrenceRange(const FILETIME& start, const FILETIME& end, std::string& text);
// "Schedule in Effect", "Schedule Not in Effect" or "Unknown".
std::string ScheduleStatusText(long status);
