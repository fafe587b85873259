#pragma once
// What File > Import does around its window: the frame's part after the window
// ends with OK. Apart from the frame so that a test can run it over its own
// application object, servers and folder choice.

#include <windows.h>

#include <functional>
#include <string>

#include "console/admin/TransferServices.h"

class CVOSApp;

// The console's users could not be loaded after an import.
inline constexpr char kImportedUsersPutBackText[] =
    "The imported console users could not be loaded, so the earlier \"dunmgr.ad\" was put back. The console goes on "
    "with its users as they were, and you stay signed in.";
inline constexpr char kImportedUsersNotPutBackText[] =
    "The imported console users could not be loaded, and the earlier \"dunmgr.ad\" could not be put back. The "
    "console goes on with its users as they were until it ends, but VOS will not start on this storage location "
    "until a readable \"dunmgr.ad\" is there again.";
// The imported users loaded, but nobody signed in to them.
inline constexpr char kSignedOutText[] =
    "The console's users were replaced by the import, and nobody is signed in to them now.\n"
    "Every command that needs a privilege is refused until VOS is started again.";
inline constexpr char kSignInAgainPrompt[] = "The console's users were imported. Sign in again";

struct ImportWindowTargets {
    TransferServices services;
    // The window's servers and caption; the privilege object reloaded after the
    // import, the signed-in user and the current group.
    CVOSApp* app = nullptr;
    // Makes every snap-in load the group anew.
    std::function<void(const std::string& group)> setGroup;
};

// Runs the import window owned by owner; after OK reloads the console's users when
// the import brought new ones (putting the old file back should they not load) and
// makes the snap-ins load the current group anew. Boxes are owned by frame.
void RunImportWindow(const ImportWindowTargets& targets, HWND frame, HWND owner);
