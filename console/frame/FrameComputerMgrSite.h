// The frame's side of the Computer Manager's site (ComputerMgrSite.h, what that
// window needs of the frame it is a child of): the snap-ins' mode, the progress of
// its jobs and popups in the command bar's flat look.
#pragma once

#include "console/computers/ComputerMgrSite.h"

class CSnapinMgr;

class FrameComputerMgrSite : public ComputerMgrSite {
public:
    explicit FrameComputerMgrSite(CSnapinMgr& snapins) : m_snapins(snapins) {}

    bool SnapinMode() override;
    int TrackPopupMenu(HWND owner, HMENU menu, UINT flags, int x, int y) override;
    std::unique_ptr<ui::JobProgress> ShowProgress(HWND owner, int count) override;

private:
    CSnapinMgr& m_snapins;
};
