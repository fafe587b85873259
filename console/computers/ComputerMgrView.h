// What every view of the Computer Manager answers, whichever it is: its list, why its
// last read stopped short, reading its rows again and its band's buttons. Whatever
// takes a view by number (the tabs, the bands, the status line, the Refresh commands)
// takes it through this face, in CComputerMgrViews; what a view does beyond it (its
// notifications, sorting, deleting, the schedule dialog) is asked of that view by
// name.
#pragma once

#include <windows.h>

#include "console/computers/ComputerMgrRights.h"
#include "ui/ListViewCtrl.h"
#include "ui/ToolBarCtrl.h"

class CComputerMgrView {
public:
    virtual const ui::ListViewCtrl& List() const = 0;
    // Why the last refresh stopped short (S_OK when it read everything).
    virtual HRESULT ReadFailure() const = 0;
    // Reads the rows from the bound computer list again. It asks for no list: a
    // command reaches it only through CComputerMgrViews::Refresh, which does.
    virtual void Refresh() = 0;
    // Enables the buttons of the view's band for its selected rows.
    virtual void UpdateButtons(const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const = 0;

protected:
    ~CComputerMgrView() = default;
};
