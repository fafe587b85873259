// The names of the copy's temporary files and of an export's private folders, made
// in one place and recognised in one place: an export takes away only what carries
// a name it makes itself.
#pragma once

#include <cstddef>
#include <string>

// The start of every temporary name, also of the private staging file's.
inline constexpr char kTemporaryPrefix[] = "~vos";

// A temporary name made from value that fits in room characters: "~vos" and value in
// base 36 and ".tmp" where that fits. GetTempFileName wants 14 characters of room
// after the folder, more than a deep folder whose files still fit in MAX_PATH
// leaves, so the name shrinks to the room there is, down to "~" beside a
// one-character name.
std::string TemporaryName(std::size_t room, unsigned value);

// True for a name TemporaryName makes whole, exactly as it makes it: "~vos", one to
// seven lower-case base-36 digits, ".tmp".
bool IsTemporaryName(const std::string& name);
