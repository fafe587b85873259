// The sample snap-in's settings: one text per group, kept in the group's file
// (group name + ".sps"), and one text for all groups, kept in "sample.glb", both
// in the console's storage location.
#pragma once

#include <string>

class IFileObjects;

namespace sample {

inline constexpr char kGroupFileExtension[] = ".sps";
inline constexpr char kGlobalFileName[] = "sample.glb";

struct Settings {
    std::string greeting; // this group's
    std::string note;     // all groups'
};

// Reads both files; a file that does not exist reads as an empty text. False when
// the storage cannot be had or a file fails to read.
bool LoadSettings(IFileObjects* files, const std::string& group, Settings& settings);
// Writes both files; false at the first failure.
bool SaveSettings(IFileObjects* files, const std::string& group, const Settings& settings);

} // namespace sample
