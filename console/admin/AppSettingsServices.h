#pragma once
// The settings windows' services taken from the console's application object.

#include "console/admin/SettingsServices.h"

class CVOSApp;

// The app's two servers, title, log and per-user values; valid while app lives.
SettingsServices SettingsServicesOf(CVOSApp& app);
