/*
 * Turns a popup's items owner-drawn for one tracking and puts them back afterwards. convert hangs
 * a heap MenuItemRecord on each item as its data and lists the popup; restore walks the list
 * latest first, gives each recorded item its saved type, state and text, and frees the records.
 */
#include "ui/commandbar/OwnerDrawnMenus.h"

#include "ui/commandbar/MenuText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ui {

MenuItemRecord* OwnerDrawnMenus::recordOf(ULONG_PTR data)
{
    auto* record = reinterpret_cast<MenuItemRecord*>(data);
    // A record is recognised by kSignature; null data gives null.
    if (record == nullptr || record->signature != MenuItemRecord::kSignature)
        return nullptr;
    return record;
}

void OwnerDrawnMenus::convert(HMENU popup, const std::vector<UINT>* imageCommands)
{
    // A popup already listed is left alone, so each of its items gets at most one record.
    if (std::find(m_menus.begin(), m_menus.end(), popup) != m_menus.end())
        return;
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        UINT position = static_cast<UINT>(i);
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_ID;
        // Items whose info can't be read, or that already carry a record, are skipped.
        if (!GetMenuItemInfoA(popup, position, TRUE, &info) || recordOf(info.dwItemData) != nullptr)
            continue;
        auto* record = new MenuItemRecord;
        std::string text = itemTextAt(popup, position);
        record->text = new char[text.size() + 1];
        std::memcpy(record->text, text.c_str(), text.size() + 1);
        record->savedType = info.fType;
        record->savedState = info.fState;
        if (imageCommands != nullptr) {
            const auto image = std::find(imageCommands->begin(), imageCommands->end(), info.wID);
            // The image index is the command's position in imageCommands: with {100, 205, 310},
            // command 205 gets image 1.
            if (image != imageCommands->end())
                record->image = static_cast<int>(image - imageCommands->begin());
        }

        MENUITEMINFOA owner{};
        owner.cbSize = sizeof(owner);
        owner.fMask = MIIM_FTYPE | MIIM_DATA;
        owner.fType = info.fType | MFT_OWNERDRAW;
        owner.dwItemData = reinterpret_cast<ULONG_PTR>(record);
        // If the item can't be made owner-drawn, its record is freed and the item stays as it was;
        // the popup is still listed.
        if (!SetMenuItemInfoA(popup, position, TRUE, &owner)) {
            delete[] record->text;
            delete record;
        }
    }
    m_menus.push_back(popup);
}

void OwnerDrawnMenus::restore()
{
    while (!m_menus.empty()) {
        HMENU popup = m_menus.back();
        m_menus.pop_back();
        // A popup no longer valid is only dropped from the list.
        if (!IsMenu(popup))
            continue;
        int count = GetMenuItemCount(popup);
        for (int i = 0; i < count; ++i) {
            UINT position = static_cast<UINT>(i);
            MENUITEMINFOA info{};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_DATA;
            if (!GetMenuItemInfoA(popup, position, TRUE, &info))
                continue;
            MenuItemRecord* record = recordOf(info.dwItemData);
            if (record == nullptr)
                continue;
            // The item's own submenu stays as it is: only type, state, text and data
            // go back.
            MENUITEMINFOA restored{};
            restored.cbSize = sizeof(restored);
            restored.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA;
            restored.fType = record->savedType;
            // MFS_HILITE is cleared so the item does not come back highlighted; the saved type
            // lacks MFT_OWNERDRAW because it was read before the conversion.
            restored.fState = record->savedState & ~static_cast<UINT>(MFS_HILITE);
            restored.dwItemData = 0;
            if ((record->savedType & MFT_SEPARATOR) == 0) {
                restored.fMask |= MIIM_STRING;
                restored.dwTypeData = record->text;
            }
            SetMenuItemInfoA(popup, position, TRUE, &restored);
            // The record is freed whether or not the item could be set back.
            delete[] record->text;
            delete record;
        }
    }
}

} // namespace ui
