// The Computer Manager's rebar: one toolbar band per view, of which only the shown
// view's band is visible, the buttons' images, and which band a toolbar is.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>

#include "console/computers/ComputerMgrIds.h"
#include "handles/GdiHandles.h"
#include "ui/ReBarCtrl.h"

class CComputerMgrBands : public ComputerMgrIds {
public:
    // The rebar in parent, without bands.
    void Create(HWND parent);
    // The toolbars, children of parent, each in a hidden band as wide as width. The
    // snap-in mode's computer view assigns operations too.
    void CreateBands(HWND parent, bool snapinMode, int width);
    void OnDestroy();

    const ui::ReBarCtrl& ReBar() const { return m_rebar; }
    HWND Toolbar(int view) const;
    // The view whose toolbar this is, or -1.
    int ViewOfToolbar(HWND toolbar) const;
    // The view whose band shows, or kNoListView.
    int ShownView() const;
    // Shows the view's band alone (none for a view without one).
    void Show(int view) const;
    // Lays the rebar over the top of client: the height it takes.
    int Place(const RECT& client) const;

private:
    bool AddBand(HWND parent, int view, UINT toolbarId, const char* title, const TBBUTTON* buttons, int count,
                 const char* texts, int width);

    ui::ReBarCtrl m_rebar;
    std::map<int, HWND> m_toolbars;
    std::map<int, int> m_bands;
    handles::ImageList m_buttonImages;
};
