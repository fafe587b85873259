#include "ui/WaitCursorUntilIdle.h"

#include <windows.h>

namespace ui {
namespace {

struct ShownWaitCursor {
    bool shown = false;
    HCURSOR replaced = nullptr;
};

thread_local ShownWaitCursor t_wait;

void CALLBACK putBack(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (!t_wait.shown)
        return;
    t_wait.shown = false;
    // A cursor set since (a WaitCursor's end within the same work, a window's own on
    // the mouse's move) is left as it is.
    if (GetCursor() == LoadCursorA(nullptr, IDC_WAIT))
        SetCursor(t_wait.replaced != nullptr ? t_wait.replaced : LoadCursorA(nullptr, IDC_ARROW));
}

} // namespace

void showWaitCursorUntilIdle()
{
    if (t_wait.shown)
        return;
    // A timer's message is made only when the thread's queue holds no other, so it
    // reaches any loop that dispatches (the console's, a dialog's, a box's) once the
    // work is done. Without the timer nothing would put the cursor back.
    if (SetTimer(nullptr, 0, 0, &putBack) == 0)
        return;
    t_wait.shown = true;
    t_wait.replaced = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

} // namespace ui
