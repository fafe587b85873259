#include "complist/StoredTimes.h"

#include <oleauto.h>

#include <cstdio>

namespace {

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

// SQLite's own "YYYY-MM-DD HH:MM:SS": read directly when the locale's parser refuses it.
bool ParseSqliteTime(const char* text, SYSTEMTIME& time)
{
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text, "%4u-%2u-%2u %2u:%2u:%2u", &year, &month, &day, &hour, &minute, &second) != 6) {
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

} // namespace

bool FileTimeToStoredText(const FILETIME& time, std::string& text)
{
    text.clear();
    SYSTEMTIME calendar{};
    DATE date = 0;
    if (!FileTimeToSystemTime(&time, &calendar) || !SystemTimeToVariantTime(&calendar, &date)) {
        return false;
    }
    Bstr wide;
    if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, wide.Out())) || wide.Get() == nullptr) {
        return false;
    }
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.Get(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return false;
    }
    text.assign(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.Get(), -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<size_t>(length) - 1);
    return true;
}

bool StoredTextToFileTime(const char* text, FILETIME& time)
{
    time = FILETIME{};
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    SYSTEMTIME calendar{};
    bool parsed = false;
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length > 0) {
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
        DATE date = 0;
        parsed = SUCCEEDED(VarDateFromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &date)) &&
                 VariantTimeToSystemTime(date, &calendar);
    }
    if (!parsed && !ParseSqliteTime(text, calendar)) {
        return false;
    }
    if (!SystemTimeToFileTime(&calendar, &time)) {
        time = FILETIME{};
        return false;
    }
    return true;
}
