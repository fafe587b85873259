// The update interval between its stored milliseconds and the minutes the user sees.
#include "console/storage/UpdateInterval.h"

#include <gtest/gtest.h>

namespace {

// Milliseconds become whole minutes by truncation, so 90000 shows "1" and 59999 shows "0". A
// stored 0 shows "-1".
TEST(UpdateInterval, StoredMillisecondsShowAsWholeMinutes)
{
    const struct {
        DWORD milliseconds;
        const char* shown;
    } cases[] = {
        {0, "-1"}, {59999, "0"}, {60000, "1"}, {90000, "1"}, {3600000, "60"}, {7200000, "120"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, IntervalText(c.milliseconds)) << c.milliseconds;
}

// A typed "-1" stores 0 ms. Otherwise minutes times 60000 is stored: a leading space, a plus sign
// or a leading zero is accepted, and letters after the digits are ignored, so "12abc" stores
// 720000.
TEST(UpdateInterval, TypedMinutesInRangeAreStoredInMilliseconds)
{
    const struct {
        const char* typed;
        DWORD milliseconds;
    } cases[] = {
        {"-1", 0}, {"1", 60000}, {"60", 3600000}, {" 5", 300000}, {"+7", 420000}, {"12abc", 720000}, {"01", 60000},
    };
    for (const auto& c : cases) {
        const IntervalEntry entry = ParseIntervalText(c.typed);
        EXPECT_TRUE(entry.accepted) << c.typed;
        EXPECT_EQ(c.milliseconds, entry.milliseconds) << c.typed;
    }
}

// Refused text comes with the bound nearer to it. 0 and negatives other than -1 reset to "1", and
// 61 resets to "60". Text with no digits, an empty string or a lone "-" resets to "1". Numbers too
// large for any DWORD still reset to the bound on their side.
TEST(UpdateInterval, TypedMinutesOutOfRangeAreRefusedWithTheNearestBound)
{
    const struct {
        const char* typed;
        const char* reset;
    } cases[] = {
        {"0", "1"},
        {"61", "60"},
        {"-5", "1"},
        {"abc", "1"},
        {"", "1"},
        {"-", "1"},
        {"99999999999999999999", "60"},
        {"-99999999999999999999", "1"},
    };
    for (const auto& c : cases) {
        const IntervalEntry entry = ParseIntervalText(c.typed);
        EXPECT_FALSE(entry.accepted) << c.typed;
        ASSERT_NE(nullptr, entry.resetText) << c.typed;
        EXPECT_STREQ(c.reset, entry.resetText) << c.typed;
    }
}

} // namespace
