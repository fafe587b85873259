#pragma once
// What the console does once the storage-location settings moved it to another
// location: the group check with its question, the file-objects object handed to
// every snap-in again, every window told (WM_SETTINGCHANGE "KRCStorageSettings"),
// and the status panes recomputed. The frame's windows are found from its handle.

#include <windows.h>

#include "outside/StorageSettingsChange.h"

class CVOSApp;
class CSnapinMgr;

void FollowStorageLocationChange(CVOSApp& app, CSnapinMgr& snapins, HWND frame);

// Sends WM_SETTINGCHANGE with "KRCStorageSettings" to every window inside the MDI
// client, its children's children too.
void NotifyWindowsInside(HWND mdiClient);
