/*
 * Holds the menu bar's popups and updates them as they open. FillGroups rebuilds the end of the
 * Group popup and records the group names, which GroupOfCommand later looks up by command id.
 * RefreshFile and RefreshHelp set checks, enabling and the snap-ins' Help items. Attach must run
 * first, because it sets the popups, the number of fixed Group items and the shield bitmap.
 */
#include "console/frame/FrameMenuBar.h"

#include <shlobj.h>

#include "console/app/ConsoleServices.h"
#include "console/frame/FrameCommands.h"
#include "console/snapins/SnapinMgr.h"
#include "outside/GroupList.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "ui/commandbar/MenuText.h"
#include "ui/ReBarCtrl.h"
#include "ui/WaitCursor.h"

namespace {

// Help's own items come before the snap-ins' entries; everything from this position on is rebuilt
// on each refresh.
constexpr int kHelpFixedItems = 2;

} // namespace

void FrameMenuBar::Attach(HMENU menuBar, HINSTANCE module)
{
    for (int popup = 0; popup < kPopupCount; ++popup)
        m_popups[popup] = menuBar ? GetSubMenu(menuBar, popup) : nullptr;
    // The Group popup's item count at this point becomes its fixed part; without that popup the
    // default kGroupFixedItems stays.
    if (const int fixed = m_popups[kGroupPopup] ? GetMenuItemCount(m_popups[kGroupPopup]) : -1; fixed >= 0)
        m_groupFixedItems = fixed;
    m_shield.reset(static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(IDB_SHIELD), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS)));
}

void FrameMenuBar::CheckRestoreWindows(bool on) const
{
    if (m_popups[kWindowPopup])
        CheckMenuItem(m_popups[kWindowPopup], ID_WINDOW_RESTORE_OPEN, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void FrameMenuBar::FillGroups(HMENU menu, const std::string& currentGroup)
{
    const ui::WaitCursor wait;
    // The names are cleared first, so an early return below leaves GroupOfCommand answering none
    // for every id.
    m_groupNames.clear();
    while (GetMenuItemCount(menu) > m_groupFixedItems)
        DeleteMenu(menu, m_groupFixedItems, MF_BYPOSITION);
    IFileObjects* files = m_console.FileObjects();
    IGroupManager* manager = nullptr;
    if (files == nullptr || FAILED(files->GetGroupManager(&manager)) || manager == nullptr)
        return;
    GroupList list;
    if (!list.valid() || FAILED(manager->EnumGroups(&list)))
        return;
    UINT id = ID_GROUP_FIRST;
    for (const GroupListEntry& entry : list) {
        // Only ids up to the last group command choose a group; an item past them
        // would do nothing, and far enough past, another command.
        if (id > kLastGroupCommand)
            break;
        // A null name becomes an empty one and still gets its item and its place in m_groupNames.
        const char* name = entry.name ? entry.name : "";
        UINT flags = MF_STRING;
        if (currentGroup == name)
            flags |= MF_CHECKED;
        // A name is kept only after its item was added, so index id - ID_GROUP_FIRST always
        // matches the item.
        if (!AppendMenuA(menu, flags, id, ui::menuItemText(name).c_str()))
            break;
        m_groupNames.emplace_back(name);
        ++id;
    }
    manager->FreeList(&list);
}

void FrameMenuBar::RefreshFile(HMENU menu, HWND activeChild) const
{
    bool enabled = true;
    IFileObjects* files = m_console.FileObjects();
    if (files && SUCCEEDED(files->GetSecurityEnabled(&enabled)))
        CheckMenuItem(menu, ID_FILE_DISABLE_SECURITY, MF_BYCOMMAND | (enabled ? MF_UNCHECKED : MF_CHECKED));
    if (activeChild) {
        const bool canPrint = SendMessageA(activeChild, kChildCanPrintMessage, 0, 0) != 0;
        EnableMenuItem(menu, ID_FILE_PRINT_WINDOW, MF_BYCOMMAND | (canPrint ? MF_ENABLED : MF_GRAYED));
    }
}

void FrameMenuBar::RefreshHelp(HMENU menu, HWND sideBar) const
{
    const DWORD version = GetVersion();
    const bool nt = (version & 0x80000000u) == 0;
    // The shield goes beside position 1 only for a non-admin user on an NT system of major version
    // 6 or later.
    if (!IsUserAnAdmin() && nt && LOBYTE(LOWORD(version)) >= 6 && m_shield)
        SetMenuItemBitmaps(menu, 1, MF_BYPOSITION, m_shield.get(), m_shield.get());
    while (GetMenuItemCount(menu) > kHelpFixedItems)
        DeleteMenu(menu, kHelpFixedItems, MF_BYPOSITION);

    ui::ReBarCtrl bar(sideBar);
    for (UINT band = 0; band < static_cast<UINT>(bar.send(RB_GETBANDCOUNT)); ++band) {
        REBARBANDINFOA info{};
        info.fMask = RBBIM_LPARAM;
        if (!bar.bandInfo(band, info))
            continue;
        auto* record = reinterpret_cast<SnapinRecord*>(info.lParam);
        std::string first, second;
        m_snapins.GetHelpItem1Text(record, first);
        m_snapins.GetHelpItem2Text(record, second);
        if (first.empty() && second.empty())
            continue;
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        // The band index fills the id's second byte and the low part picks the item: band 2's
        // second item gets (2 << 8) | kHelpItem2Low.
        const UINT base = (band & 0xFF) << 8;
        if (!first.empty())
            AppendMenuA(menu, MF_STRING, base | kHelpItem1Low, first.c_str());
        if (!second.empty())
            AppendMenuA(menu, MF_STRING, base | kHelpItem2Low, second.c_str());
    }
}

std::optional<std::string> FrameMenuBar::GroupOfCommand(UINT id) const
{
    // The lower bound is checked first so the unsigned difference cannot wrap; with three names
    // kept, ID_GROUP_FIRST + 3 gives none.
    if (id < ID_GROUP_FIRST || id - ID_GROUP_FIRST >= m_groupNames.size())
        return std::nullopt;
    return m_groupNames[id - ID_GROUP_FIRST];
}
