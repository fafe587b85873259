// Schedule times under the user's own date formats: whatever the short date format,
// a stored time reads back as itself, and the "no date" value as 0.
#include "complist/ComputerList.h"
#include "complist/StoredTimes.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/LocalTimes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One of the user's formats (the short date format unless told) for one scope, the
// old one put back at its end.
class UserShortDateFormat {
public:
    explicit UserShortDateFormat(const char* format, LCTYPE which = LOCALE_SSHORTDATE) : which_(which)
    {
        GetLocaleInfoA(LOCALE_USER_DEFAULT, which_, old_, sizeof old_);
        set_ = SetLocaleInfoA(LOCALE_USER_DEFAULT, which_, format) != FALSE;
    }
    ~UserShortDateFormat()
    {
        if (set_) {
            SetLocaleInfoA(LOCALE_USER_DEFAULT, which_, old_);
        }
    }
    UserShortDateFormat(const UserShortDateFormat&) = delete;
    UserShortDateFormat& operator=(const UserShortDateFormat&) = delete;
    bool IsSet() const { return set_; }

private:
    LCTYPE which_;
    char old_[80] = {};
    bool set_ = false;
};

struct FormatCase {
    const char* format;
    const char* noDate;   // the text of FILETIME 0
    const char* farDate;  // 30 June 2075, 18:05
    const char* earlyDay; // 3 February 2026, midnight: day and month must not swap
};

class StoredTimesUnderFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(StoredTimesUnderFormat, TimesKeepFourDigitYearsAndReadBackAsThemselves)
{
    // The test's environment pins the process to the C locale, which Wine maps to
    // English (United States); only the short date format changes.
    ASSERT_EQ(0x0409u, GetUserDefaultLCID());
    const FormatCase& c = GetParam();
    UserShortDateFormat format(c.format);
    ASSERT_TRUE(format.IsSet());

    const struct {
        FILETIME time;
        std::string text;
    } times[] = {
        {FILETIME{}, c.noDate},
        {LocalTime(2075, 6, 30, 18, 5, 0), std::string(c.farDate) + " 6:05:00 PM"},
        {LocalTime(2026, 2, 3, 0, 0, 0), c.earlyDay},
        {LocalTime(1899, 12, 30, 12, 30, 15), "12:30:15 PM"},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.text);
        std::string text;
        ASSERT_TRUE(FileTimeToStoredText(t.time, text));
        EXPECT_EQ(t.text, text);
        FILETIME back{1, 1};
        ASSERT_TRUE(StoredTextToFileTime(text.c_str(), back));
        EXPECT_TRUE(SameTime(t.time, back));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, StoredTimesUnderFormat,
                         testing::Values(FormatCase{"M/d/yyyy", "1/1/1601", "6/30/2075", "2/3/2026"},
                                         FormatCase{"M/d/yy", "1/1/1601", "6/30/2075", "2/3/2026"},
                                         FormatCase{"dd.MM.yy", "01.01.1601", "30.06.2075", "03.02.2026"},
                                         FormatCase{"d/M/yyyy", "1/1/1601", "30/6/2075", "3/2/2026"},
                                         FormatCase{"dd/MM/yy", "01/01/1601", "30/06/2075", "03/02/2026"},
                                         FormatCase{"yy-MM-dd", "1601-01-01", "2075-06-30", "2026-02-03"}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             std::string name;
                             for (const char* at = info.param.format; *at; ++at) {
                                 const char c = *at;
                                 name += c == '.' ? "_dot_"
                                     : c == '/'   ? "_slash_"
                                     : c == '-'   ? "_dash_"
                                                  : std::string(1, c);
                             }
                             return name;
                         });

// Users whose time format the text-to-date conversion cannot read back (the period
// as time separator, the AM/PM mark before the time): their times still come back as
// themselves, and none as "no date".
struct TimeFormatCase {
    const char* date;
    const char* time;
};

void PrintTo(const TimeFormatCase& c, std::ostream* out)
{
    *out << "date '" << c.date << "', time '" << c.time << "'";
}

class StoredTimesUnderTimeFormat : public testing::TestWithParam<TimeFormatCase> {};

TEST_P(StoredTimesUnderTimeFormat, TimesReadBackAsThemselves)
{
    UserShortDateFormat date(GetParam().date);
    UserShortDateFormat time(GetParam().time, LOCALE_STIMEFORMAT);
    ASSERT_TRUE(date.IsSet());
    ASSERT_TRUE(time.IsSet());
    const FILETIME times[] = {
        FILETIME{},
        LocalTime(2075, 6, 30, 18, 5, 7),
        LocalTime(2026, 2, 3, 0, 0, 0),
        LocalTime(1899, 12, 30, 22, 15, 30),
    };
    for (const FILETIME& t : times) {
        std::string text;
        ASSERT_TRUE(FileTimeToStoredText(t, text));
        SCOPED_TRACE(text);
        FILETIME back{1, 1};
        EXPECT_TRUE(StoredTextToFileTime(text.c_str(), back));
        EXPECT_TRUE(SameTime(t, back));
    }
}

INSTANTIATE_TEST_SUITE_P(TimeFormats, StoredTimesUnderTimeFormat,
                         testing::Values(TimeFormatCase{"d.M.yyyy", "H.mm.ss"},
                                         TimeFormatCase{"dd.MM.yyyy", "HH.mm.ss"},
                                         TimeFormatCase{"yyyy-MM-dd", "tt h:mm:ss"},
                                         TimeFormatCase{"M/d/yyyy", "h:mm:ss tt"}));

TEST(StoredTimes, SchedulesWithoutEndDateStayWithoutOneUnderTwoDigitYears)
{
    UserShortDateFormat format("M/d/yy");
    ASSERT_TRUE(format.IsSet());
    vos_test::TempFolder folder{"storedtimes"};
    vos_test::DataFolderHost host{folder.path() + "\\"};
    IComputerList2* store = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList2(&store, &host));
    ASSERT_EQ(S_OK, store->Open("times.db"));

    DowntimeSchedule schedule{};
    schedule.status = 1;
    schedule.start_date = LocalTime(2075, 1, 15, 0, 0, 0);
    schedule.disable_time = LocalTime(1899, 12, 30, 22, 0, 0);
    schedule.enable_time = LocalTime(1899, 12, 30, 6, 0, 0);
    schedule.recurrence = 1;
    long downId = 0;
    ASSERT_EQ(S_OK, store->AddDowntimeSchedule("PC", &schedule, &downId));
    DowntimeSchedule* read = nullptr;
    ASSERT_EQ(S_OK, store->GetDowntimeSchedule("PC", downId, &read));
    EXPECT_TRUE(SameTime(FILETIME{}, read->expire_date));
    EXPECT_TRUE(SameTime(schedule.start_date, read->start_date));
    EXPECT_TRUE(SameTime(schedule.disable_time, read->disable_time));
    EXPECT_TRUE(SameTime(schedule.enable_time, read->enable_time));
    store->FreeDowntimeSchedule(read);
    DestroyComputerList2(store);
}

} // namespace
