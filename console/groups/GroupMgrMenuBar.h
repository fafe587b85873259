// The Group Manager's menu bar: the window's rebar with the flat command bar that
// carries the window's menu as its first band. The toolbar adds its band below.
#pragma once

#include <windows.h>

#include "handles/GdiHandles.h"
#include "ui/commandbar/CommandBarXP.h"
#include "ui/ReBarCtrl.h"

class CGroupMgrMenuBar {
public:
    CGroupMgrMenuBar() = default;
    ~CGroupMgrMenuBar() { Destroy(); }
    CGroupMgrMenuBar(const CGroupMgrMenuBar&) = delete;
    CGroupMgrMenuBar& operator=(const CGroupMgrMenuBar&) = delete;

    void Create(HWND parent);
    // The parent window is going: the menu goes with it.
    void Destroy();

    const ui::ReBarCtrl& Rebar() const { return m_rebar; }
    ui::CCommandBarXPCtrl& CommandBar() { return m_commandBar; }
    // View > Status Messages shows whether the status pane is on.
    void SetStatusCheck(bool on) const;

private:
    ui::ReBarCtrl m_rebar;
    ui::CCommandBarXPCtrl m_commandBar;
    handles::Menu m_menu;
};
