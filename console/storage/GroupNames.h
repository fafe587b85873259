// The rules of group names in the Group Manager and the dialogs around it.
#pragma once

#include <windows.h>

#include <string>

// The longest group name at all, as much as a path the storage opens can hold; the
// extensions of the group's settings files may leave it less
// (GroupSettingsFiles::MaxGroupNameLength).
inline constexpr int kMaxGroupNameLength = MAX_PATH - 1;

// False when the text holds any of \ / : * ? " < > | ; an empty text passes.
bool IsAllowedGroupName(const char* name);

// Group names are one name whatever their letter case (multibyte, locale-aware).
bool SameGroupName(const std::string& a, const std::string& b);

// The same text for every spelling of one group name, for sets and maps.
std::string GroupNameKey(const std::string& name);

// True when a file named `stem` plus any extension would open a device instead of
// a file: the part before the first dot, trailing blanks dropped, is CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM0 to COM9 or LPT0 to LPT9 (also with a superscript 1
// to 3), in any letter case.
bool IsDeviceFileStem(const std::string& stem);

// Told when a typed name holds characters that the console's 8-bit code page lacks.
inline constexpr char kUnstorableGroupNameText[] =
    "The name cannot be stored in the console's code page: a group name can hold only characters of that code page.";

// False when the text typed into window holds a character that the console's ANSI
// code page cannot store: the console would see it as "?" or as a look-alike letter,
// never as typed.
bool WindowTextFitsCodePage(HWND window);
