#pragma once
// Where the console keeps its settings, and the size of the texts that cross an
// interface without one.

#include <windows.h>

// Registry homes of the console's settings.
inline constexpr char kUserSettingsKey[] = "SOFTWARE\\Kestrane\\VOS";
inline constexpr char kMachineSettingsKey[] = "SOFTWARE\\Kestrane";
inline constexpr char kRuntimeSettingsKey[] = "SOFTWARE\\Kestrane\\VTRN";

// Buffers of this size hold texts that cross an interface without a size.
inline constexpr DWORD kTextBufferSize = 260;
