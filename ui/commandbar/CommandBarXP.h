// The console's flat menu bar, "KRC_FancyCmdBar": a command bar (ui/CommandBar.h) that
// paints its own buttons in blended highlight colours, draws the items of its popups
// itself (shaded icon margin, framed selection, check boxes, images, right-aligned
// accelerator text) and gives every popup window of its tracking a flat one-pixel
// frame that joins the button it drops from.
//
// Windows that only want a popup in this look create a temporary bar as their child,
// call UpdateXPColors, TrackPopupMenu with TPM_RETURNCMD, and destroy the bar again.
#pragma once

#include "ui/commandbar/CommandBar.h"
#include "ui/commandbar/XPPalette.h"

#include <vector>

namespace ui {

class CCommandBarXPCtrl : public CommandBar {
public:
    static constexpr const char* kClassName = "KRC_FancyCmdBar";
    // kDefaultStyle | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | TBSTYLE_FLAT | TBSTYLE_LIST,
    // as the console's windows create their bars.
    static constexpr DWORD kFlatBarStyle = 0x5600184C;

    CCommandBarXPCtrl() = default;
    ~CCommandBarXPCtrl() override = default;

    // rect nullptr: the default (empty) rectangle.
    HWND Create(HWND parent, const RECT* rect = nullptr, DWORD style = kDefaultStyle, UINT id = 0);

    // Recomputes the process-wide palette from the system colours and the screen's depth.
    static void UpdateXPColors();
    // A copy of the palette as it is now (all zero before the first UpdateXPColors).
    static XPPalette Palette();

    // A popup in the bar's look; with TPM_RETURNCMD the chosen command, else non-zero
    // when a command was chosen (it then goes to the bar's parent).
    int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params = nullptr)
    {
        return trackPopupMenu(menu, flags, x, y, params);
    }

    // The popup menu windows of the tracking now running, outermost first.
    const std::vector<HWND>& MenuWindows() { return menuWindows(); }

protected:
    int doTrackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params) override;
    void measureItem(MEASUREITEMSTRUCT* measure, const MenuItemRecord& record) override;
    void drawItem(DRAWITEMSTRUCT* draw, const MenuItemRecord& record) override;
    bool onParentNotify(NMHDR* header, LRESULT& result) override;
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    static LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam);
    LRESULT OnCustomDraw(NMCUSTOMDRAW* draw);
    void DrawButton(NMCUSTOMDRAW* draw);
};

} // namespace ui
