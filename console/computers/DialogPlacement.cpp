/*
 * Centres the dialog over its visible owner's window rectangle, or over the screen's work area,
 * without resizing, reordering or activating it.
 */
#include "console/computers/DialogPlacement.h"

void CenterOnOwner(HWND dialog)
{
    RECT area{};
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner != nullptr && IsWindowVisible(owner))
        GetWindowRect(owner, &area);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT box{};
    GetWindowRect(dialog, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // A work area 1000 wide and a dialog 400 wide give x = left + 300.
    const int x = area.left + ((area.right - area.left) - width) / 2;
    const int y = area.top + ((area.bottom - area.top) - height) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
