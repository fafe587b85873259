#pragma once
// One file of a copy list: where it comes from and where it goes. The export window
// fills source with a storage name and destination with a local path, the import
// window the other way round; the file copy only reads the list.

#include <cstddef>
#include <string>

inline constexpr std::size_t kCopyTextSize = 260;

struct FileCopyPair {
    char source[kCopyTextSize] = {};
    char destination[kCopyTextSize] = {};
};

static_assert(sizeof(FileCopyPair) == 520, "two fixed 260-byte texts");

// Copies text into a field whole, or leaves the field empty and answers false when
// it would not fit: a cut path names another file.
bool SetCopyText(char (&field)[kCopyTextSize], const std::string& text);
