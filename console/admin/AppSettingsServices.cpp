// The console's own services for the settings windows.
#include "console/admin/AppSettingsServices.h"

#include "console/app/RegistryValues.h"
#include "console/app/VOSApp.h"

SettingsServices SettingsServicesOf(CVOSApp& app)
{
    // Each lambda captures app by reference, so these services may be called only while app lives.
    SettingsServices services;
    services.fileObjects = app.FileObjects();
    services.privileges = app.Privileges();
    services.title = app.Title();
    services.log = [&app](const char* line) { app.Log(line); };
    services.readUserValue = [&app](const char* name, void* buffer, DWORD size) {
        return app.ReadUserValue(name, buffer, size);
    };
    services.writeUserValue = [&app](const char* name, const void* data, DWORD size) {
        return app.WriteUserValue(name, data, size);
    };
    // Deleting a value bypasses app and removes it directly from the current user's settings key
    // in the registry.
    services.deleteUserValue = [](const char* name) {
        return DeleteRegistryValue(HKEY_CURRENT_USER, kUserSettingsKey, name);
    };
    return services;
}
