// A name shown as a menu item as it is written: a menu takes "&" for the mark of the
// letter after it, so "R&D" would show as "RD" (the same as a name "RD") unless its
// ampersands are doubled.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ui {

inline std::string menuItemText(std::string_view name)
{
    std::string text;
    text.reserve(name.size());
    for (const char c : name)
        text.append(c == '&' ? 2 : 1, c);
    return text;
}

// The text a menu holds for its item at position, as it is written there (mnemonic
// marks, tab and accelerator included); empty for an item without text.
inline std::string itemTextAt(HMENU menu, UINT position)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    if (!GetMenuItemInfoA(menu, position, TRUE, &info) || info.cch == 0)
        return std::string();
    std::string text(info.cch + 1, '\0');
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    GetMenuItemInfoA(menu, position, TRUE, &info);
    text.resize(info.cch);
    return text;
}

} // namespace ui
