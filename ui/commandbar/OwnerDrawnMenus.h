// The popups of one tracking made owner-drawn, so that a command bar paints their
// items: each item keeps its type, state and text in a MenuItemRecord hung on the item
// as its data, and everything goes back when the tracking ends.
#pragma once

#include <windows.h>

#include <vector>

namespace ui {

// The item data of an owner-drawn item while a popup is tracked.
struct MenuItemRecord {
    static constexpr UINT32 kSignature = 0x1313;
    UINT32 signature = kSignature;
    char* text = nullptr; // the item's text before the conversion, tab and accelerator included
    UINT32 savedType = 0;
    UINT32 savedState = 0;
    int image = -1;
};

class OwnerDrawnMenus {
public:
    // The record that an item's data points at; null for an item not converted.
    static MenuItemRecord* recordOf(ULONG_PTR data);

    // Converts popup's items once per tracking. imageCommands: the commands of the
    // bar's images in order (an item of one of them shows that image), or null when the
    // bar has no images.
    void convert(HMENU popup, const std::vector<UINT>* imageCommands);
    // Gives every converted popup its items back and frees the records.
    void restore();
    // The popups converted during the current tracking, latest last.
    std::vector<HMENU>& menus() { return m_menus; }

private:
    std::vector<HMENU> m_menus;
};

} // namespace ui
