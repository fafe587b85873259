#pragma once
// The interval of the check for updated files: stored in milliseconds (0 = none),
// shown and typed in whole minutes, -1 standing for none.

#include <windows.h>

#include <string>

inline constexpr int kMinIntervalMinutes = 1;
inline constexpr int kMaxIntervalMinutes = 60;
inline constexpr int kNoIntervalMinutes = -1;

// "%d" of the whole minutes, "-1" for none.
std::string IntervalText(DWORD milliseconds);

struct IntervalEntry {
    bool accepted = false;
    DWORD milliseconds = 0;          // when accepted
    const char* resetText = nullptr; // when refused: "60" above the range, else "1"
};

// A typed interval, read as the C library's atoi reads a number (leading blanks, a
// sign, digits up to the first other character; none = 0): -1 and 1 to 60 accepted.
IntervalEntry ParseIntervalText(const std::string& text);
