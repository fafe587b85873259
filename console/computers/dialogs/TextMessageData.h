// The data of a "Send Text Message" operation, as the client runtime reads it:
// little-endian words 1, kind, options, 0, 0, the text's length n, then the n bytes
// of the text without a NUL, then a zero word (28 + n bytes).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Kinds (the dialog's radio buttons) and the option bits.
inline constexpr long kTextMessageKinds[] = {1, 2, 4};
inline constexpr long kTextMessageBaseOption = 1;
inline constexpr long kTextMessageCheckedOption = 16;

std::vector<BYTE> BuildTextMessageData(const std::string& text, long kind, long options);
