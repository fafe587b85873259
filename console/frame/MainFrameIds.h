// The names the main frame and its parts share: the popups of its menu bar, the
// Group popup's commands and the status bar's id. The frame takes them as its own, so
// that its users name them through it.
#pragma once

#include <windows.h>

#include "outside/language/ResourceIds.h"

struct MainFrameIds {
    // Popups of the menu bar, by position.
    enum Popup { kFilePopup = 0, kGroupPopup, kNetworkPopup, kWindowPopup, kHelpPopup, kPopupCount };
    // The Group popup's fixed items come before the group list: three in the language
    // module's menu, a single placeholder in the program's own English copy. The
    // count is taken from the menu when the frame is created.
    static constexpr int kGroupFixedItems = 3;
    // The group list's commands run from ID_GROUP_FIRST to this one.
    static constexpr UINT kLastGroupCommand = ID_GROUP_FIRST + 1000;

    static constexpr UINT kStatusBarId = 0xE801;
};
