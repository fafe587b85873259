#include "complist/StoredTimes.h"

#include <oleauto.h>

#include <cstdio>

namespace {

// OLE's day zero, 30 December 1899: a time of day alone is stored without a date.
constexpr WORD kDayZeroYear = 1899;
constexpr WORD kDayZeroMonth = 12;
constexpr WORD kDayZeroDay = 30;

// Frees a BSTR on every path.
class Bstr {
public:
    Bstr() = default;
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR* Out() { return &value_; }
    BSTR Get() const { return value_; }

private:
    BSTR value_ = nullptr;
};

constexpr char kSqliteTimeFormat[] = "%04u-%02u-%02u %02u:%02u:%02u";

// SQLite's own "YYYY-MM-DD HH:MM:SS"; with whole, nothing may follow it.
bool ParseSqliteTime(const char* text, SYSTEMTIME& time, bool whole = false)
{
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int used = 0;
    if (std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
        (whole && text[used] != '\0')) {
        return false;
    }
    time = SYSTEMTIME{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return true;
}

// The user's short date format with every year written in four digits: under a
// two-digit format a stored 2075 would come back as 1975, and "no date" (1601) as
// 2001. Quoted literal text stays as it is.
std::string FourDigitYearFormat()
{
    char format[80] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, format, sizeof format) == 0) {
        return "yyyy-MM-dd";
    }
    std::string widened;
    bool quoted = false;
    for (const char* at = format; *at != '\0';) {
        if (*at == '\'') {
            quoted = !quoted;
            widened += *at++;
        } else if (!quoted && *at == 'y') {
            while (*at == 'y') {
                ++at;
            }
            widened += "yyyy";
        } else {
            widened += *at++;
        }
    }
    return widened;
}

// The user's date text and time text, each left out as the OLE conversion leaves
// it out: the date on day zero, the time at midnight.
bool FormatLocalText(const SYSTEMTIME& calendar, std::string& text)
{
    const bool hasDate = !(calendar.wYear == kDayZeroYear && calendar.wMonth == kDayZeroMonth &&
                           calendar.wDay == kDayZeroDay);
    const bool hasTime = calendar.wHour != 0 || calendar.wMinute != 0 || calendar.wSecond != 0;
    char part[128];
    if (hasDate || !hasTime) {
        const std::string format = FourDigitYearFormat();
        if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &calendar, format.c_str(), part, sizeof part) == 0) {
            return false;
        }
        text = part;
    }
    if (hasTime) {
        if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &calendar, nullptr, part, sizeof part) == 0) {
            return false;
        }
        text += text.empty() ? "" : " ";
        text += part;
    }
    return true;
}

// The user's text read back through the OLE conversion of the same locale.
bool ParseLocalText(const char* text, SYSTEMTIME& calendar)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    DATE date = 0;
    return SUCCEEDED(VarDateFromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &date)) &&
        VariantTimeToSystemTime(date, &calendar);
}

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
        a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

bool ToFileTime(const SYSTEMTIME& calendar, FILETIME& time)
{
    if (!SystemTimeToFileTime(&calendar, &time)) {
        time = FILETIME{};
        return false;
    }
    return true;
}

} // namespace

bool FileTimeToStoredText(const FILETIME& time, std::string& text)
{
    text.clear();
    SYSTEMTIME calendar{};
    DATE date = 0;
    // Only times with an OLE date are stored: those are the ones that read back.
    if (!FileTimeToSystemTime(&time, &calendar) || !SystemTimeToVariantTime(&calendar, &date)) {
        return false;
    }
    calendar.wMilliseconds = 0;
    if (!FormatLocalText(calendar, text)) {
        text.clear();
        return false;
    }
    // Some users' time formats (a period between hours and minutes, the AM/PM mark
    // first) do not read back through the conversion, and one without seconds loses
    // them: such a time is kept in SQLite's form, which reads back under any locale.
    SYSTEMTIME back{};
    if (!ParseLocalText(text.c_str(), back) || !SameSecond(calendar, back)) {
        char sqliteText[32];
        std::snprintf(sqliteText, sizeof sqliteText, kSqliteTimeFormat, calendar.wYear, calendar.wMonth, calendar.wDay,
                      calendar.wHour, calendar.wMinute, calendar.wSecond);
        text = sqliteText;
    }
    return true;
}

bool StoredTextToFileTime(const char* text, FILETIME& time)
{
    time = FILETIME{};
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    SYSTEMTIME calendar{};
    if (!ParseSqliteTime(text, calendar, true) && !ParseLocalText(text, calendar) && !ParseSqliteTime(text, calendar)) {
        return false;
    }
    return ToFileTime(calendar, time);
}

bool SqliteTextToFileTime(const char* text, FILETIME& time)
{
    time = FILETIME{};
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    SYSTEMTIME calendar{};
    // The statements write SQLite's own form; a text from elsewhere gets the locale's
    // reading.
    if (!ParseSqliteTime(text, calendar) && !ParseLocalText(text, calendar)) {
        return false;
    }
    return ToFileTime(calendar, time);
}
