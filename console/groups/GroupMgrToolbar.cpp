/*
 * Builds the Group Manager's toolbar from one button table and places it in the rebar as its own
 * band. The table's order drives everything: the button at position i takes image i and text i.
 * EnableFor and MenuCommand map a groups-tree item kind to the buttons it enables and to the menu
 * commands they send.
 */
#include "console/groups/GroupMgrToolbar.h"

#include <iterator>

#include "console/groups/GroupMgrKinds.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/ResourceModule.h"

namespace {

constexpr int kToolbarIconSize = 32;

// A button's command, its icon resource, its style and whether it starts enabled.
struct ToolbarButton {
    int command;
    int icon;
    BYTE style;
    bool enabled;
};

// In the toolbar's order; the texts follow as one double-NUL list.
constexpr ToolbarButton kToolbarButtons[] = {
    {ID_GM_TB_NEW, IDI_GM_NEW, BTNS_BUTTON, true},
    {ID_GM_TB_MOVE_TO, IDI_GM_MOVE_TO, BTNS_WHOLEDROPDOWN, false},
    {ID_GM_TB_DELETE, IDI_GM_DELETE, BTNS_BUTTON, false},
    {ID_GM_TB_DUPLICATE, IDI_GM_DUPLICATE, BTNS_BUTTON, false},
    {ID_GM_TB_SET_DEFAULT, IDI_GM_SET_DEFAULT, BTNS_BUTTON, false},
};
// TB_ADDSTRINGA numbers these texts 0 to 4 in order, and each text must stay at its button's
// position in kToolbarButtons.
constexpr char kToolbarTexts[] = "New\0Move To\0Delete\0Duplicate\0Set Default \0";

constexpr DWORD kToolbarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TBSTYLE_FLAT |
    TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;

} // namespace

void CGroupMgrToolbar::Create(HWND parent, const ui::ReBarCtrl& rebar)
{
    const HINSTANCE module = ui::resourceModule();
    m_toolbar.create(parent, RECT{}, kToolbarStyle, WS_EX_TOOLWINDOW, IDC_GM_TOOLBAR);
    m_toolbar.setExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    // Five slots, one for each button, with no growth.
    m_images.reset(ImageList_Create(kToolbarIconSize, kToolbarIconSize, ILC_COLOR32 | ILC_MASK, 5, 0));
    for (const auto& button : kToolbarButtons) {
        // The image list keeps its own copy of the icon, so the loaded one can go at the end of
        // the loop body.
        const handles::Icon icon(static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(button.icon), IMAGE_ICON,
                                                               kToolbarIconSize, kToolbarIconSize, LR_DEFAULTCOLOR)));
        ImageList_AddIcon(m_images.get(), icon.get());
    }
    m_toolbar.setImageList(m_images.get());
    m_toolbar.send(TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(kToolbarTexts));
    TBBUTTON buttons[std::size(kToolbarButtons)]{};
    for (size_t i = 0; i < std::size(kToolbarButtons); ++i) {
        buttons[i].iBitmap = static_cast<int>(i);
        buttons[i].idCommand = kToolbarButtons[i].command;
        buttons[i].fsState = kToolbarButtons[i].enabled ? TBSTATE_ENABLED : 0;
        // BTNS_AUTOSIZE sizes each button to its own text rather than to the widest one.
        buttons[i].fsStyle = static_cast<BYTE>(kToolbarButtons[i].style | BTNS_AUTOSIZE);
        buttons[i].iString = static_cast<INT_PTR>(i);
    }
    m_toolbar.addButtons(buttons, static_cast<UINT>(std::size(buttons)));
    m_toolbar.autoSize();

    // The last button's right and bottom edges give the width and height of the whole row, which
    // size the band.
    const RECT last = m_toolbar.itemRect(m_toolbar.buttonCount() - 1);
    REBARBANDINFOA band{};
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    band.fStyle = RBBS_BREAK | RBBS_CHILDEDGE | RBBS_NOGRIPPER;
    band.hwndChild = m_toolbar.handle();
    band.cxMinChild = last.right;
    band.cyMinChild = last.bottom;
    band.cx = last.right;
    rebar.insertBand(-1, band);
    rebar.maximizeBand(rebar.bandCount() - 1, false);
    // Band 0 is minimized after the new band is maximized.
    rebar.send(RB_MINIMIZEBAND, 0);
}

void CGroupMgrToolbar::Destroy()
{
    m_images.reset();
    m_toolbar.attach(nullptr);
}

void CGroupMgrToolbar::EnableFor(DWORD kind) const
{
    // Does nothing before Create and after Destroy.
    if (!m_toolbar.isWindow())
        return;
    // Move To is enabled only for members; Delete for members and groups; Duplicate for any group;
    // Set Default only for an item with the kGroupTreeGroup bit.
    m_toolbar.enableButton(ID_GM_TB_MOVE_TO, (kind & kAnyMemberKinds) != 0);
    m_toolbar.enableButton(ID_GM_TB_DELETE, (kind & (kAnyMemberKinds | kAnyGroupKinds)) != 0);
    m_toolbar.enableButton(ID_GM_TB_DUPLICATE, (kind & kAnyGroupKinds) != 0);
    m_toolbar.enableButton(ID_GM_TB_SET_DEFAULT, (kind & kGroupTreeGroup) != 0);
}

WORD CGroupMgrToolbar::MenuCommand(WORD button, DWORD selectedKind)
{
    switch (button) {
    case ID_GM_TB_NEW:
        return ID_GM_NEW_GROUP;
    case ID_GM_TB_DELETE:
        // A kind with both group and member bits deletes the group.
        if (selectedKind & kAnyGroupKinds)
            return ID_GM_DELETE_GROUP;
        return (selectedKind & kAnyMemberKinds) != 0 ? ID_GM_DELETE_MEMBER : 0;
    case ID_GM_TB_DUPLICATE:
        return (selectedKind & kAnyGroupKinds) != 0 ? ID_GM_DUPLICATE_GROUP : 0;
    case ID_GM_TB_SET_DEFAULT:
        // Only a kind exactly equal to kGroupTreeGroup maps here, whereas EnableFor tests the bit.
        return selectedKind == kGroupTreeGroup ? ID_GM_SET_DEFAULT_GROUP : 0;
    default:
        return 0;
    }
}
