// The main frame's menu bar as its popups open: the File popup's security check and
// Print, the Group popup's list of the storage's groups (the current one checked),
// and the Help popup's shield and the snap-ins' Help items.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "console/frame/MainFrameIds.h"
#include "handles/GdiHandles.h"

class CSnapinMgr;
class ConsoleServices;

class FrameMenuBar : public MainFrameIds {
public:
    FrameMenuBar(ConsoleServices& console, CSnapinMgr& snapins) : m_console(console), m_snapins(snapins) {}

    // Takes the popups of the frame's menu bar and the shield of the language module.
    void Attach(HMENU menuBar, HINSTANCE module);
    HMENU PopupMenu(Popup popup) const { return m_popups[popup]; }

    // Refills the Group popup after its fixed items with the storage's groups, and
    // keeps their names for GroupOfCommand.
    void FillGroups(HMENU menu, const std::string& currentGroup);
    // The security switch's check, and Print as the active MDI child allows.
    void RefreshFile(HMENU menu, HWND activeChild) const;
    // The shield beside the update item, and the Help items of the snap-ins' bands.
    void RefreshHelp(HMENU menu, HWND sideBar) const;
    // The group a command of the Group popup stands for, as the storage named it when
    // the popup was last filled; none when it had no item of that id.
    std::optional<std::string> GroupOfCommand(UINT id) const;
    void CheckRestoreWindows(bool on) const;

private:
    ConsoleServices& m_console;
    CSnapinMgr& m_snapins;
    HMENU m_popups[kPopupCount] = {};
    int m_groupFixedItems = kGroupFixedItems;
    // The names behind the Group popup's items, from ID_GROUP_FIRST on: a name read
    // back from its item's text would come with the menu's ampersands.
    std::vector<std::string> m_groupNames;
    handles::Bitmap m_shield;
};
