// The frame's side of the Computer Manager's site (ComputerMgrSite.h, what that
// window needs of the frame it is a child of): the snap-ins' mode, the frame's
// message boxes and popups in the command bar's flat look.
#pragma once

#include "console/computers/ComputerMgrSite.h"

class CSnapinMgr;
class SnapinHostSite;

class FrameComputerMgrSite : public ComputerMgrSite {
public:
    FrameComputerMgrSite(SnapinHostSite& frame, CSnapinMgr& snapins) : m_frame(frame), m_snapins(snapins) {}

    bool SnapinMode() override;
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
    int TrackPopupMenu(HWND owner, HMENU menu, UINT flags, int x, int y) override;
    std::unique_ptr<ui::JobProgress> ShowProgress(HWND owner, int count) override;

private:
    SnapinHostSite& m_frame;
    CSnapinMgr& m_snapins;
};
