// What a view of the Computer Manager asks of the window that holds it: the console,
// the site, the bound computer list and the binding it was begun under, and the window-wide
// things a view changes (the status line, its toolbar band's buttons).
#pragma once

#include <windows.h>

#include "console/app/ConsoleServices.h"
#include "console/computers/ComputerMgrSite.h"

struct IComputerList;

class ComputerMgrHost {
public:
    virtual HWND Window() const = 0;
    virtual ConsoleServices& Console() const = 0;
    virtual ComputerMgrSite& Site() const = 0;
    // The bound computer list, or nullptr while none is.
    virtual IComputerList* BoundList() const = 0;
    // A modal step lets messages through, so the window may close or bind another
    // store under it: what began under one binding goes on only while it holds.
    virtual unsigned Binding() const = 0;
    virtual bool StillBound(unsigned binding) const = 0;
    // Without its computer list the window tells the user to refresh once the
    // storage is back: every Refresh command asks for the list again first.
    virtual void BindAgainIfUnbound() = 0;
    // A view's read failure changed.
    virtual void UpdateStatusLine() = 0;
    virtual void UpdateBandButtons(int view) = 0;

protected:
    ~ComputerMgrHost() = default;
};

// Where a context menu opens: at the mouse.
inline POINT CursorPos()
{
    POINT point{};
    GetCursorPos(&point);
    return point;
}
