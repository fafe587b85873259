/*
 * Converts the update interval between stored milliseconds and typed minutes. ParseIntervalText
 * reads the text through LeadingNumber and checks the range, and IntervalText turns milliseconds
 * back into minutes.
 */
#include "console/storage/UpdateInterval.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr DWORD kMillisecondsPerMinute = 60 * 1000;

// atoi's reading without its undefined overflow: a number too long to hold stays
// far outside the range.
long long LeadingNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Digits stop counting once the value reaches 1000000000, so "99999999999" stays at least
        // that large and is refused rather than wrapping into the range.
        if (value < 1000000000LL)
            value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

} // namespace

std::string IntervalText(DWORD milliseconds)
{
    // Truncates to whole minutes: 90000 ms gives 1.
    const int minutes = milliseconds == 0 ? kNoIntervalMinutes
                                          : static_cast<int>(static_cast<LONG>(milliseconds) / 60 / 1000);
    char text[16];
    std::snprintf(text, sizeof text, "%d", minutes);
    return text;
}

IntervalEntry ParseIntervalText(const std::string& text)
{
    const long long minutes = LeadingNumber(text);
    IntervalEntry entry;
    if (minutes == kNoIntervalMinutes) {
        entry.accepted = true;
        entry.milliseconds = 0;
    } else if (minutes >= kMinIntervalMinutes && minutes <= kMaxIntervalMinutes) {
        entry.accepted = true;
        // " +15x" reads as 15 and is stored as 900000 ms.
        entry.milliseconds = static_cast<DWORD>(minutes) * kMillisecondsPerMinute;
    } else {
        // "120" resets to "60", while "abc" (read as 0) and "-5" reset to "1".
        entry.resetText = minutes > kMaxIntervalMinutes ? "60" : "1";
    }
    return entry;
}
