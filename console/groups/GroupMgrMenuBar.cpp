/*
 * Builds the window's rebar and the flat command bar that carries the menu loaded from the
 * resource module. The command bar goes into the rebar as a band as tall as its buttons. Destroy
 * releases the menu and lets go of the rebar.
 */
#include "console/groups/GroupMgrMenuBar.h"

#include <commctrl.h>

#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/ResourceModule.h"

namespace {

constexpr DWORD kRebarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_BORDER | RBS_VARHEIGHT |
    RBS_BANDBORDERS | RBS_AUTOSIZE | CCS_NODIVIDER;

} // namespace

void CGroupMgrMenuBar::Create(HWND parent)
{
    const HINSTANCE module = ui::resourceModule();
    m_rebar.create(parent, RECT{}, kRebarStyle, 0, IDC_GM_REBAR);
    ui::CCommandBarXPCtrl::UpdateXPColors();
    m_commandBar.Create(parent, nullptr, ui::CCommandBarXPCtrl::kFlatBarStyle);
    m_menu.reset(LoadMenuA(module, MAKEINTRESOURCEA(IDR_GROUPMGR_MENU)));
    // When the menu resource does not load, the bar stays empty, and SetStatusCheck then does
    // nothing.
    if (m_menu)
        m_commandBar.attachMenu(m_menu.get());
    SIZE size{};
    // Measured after the menu is attached, so that the bar's height covers the menu's buttons.
    m_commandBar.send(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    REBARBANDINFOA band{};
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE;
    band.fStyle = RBBS_CHILDEDGE | RBBS_NOGRIPPER;
    band.hwndChild = m_commandBar.handle();
    band.cxMinChild = 0;
    band.cyMinChild = size.cy;
    // An index of -1 appends the band after any bands already there.
    m_rebar.insertBand(-1, band);
}

void CGroupMgrMenuBar::Destroy()
{
    m_menu.reset();
    m_rebar.attach(nullptr);
}

void CGroupMgrMenuBar::SetStatusCheck(bool on) const
{
    if (m_menu)
        CheckMenuItem(m_menu.get(), ID_GM_STATUS_MESSAGES, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}
