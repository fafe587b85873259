/*
 * Host hooks for the computer manager: snap-in mode follows HasVersion65Snapin, job progress comes
 * from the console's progress window, and popup menus are tracked through a command bar made for
 * each popup.
 */
#include "console/frame/ComputerMgrHost.h"

#include "console/app/ProgressDlg.h"
#include "ui/CommandBarXP.h"
#include "console/snapins/SnapinHostSite.h"
#include "console/snapins/SnapinMgr.h"

bool CComputerMgrHost::SnapinMode()
{
    return m_snapins.HasVersion65Snapin();
}

std::unique_ptr<ui::JobProgress> CComputerMgrHost::ShowProgress(HWND owner, int count)
{
    return ShowJobProgress(owner, count);
}

int CComputerMgrHost::TrackPopupMenu(HWND owner, HMENU menu, UINT flags, int x, int y)
{
    // A bar of its own for the one popup, gone again when the popup closes.
    ui::CCommandBarXPCtrl bar;
    // Without a bar, the base class tracks the menu its own way.
    if (bar.Create(owner) == nullptr)
        return ComputerMgrSite::TrackPopupMenu(owner, menu, flags, x, y);
    ui::CCommandBarXPCtrl::UpdateXPColors();
    const int command = bar.TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y);
    bar.destroy();
    return command;
}
