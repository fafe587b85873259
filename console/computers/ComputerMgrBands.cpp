/*
 * Builds the rebar and, in CreateBands, one toolbar band per view with its buttons, texts and
 * shared images, each band inserted hidden. Show then makes one band visible. AddBand fills the
 * view-to-toolbar and view-to-band-index maps, which Toolbar, ViewOfToolbar, ShownView and Show
 * read. OnDestroy empties the maps and the image list.
 */
#include "console/computers/ComputerMgrBands.h"

#include "handles/GdiHandles.h"
#include "outside/language/ResourceIds.h"
#include "ui/ResourceModule.h"
#include "ui/ToolBarCtrl.h"

namespace {

constexpr char kComputersBandTitle[] = "System Information:";
constexpr char kOperationsBandTitle[] = "Remote Operations:";
constexpr char kSchedulesBandTitle[] = "Disabled Security Schedule:";

constexpr int kButtonImageSize = 16;

// Images of the button image list, in the order they are added.
enum ButtonImage : int { kImageRefresh = 0, kImageDelete = 1, kImageAssign = 2, kImageCreate = 3 };

constexpr DWORD kReBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT |
    RBS_BANDBORDERS | RBS_AUTOSIZE | CCS_NODIVIDER;
constexpr DWORD kToolbarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_FLAT |
    TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;

TBBUTTON Button(int image, WORD command, INT_PTR text, BYTE extraStyle = 0)
{
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = command;
    // Only Refresh starts enabled; every other button is created disabled.
    button.fsState = command == ComputerMgrIds::kCmdRefresh ? TBSTATE_ENABLED : 0;
    button.fsStyle = static_cast<BYTE>(BTNS_AUTOSIZE | extraStyle);
    button.iString = text;
    return button;
}

void AddIcon(HIMAGELIST images, UINT id)
{
    const handles::Icon icon(static_cast<HICON>(
        LoadImageA(ui::resourceModule(), MAKEINTRESOURCEA(id), IMAGE_ICON, kButtonImageSize, kButtonImageSize, 0)));
    if (icon)
        ImageList_AddIcon(images, icon.get());
}

} // namespace

void CComputerMgrBands::Create(HWND parent)
{
    m_rebar.create(parent, RECT{}, kReBarStyle, 0, kReBarId);
}

void CComputerMgrBands::CreateBands(HWND parent, bool snapinMode, int width)
{
    if (!m_rebar.isWindow())
        return;
    // The maps are emptied so they are filled again by the AddBand calls below.
    m_toolbars.clear();
    m_bands.clear();
    // Images are added in ButtonImage order: Refresh 0, Delete 1, Assign 2. Create is added as 3
    // just before the schedule band, and every toolbar uses this one list.
    m_buttonImages.reset(ImageList_Create(kButtonImageSize, kButtonImageSize, ILC_COLOR32 | ILC_MASK, 4, 1));
    AddIcon(m_buttonImages.get(), IDI_CM_REFRESH);
    AddIcon(m_buttonImages.get(), IDI_CM_DELETE);
    AddIcon(m_buttonImages.get(), IDI_CM_ASSIGN);

    if (snapinMode) {
        // In snap-in mode the computer band also carries Assign Operation with a whole-button
        // drop-down, and its toolbar takes the operations toolbar id.
        const TBBUTTON buttons[] = {Button(kImageAssign, kCmdAssignOperation, 0, BTNS_WHOLEDROPDOWN),
                                    Button(kImageRefresh, kCmdRefresh, 1), Button(kImageDelete, kCmdDeleteComputer, 2)};
        AddBand(parent, kComputersView, kOperationsToolbarId, kComputersBandTitle, buttons, 3,
                "Assign Operation\0Refresh\0Delete Computer\0", width);
    } else {
        const TBBUTTON buttons[] = {Button(kImageRefresh, kCmdRefresh, 0), Button(kImageDelete, kCmdDeleteComputer, 1)};
        AddBand(parent, kComputersView, kPlainComputersToolbarId, kComputersBandTitle, buttons, 2,
                "Refresh\0Delete Computer\0", width);
    }
    {
        const TBBUTTON buttons[] = {Button(kImageAssign, kCmdAssignOperation, 0, BTNS_WHOLEDROPDOWN),
                                    Button(kImageRefresh, kCmdRefresh, 1),
                                    Button(kImageDelete, kCmdDeleteOperation, 2)};
        AddBand(parent, kOperationsView, kOperationsToolbarId, kOperationsBandTitle, buttons, 3,
                "Assign Operation\0Refresh\0Delete Operation\0", width);
    }
    AddIcon(m_buttonImages.get(), IDI_CM_CREATE);
    const TBBUTTON buttons[] = {Button(kImageCreate, kCmdCreateSchedule, 0),
                                Button(kImageAssign, kCmdModifySchedule, 1), Button(kImageRefresh, kCmdRefresh, 2),
                                Button(kImageDelete, kCmdDeleteSchedule, 3)};
    AddBand(parent, kSchedulesView, kSchedulesToolbarId, kSchedulesBandTitle, buttons, 4,
            "Create\0Modify\0Refresh\0Delete Schedule\0", width);
}

bool CComputerMgrBands::AddBand(HWND parent, int view, UINT toolbarId, const char* title, const TBBUTTON* buttons,
                                int count, const char* texts, int width)
{
    ui::ToolBarCtrl toolbar;
    if (toolbar.create(parent, RECT{}, kToolbarStyle, 0, toolbarId) == nullptr)
        return false;
    toolbar.setExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    // Each text list ends in a double NUL. A button's iString is the index of its text in its own
    // toolbar's list, so in the operations band 0 is "Assign Operation" and 2 is "Delete
    // Operation".
    toolbar.send(TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(texts));
    toolbar.setImageList(m_buttonImages.get());
    toolbar.addButtons(buttons, static_cast<UINT>(count));
    toolbar.autoSize();
    SIZE size{};
    toolbar.send(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));

    REBARBANDINFOA band{};
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_TEXT | RBBIM_SIZE | RBBIM_ID;
    band.fStyle = RBBS_CHILDEDGE;
    band.lpText = const_cast<char*>(title);
    band.hwndChild = toolbar;
    // The toolbar's full size is the band's minimum, so the band never shrinks below showing every
    // button.
    band.cxMinChild = size.cx;
    band.cyMinChild = size.cy;
    band.cx = width;
    band.wID = static_cast<UINT>(view);
    if (!m_rebar.insertBand(-1, band)) {
        // On failure the new toolbar is destroyed and the maps stay unchanged, so the view simply
        // has no band.
        toolbar.destroy();
        return false;
    }
    // A band appended at -1 is the last, so its index is the count less one. The stored indexes
    // stay right because bands are only ever appended.
    const int index = static_cast<int>(m_rebar.bandCount()) - 1;
    m_bands[view] = index;
    m_toolbars[view] = toolbar;
    // Hidden at once: Show decides which band is seen.
    m_rebar.send(RB_SHOWBAND, static_cast<WPARAM>(index), FALSE);
    return true;
}

void CComputerMgrBands::OnDestroy()
{
    m_buttonImages.reset();
    m_toolbars.clear();
    m_bands.clear();
    m_rebar.detach();
}

HWND CComputerMgrBands::Toolbar(int view) const
{
    auto found = m_toolbars.find(view);
    return found != m_toolbars.end() ? found->second : nullptr;
}

int CComputerMgrBands::ViewOfToolbar(HWND toolbar) const
{
    // Linear scan; -1 for a window that is no band's toolbar.
    for (const auto& [view, wnd] : m_toolbars) {
        if (wnd == toolbar)
            return view;
    }
    return -1;
}

int CComputerMgrBands::ShownView() const
{
    // The map is ordered by view, so if several bands were visible the lowest view would win. A
    // band whose info cannot be read counts as hidden.
    for (const auto& [view, index] : m_bands) {
        REBARBANDINFOA band{};
        band.fMask = RBBIM_STYLE;
        if (m_rebar.bandInfo(static_cast<UINT>(index), band) && (band.fStyle & RBBS_HIDDEN) == 0)
            return view;
    }
    return kNoListView;
}

void CComputerMgrBands::Show(int view) const
{
    const UINT bands = m_rebar.bandCount();
    // Every band is hidden first, so after this call at most the requested view's band is visible.
    for (UINT index = 0; index < bands; ++index)
        m_rebar.send(RB_SHOWBAND, index, FALSE);
    auto band = m_bands.find(view);
    if (band != m_bands.end())
        m_rebar.send(RB_SHOWBAND, static_cast<WPARAM>(band->second), TRUE);
}

int CComputerMgrBands::Place(const RECT& client) const
{
    m_rebar.move(client);
    const RECT bar = m_rebar.windowRect();
    // The rebar's height after the move, or 0 while it has no band, so the views below can start
    // at that offset.
    return m_rebar.bandCount() > 0 ? bar.bottom - bar.top : 0;
}
