// Texts and bytes the Computer Manager makes without a window: schedule columns,
// operation status, application names, text-message data, the built-in items.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/OperationStatus.h"
#include "console/computers/ScheduleFormat.h"
#include "console/computers/dialogs/TextMessageData.h"

namespace {

struct PatternCase {
    long recurrence;
    long mask;
    const char* text;
};

class RecurrencePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(RecurrencePattern, Text)
{
    // Starts with leftover text, so the expectation also proves the function replaces the string
    // rather than appending to it.
    std::string text = "stale";
    FormatRecurrencePattern(GetParam().recurrence, GetParam().mask, text);
    EXPECT_EQ(GetParam().text, text);
}

// Recurrence 1 ignores the mask; recurrence 2 names days by bit, Mon at 0x01 up to Sun at 0x40, so
// 0x15 sets Mon, Wed and Fri; three or more days get commas and ", and"; any other recurrence is
// "Unknown".
INSTANTIATE_TEST_SUITE_P(Table, RecurrencePattern,
                         ::testing::Values(PatternCase{1, 0, "Daily"}, PatternCase{1, 0x7F, "Daily"},
                                           PatternCase{2, 0, "Every"}, PatternCase{2, 0x01, "Every Mon"},
                                           PatternCase{2, 0x40, "Every Sun"}, PatternCase{2, 0x05, "Every Mon and Wed"},
                                           PatternCase{2, 0x60, "Every Sat and Sun"},
                                           PatternCase{2, 0x15, "Every Mon, Wed, and Fri"},
                                           PatternCase{2, 0x7F, "Every Mon, Tue, Wed, Thu, Fri, Sat, and Sun"},
                                           PatternCase{0, 0x01, "Unknown"}, PatternCase{3, 0, "Unknown"}));

// Builds a FILETIME for noon on the given date straight from the calendar fields, with no
// time-zone conversion.
FILETIME LocalDate(WORD year, WORD month, WORD day)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = 12;
    FILETIME value{};
    SystemTimeToFileTime(&time, &value);
    return value;
}

TEST(RecurrenceRange, WithoutEndDateNamesTheStartOnly)
{
    const FILETIME start = LocalDate(2026, 3, 9);
    std::string date;
    FormatLocalFileTime(start, date, kShortDate);
    ASSERT_FALSE(date.empty());
    std::string text;
    // An all-zero end time selects the open-ended text.
    FormatRecurrenceRange(start, FILETIME{}, text);
    EXPECT_EQ("Start on " + date + " with no end date", text);
}

TEST(RecurrenceRange, WithEndDateNamesBoth)
{
    const FILETIME start = LocalDate(2026, 3, 9);
    const FILETIME end = LocalDate(2026, 4, 30);
    std::string from, to, text;
    FormatLocalFileTime(start, from, kShortDate);
    FormatLocalFileTime(end, to, kShortDate);
    // Guards that the two dates format differently, so a swapped start and end would be caught.
    ASSERT_NE(from, to);
    FormatRecurrenceRange(start, end, text);
    EXPECT_EQ("From " + from + " to " + to, text);
}

TEST(LocalFileTime, ShowsTheStoredWallClockTime)
{
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 15;
    time.wHour = 17;
    time.wMinute = 45;
    FILETIME local{};
    ASSERT_TRUE(SystemTimeToFileTime(&time, &local));
    char expected[64] = "";
    // The expected text is the user locale's time format without seconds for the same fields, so
    // the FILETIME must be shown as stored, with no zone shift.
    ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, expected, sizeof(expected)), 0);
    std::string text;
    FormatLocalFileTime(local, text, kShortTime);
    EXPECT_EQ(expected, text);
}

TEST(ScheduleStatus, Texts)
{
    EXPECT_EQ("Schedule in Effect", ScheduleStatusText(1));
    EXPECT_EQ("Schedule Not in Effect", ScheduleStatusText(0));
    // Only 1 and 0 have texts; any other value gives "Unknown".
    EXPECT_EQ("Unknown", ScheduleStatusText(2));
}

TEST(OperationStatus, Texts)
{
    EXPECT_EQ("Pending", GetOperationStatusText(1));
    EXPECT_EQ("Executing", GetOperationStatusText(2));
    EXPECT_EQ("Completed", GetOperationStatusText(4));
    EXPECT_EQ("Cancelled", GetOperationStatusText(8));
    // Only the exact values 1, 2, 4 and 8 have texts: 3, which combines two of them, and 0 both
    // give "Unknown".
    EXPECT_EQ("Unknown", GetOperationStatusText(3));
    EXPECT_EQ("Unknown", GetOperationStatusText(0));
}

TEST(ApplicationName, Table)
{
    // Ids 1 to 11 have names except 5; 5, 0, 12 and -1 give "Unknown".
    const std::pair<long, const char*> table[] = {
        {1, "Tarrowen"},         {2, "Astelline"}, {3, "Pennoral"}, {4, "Quorvane"}, {5, "Unknown"},
        {6, "Moravik"},          {7, "Zentrivo"},  {8, "Cadreth"},  {9, "Lumbrick"}, {10, "Velmora Ostrelle"},
        {11, "Velmora Tervane"}, {0, "Unknown"},   {12, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [id, name] : table) {
        std::string text;
        GetApplicationName(id, text);
        EXPECT_EQ(name, text) << id;
    }
}

// Lays each value out as four bytes, low byte first: 17 becomes 11 00 00 00 in hex.
std::vector<BYTE> Words(std::initializer_list<unsigned long> words)
{
    std::vector<BYTE> bytes;
    for (unsigned long word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<BYTE>(word >> shift));
    }
    return bytes;
}

TEST(TextMessage, EmptyTextIs28Bytes)
{
    // Seven words, 28 bytes: 1, the two arguments, two zero words, a zero text length, then the
    // closing zero word.
    EXPECT_EQ(Words({1, 1, 1, 0, 0, 0, 0}), BuildTextMessageData("", 1, 1));
}

TEST(TextMessage, TextBetweenItsLengthAndAZeroWord)
{
    // The text "Hello" follows its length word with no NUL of its own and ends with a zero word,
    // giving 24 + 5 + 4 = 33 bytes.
    std::vector<BYTE> expected = Words({1, 2, 17, 0, 0, 5});
    for (char c : std::string("Hello"))
        expected.push_back(static_cast<BYTE>(c));
    const std::vector<BYTE> tail = Words({0});
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, BuildTextMessageData("Hello", 2, 17));
}

// Checks each built-in record carries store id 0 and zero bytes after its name and description,
// that eight of them are operations, and the last record's fields.
TEST(BuiltInItems, FifteenRecordsZeroPaddedWithStoreAssignedIds)
{
    const SchemaItem* items = BuiltInSchemaItems();
    int operations = 0;
    for (int i = 0; i < kBuiltInSchemaItemCount; ++i) {
        const SchemaItem& item = items[i];
        EXPECT_EQ(0, item.schema_id);
        const size_t nameLength = std::strlen(item.name);
        // Every byte past the terminator must be zero, so whole-record byte comparisons elsewhere
        // do not depend on padding text.
        for (size_t b = nameLength; b < sizeof(item.name); ++b)
            ASSERT_EQ(0, item.name[b]) << item.name;
        const size_t descriptionLength = std::strlen(item.description);
        for (size_t b = descriptionLength; b < sizeof(item.description); ++b)
            ASSERT_EQ(0, item.description[b]) << item.description;
        operations += item.type == SchemaItemOperation ? 1 : 0;
    }
    EXPECT_EQ(8, operations);
    EXPECT_STREQ("Current User", items[0].name);
    EXPECT_STREQ("Send Text Message", items[14].name);
    EXPECT_EQ(kInputTextMessage, items[14].flags);
    EXPECT_EQ(7, items[14].id);
    EXPECT_EQ(11, items[14].app_id);
}

TEST(BuiltInItems, EveryRecordWholeFieldByField)
{
    struct Row {
        long type;
        long id;
        long appId;
        long flags;
        const char* name;
        const char* description;
    };
    const Row table[] = {
        {0, 6, 4, 0, "Current User", "User currently logged on the computer"},
        {0, 2, 11, 0, "VTRN Version", "Version of the Velmora Tervane installed on the computer"},
        {0, 5, 4, 0, "Operating System", "Operating system installed on the computer"},
        {0, 4, 4, 0, "IP Address", "TCP/IP address of the computer"},
        {0, 8, 4, 0, "MAC Address", "MAC address of the computer"},
        {0, 10, 4, 0, "Computer Make", "Make of the computer"},
        {0, 11, 4, 0, "Computer Model", "Model of the computer"},
        {1, 4, 11, 0, "Update Settings Now", "Forces computer to reload settings immediately"},
        {1, 1, 11, 0, "Restart Computer", "Restarts the computer"},
        {1, 2, 11, 0, "Shutdown Computer", "Shuts the computer down"},
        {1, 3, 11, 0, "Logoff Computer", "Logs off the current user"},
        {1, 5, 11, 2, "Start a program already on remote computer", "Runs a program as the currently logged in user"},
        {1, 6, 11, 1, "Copy EXE or MSI and run as current user",
         "Copies a program to the remote computer and runs it as the currently logged in user"},
        {1, 8, 11, 1, "Copy EXE or MSI and run as Local System",
         "Copies a program to the remote computer and runs it as the Local System with no security"},
        {1, 7, 11, 8, "Send Text Message", "Sends a text message to the remote computer"},
    };
    // Ties the table's length to the built-in count at compile time, so adding or removing a
    // record without updating the table does not build.
    static_assert(std::size(table) == kBuiltInSchemaItemCount);
    const SchemaItem* items = BuiltInSchemaItems();
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].name);
        SchemaItem expected{};
        expected.type = table[i].type;
        expected.id = table[i].id;
        expected.app_id = table[i].appId;
        expected.flags = table[i].flags;
        // Copies the text without its terminator; the zero-initialised record supplies the
        // trailing zeros, as the built-in records must hold.
        std::memcpy(expected.name, table[i].name, std::strlen(table[i].name));
        std::memcpy(expected.description, table[i].description, std::strlen(table[i].description));
        EXPECT_EQ(expected.type, items[i].type);
        EXPECT_EQ(0, items[i].schema_id);
        EXPECT_EQ(expected.id, items[i].id);
        EXPECT_EQ(expected.app_id, items[i].app_id);
        EXPECT_EQ(expected.flags, items[i].flags);
        EXPECT_EQ(0, std::memcmp(expected.name, items[i].name, sizeof(expected.name)));
        EXPECT_EQ(0, std::memcmp(expected.description, items[i].description, sizeof(expected.description)));
        EXPECT_EQ(0, std::memcmp(expected.reserved, items[i].reserved, sizeof(expected.reserved)));
        // The final comparison covers the whole record, so any byte no single field check above
        // reaches must match too.
        EXPECT_EQ(0, std::memcmp(&expected, &items[i], sizeof(SchemaItem)));
    }
}

} // namespace
