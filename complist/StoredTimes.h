// How the store keeps times as texts. Schedule times are written in the current
// user's locale (its short date format, but always with four-digit years, and its
// time format) and read back by the OLE Automation text-to-date conversion of the
// same locale, with no time-zone shift; a FILETIME of 0 is the text of 1 January
// 1601 and reads back as 0. A time whose text in the user's formats would not read
// back as itself is written in SQLite's own form instead.
#pragma once

#include <windows.h>

#include <string>

// False when the time has no OLE date (beyond the year 9999, or no calendar time).
bool FileTimeToStoredText(const FILETIME& time, std::string& text);
// False, with time 0, when the text does not parse.
bool StoredTextToFileTime(const char* text, FILETIME& time);
// A time that SQLite wrote ("YYYY-MM-DD HH:MM:SS", such as datetime('now')), read
// without regard to the user's date order; false, with time 0, when it does not parse.
bool SqliteTextToFileTime(const char* text, FILETIME& time);
