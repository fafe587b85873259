#pragma once
// What File > Import does around its window: the frame's part after the window
// ends with OK. Apart from the frame so that a test can run it over its own
// application object, servers and folder choice.

#include <windows.h>

#include <functional>
#include <string>

#include "console/transfers/TransferServices.h"
#include "console/frame/ImportedUsers.h"

class CVOSApp;
class CSnapinMgr;

struct ImportWindowTargets {
    TransferServices services;
    // The window's servers and caption; the privilege object reloaded after the
    // import, the signed-in user and the current group.
    CVOSApp* app = nullptr;
    // Makes every snap-in load the group anew.
    std::function<void(const std::string& group)> setGroup;
};

// Runs the import window owned by owner; after OK takes the console's users the
// import brought (TakeImportedUsers) and makes the snap-ins load the current group
// anew. Boxes are owned by frame.
void RunImportWindow(const ImportWindowTargets& targets, HWND frame, HWND owner);

// The services of the export and import windows over the loaded snap-ins' settings
// files (none without a host), the shell's folder browser and the disk's free space.
TransferServices SnapinTransferServices(CSnapinMgr* snapins);
