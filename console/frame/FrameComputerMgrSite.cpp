/*
 * Answers the Computer Manager's requests from the frame's own services: snap-in mode from the
 * snap-in manager, job progress from ShowJobProgress, and popups drawn through a short-lived
 * command bar.
 */
#include "console/frame/FrameComputerMgrSite.h"

#include "console/app/ProgressDlg.h"
#include "console/snapins/SnapinHostSite.h"
#include "console/snapins/SnapinMgr.h"
#include "ui/commandbar/CommandBarXP.h"

bool FrameComputerMgrSite::SnapinMode()
{
    return m_snapins.HasVersion65Snapin();
}

std::unique_ptr<ui::JobProgress> FrameComputerMgrSite::ShowProgress(HWND owner, int count)
{
    return ShowJobProgress(owner, count);
}

int FrameComputerMgrSite::TrackPopupMenu(HWND owner, HMENU menu, UINT flags, int x, int y)
{
    // A bar of its own for the one popup, gone again when the popup closes.
    ui::CCommandBarXPCtrl bar;
    // Without that bar, the base class's plain popup is used instead.
    if (bar.Create(owner) == nullptr)
        return ComputerMgrSite::TrackPopupMenu(owner, menu, flags, x, y);
    ui::CCommandBarXPCtrl::UpdateXPColors();
    // TPM_RETURNCMD returns the chosen command, so it can still be passed back after the bar is
    // destroyed.
    const int command = bar.TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y);
    bar.destroy();
    return command;
}
