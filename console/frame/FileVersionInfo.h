// What the File Versions dialog tells about one file: when it was last written and
// which file version its version resource names.
#pragma once

#include <string>

inline constexpr char kFileNotFoundText[] = "*** File Not Found ***";
// Shown where a component or a file has no version to give.
inline constexpr char kNotAvailableText[] = "n/a";

// folder followed by name ("%s%s"). False when the path would not fit a MAX_PATH
// buffer: such a file is reported as not found rather than looked up under a cut
// path, which could be some other file.
bool JoinFolderAndName(const std::string& folder, const std::string& name, std::string& path);

// The last-write time in local time as "MM/DD/YYYY hh:mm:ss" (24-hour clock), or
// kFileNotFoundText when the file does not open for reading or its time cannot be
// read. Others may go on reading and writing the file meanwhile.
std::string FileTimeStampText(const std::string& path);

// The "FileVersion" string of the file's version resource under the user's default
// language with code page 1252, else 1200; kNotAvailableText when there is none.
// No other language of the file is tried.
std::string FileVersionText(const std::string& path);
