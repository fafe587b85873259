// The main frame's status bar: the menu prompts and the snap-ins' texts in its first
// pane, then the storage location and the current group, each of the two as wide as
// its text and the last ending at the frame's right edge. The bar is a child of the
// frame with the id MainFrameIds::kStatusBarId, so that what changes the storage or
// the group finds it from the frame's handle.
#pragma once

#include <windows.h>

#include <string>

#include "ui/StatusBarCtrl.h"

class FrameStatusBar : public ui::StatusBarCtrl {
public:
    enum Pane { kTextPane = 0, kStoragePane = 1, kGroupPane = 2 };
    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP;

    FrameStatusBar() = default;
    explicit FrameStatusBar(HWND bar) : ui::StatusBarCtrl(bar) {}
    // The status bar of the frame behind the handle; none (no handle) for any other.
    static FrameStatusBar Of(HWND frame);

    // The bar along the frame's bottom, with text in its first pane.
    HWND Create(HWND frame, const char* text);

    // Shows the storage's description and the group's name in their panes.
    void ShowPanes(const std::string& storage, const std::string& group) const;
    // The pane under a point of the screen; kTextPane outside the other two.
    Pane PaneAt(POINT screen) const;
};
