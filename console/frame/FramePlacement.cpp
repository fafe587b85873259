#include "console/frame/FramePlacement.h"

#include <climits>

#include "console/app/VOSApp.h"

static_assert(sizeof(WINDOWPLACEMENT) == 44, "\"MainPos2\" holds a whole WINDOWPLACEMENT");
static_assert(sizeof(RECT) == 16, "\"MainPos\" holds a RECT");

namespace {

// Unlike a placement, a rectangle is applied as it stands: one that lies on no
// screen (a monitor since taken away) would start the console out of sight, and a
// size beyond an int is no size at all.
bool IsUsableRectangle(const RECT& rect)
{
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return false;
    return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr;
}

} // namespace

void RestoreFramePlacement(CVOSApp& app, HWND frame)
{
    WINDOWPLACEMENT placement{};
    RECT rect{};
    if (app.ReadUserRecord("MainPos2", &placement, sizeof placement)) {
        placement.length = sizeof placement;
        if (placement.showCmd == SW_SHOWMINIMIZED)
            placement.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(frame, &placement);
    } else if (app.ReadUserRecord("MainPos", &rect, sizeof rect) && IsUsableRectangle(rect)) {
        MoveWindow(frame, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
}

int KeptSplitterPosition(ConsoleServices& console, int clientWidth)
{
    DWORD saved = 0;
    if (console.ReadUserValue("SplitPos", &saved, sizeof saved))
        return static_cast<int>(saved);
    return clientWidth / 3;
}

void KeepFramePlacement(ConsoleServices& console, HWND frame, int splitterPosition)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(frame, &placement))
        console.WriteUserValue("MainPos2", &placement, sizeof placement);
    const DWORD position = static_cast<DWORD>(splitterPosition);
    console.WriteUserValue("SplitPos", &position, sizeof position);
}
