#include "console/frame/StorageLocationChange.h"

#include "console/app/VOSApp.h"
#include "console/frame/FrameStatusBar.h"
#include "console/snapins/SnapinMgr.h"
#include "outside/IPrivilegeObject.h"
#include "ui/MdiFrame.h"

namespace {

// A top-level window of another program that does not answer must not hold the
// console: each gets this long, and a hung one none at all.
constexpr UINT kBroadcastTimeoutMs = 2000;

BOOL CALLBACK SendStorageChange(HWND window, LPARAM)
{
    SendMessageA(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kStorageSettingsChangeText));
    return TRUE;
}

} // namespace

void NotifyWindowsInside(HWND mdiClient)
{
    if (mdiClient != nullptr)
        EnumChildWindows(mdiClient, &SendStorageChange, 0);
}

void FollowStorageLocationChange(CVOSApp& app, CSnapinMgr& snapins, HWND frame)
{
    // The user signed in at the new location may be another one.
    char user[kTextBufferSize] = {};
    if (app.Privileges() != nullptr && SUCCEEDED(app.Privileges()->GetSignedInUserName(user)) && user[0] != '\0') {
        user[sizeof user - 1] = '\0';
        app.SetUserName(user);
    }
    app.VerifyLastGroup(true);
    snapins.SetFileObjects();
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kStorageSettingsChangeText),
                        SMTO_NORMAL | SMTO_ABORTIFHUNG, kBroadcastTimeoutMs, &ignored);
    NotifyWindowsInside(frame != nullptr ? GetDlgItem(frame, ui::MdiFrame::kClientId) : nullptr);
    FrameStatusBar::Of(frame).ShowPanes(app.StorageText(), app.CurrentGroup());
}
