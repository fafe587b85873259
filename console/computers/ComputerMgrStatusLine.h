// The line at the foot of the Computer Manager that says why the computer list could
// not be bound, or else why the shown view's last refresh stopped short; hidden when
// neither happened. Most windows never fail, so the bar is made when first needed.
#pragma once

#include <windows.h>

#include "ui/StatusBarCtrl.h"

class CComputerMgrStatusLine {
public:
    // Says why binding failed when it did, else why reading failed and whether the
    // view shows nothing or part of the list; hides the line when neither failed.
    void Update(HWND parent, HRESULT bindResult, HRESULT readResult, bool nothingShown);
    // Lays the line along its parent's bottom: the height it takes (0 while hidden).
    int Place() const;
    // The bar, or nullptr before it was first needed.
    HWND handle() const { return m_bar.handle(); }
    void OnDestroy() { m_bar.detach(); }

private:
    ui::StatusBarCtrl m_bar;
};
