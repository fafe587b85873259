// The rules of group names in the Group Manager and the dialogs around it.
#pragma once

#include <string>

// False when the text holds any of \ / : * ? " < > | ; an empty text passes.
bool IsAllowedGroupName(const char* name);

// Group names are one name whatever their letter case (multibyte, locale-aware).
bool SameGroupName(const std::string& a, const std::string& b);

// The same text for every spelling of one group name, for sets and maps.
std::string GroupNameKey(const std::string& name);

// True when a file named `stem` plus any extension would open a device instead of
// a file (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, any letter case, also
// with trailing blanks or dots, which Windows drops).
bool IsDeviceFileStem(const std::string& stem);
