#pragma once
// The text of the WM_SETTINGCHANGE that the console sends to every window inside its
// MDI client, snap-ins' windows too, once it has moved to another storage location:
// each window reads what it shows from the new location.

inline constexpr char kStorageSettingsChangeText[] = "KRCStorageSettings";
