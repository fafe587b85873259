// Times of the store's tests: local wall-clock FILETIMEs, as the schedule editor's
// pickers give them, and their comparison.
#pragma once

#include <windows.h>

inline FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return file;
}

inline bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}
