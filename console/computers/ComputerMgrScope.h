// What every part of the Computer Manager (its views, and the jobs of deleting
// computers and assigning operations with the context menus that run them) works
// with: the window it answers to, which owns its boxes and may close under any
// modal step; the console; the site; and the hold on the computer list. None of it
// calls into the window: whatever changes what the status line is to say tells the
// window through its status message, the one way that line hears of a change.
#pragma once

#include <windows.h>

#include "console/app/ConsoleServices.h"
#include "console/computers/ComputerListBinding.h"
#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrSite.h"
#include "ui/Window.h"

struct ComputerMgrScope {
    const ui::Window& window;
    ConsoleServices& console;
    ComputerMgrSite& site;
    CComputerListBinding& binding;

    // A modal step lets messages through, so the window may close or bind another
    // store under it: what began under one binding goes on only while the window
    // stands and that binding holds.
    bool StillBound(unsigned count) const { return window.isWindow() && binding.Count() == count; }
    // Without its computer list the window tells the user to refresh once the storage
    // is back: every Refresh command asks for the list again first (through the one
    // door of them all, CComputerMgrViews::Refresh).
    void BindIfUnbound() const
    {
        if (binding.IsBound())
            return;
        binding.Bind(console.FileObjects());
        StatusChanged();
    }
    // A bind or a read failed or held again: the status line says so now.
    void StatusChanged() const { window.send(ComputerMgrIds::kStatusChangedMessage); }
    // The same, once the messages queued now are done: a cell read while the list
    // draws must not move the list under its drawing.
    void StatusChangedLater() const { window.post(ComputerMgrIds::kStatusChangedMessage); }
};

// Where a context menu opens: at the mouse.
inline POINT CursorPos()
{
    POINT point{};
    GetCursorPos(&point);
    return point;
}
