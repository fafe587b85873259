// Entries to the windows of their own that the main frame's menu opens. Each window
// brings its own run here; until it exists, its command does nothing.
#include "console/frame/FrameCommands.h"

#include "console/storage/NetworkSettingsDlg.h"
#include "console/storage/ReplicationOffer.h"
#include "console/app/VOSApp.h"
#include "console/frame/AboutDlg.h"
#include "console/frame/CurrentUserDlg.h"
#include "console/frame/ProgramSnapins.h"
#include "console/frame/StorageLocationChange.h"

void RunStorageSettingsWindow(HWND frame, HWND owner)
{
    CNetworkSettingsDlg dialog(theApp);
    if (dialog.DoModal(owner) == IDOK)
        FollowStorageLocationChange(theApp, TheSnapinMgr(), frame);
}

void RunReplicationWindow(HWND, HWND owner)
{
    RunReplicationCommand(theApp, owner);
}

void RunAboutBox(HWND, HWND owner)
{
    CAboutDlg about(TheSnapinMgr());
    about.DoModal(owner);
}

void RunCurrentUserWindow(HWND, HWND owner)
{
    CCurrentUserDlg currentUser(theApp.FileObjects(), IsUserAdmin);
    currentUser.DoModal(owner);
}
