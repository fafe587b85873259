// Entries to the windows of their own that the main frame's menu opens, and the
// targets' application part that the frame points at the application object.
#include "console/frame/FrameCommands.h"

#include "console/storage/NetworkSettingsDlg.h"
#include "console/storage/ReplicationOffer.h"
#include "console/app/VOSApp.h"
#include "console/frame/AboutDlg.h"
#include "console/frame/CurrentUserDlg.h"
#include "console/frame/StorageLocationChange.h"
#include "console/snapins/SnapinMgr.h"

// Fills the application part of the targets, so targets.snapins and targets.frame must already be
// set. The lambdas hold app by reference, so app must outlive them. Storage-change following and
// the import's group setter are set only when there is a snap-in manager.
void UseApplication(FrameCommandTargets& targets, CVOSApp& app)
{
    // networkUp is read once here, not again for each command.
    targets.networkUp = app.NetworkUp();
    targets.checkGroup = [&app](bool ask) { app.VerifyLastGroup(ask); };
    CSnapinMgr* snapins = targets.snapins;
    HWND frame = targets.frame;
    if (snapins != nullptr) {
        targets.followStorageChange = [&app, snapins, frame] { FollowStorageLocationChange(app, *snapins, frame); };
        targets.import.setGroup = [snapins](const std::string& group) { snapins->SetGroup(group.c_str()); };
    }
    targets.import.services = SnapinTransferServices(snapins);
    targets.import.app = &app;
}

void RunStorageSettingsWindow(const FrameCommandTargets& targets, HWND owner)
{
    CNetworkSettingsDlg dialog(targets.console);
    // The storage change is followed only when the dialog closed with OK and a follower was set.
    if (dialog.DoModal(owner) == IDOK && targets.followStorageChange)
        targets.followStorageChange();
}

void RunReplicationWindow(const FrameCommandTargets& targets, HWND owner)
{
    RunReplicationCommand(targets.console, owner);
}

void RunAboutBox(const FrameCommandTargets& targets, HWND owner)
{
    // Without a snap-in manager no about box is shown.
    if (targets.snapins == nullptr)
        return;
    CAboutDlg about(*targets.snapins);
    about.DoModal(owner);
}

void RunCurrentUserWindow(const FrameCommandTargets& targets, HWND owner)
{
    CCurrentUserDlg currentUser(targets.console.FileObjects(), IsUserAdmin);
    currentUser.DoModal(owner);
}
