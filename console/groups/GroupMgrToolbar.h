// The Group Manager's toolbar: the second band of the window's rebar, its buttons
// enabled for the kind of item selected in the groups tree. Its commands go to the
// window like the menu's.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "handles/GdiHandles.h"
#include "ui/ReBarCtrl.h"
#include "ui/ToolBarCtrl.h"

class CGroupMgrToolbar {
public:
    CGroupMgrToolbar() = default;
    ~CGroupMgrToolbar() { Destroy(); }
    CGroupMgrToolbar(const CGroupMgrToolbar&) = delete;
    CGroupMgrToolbar& operator=(const CGroupMgrToolbar&) = delete;

    // Makes the toolbar in parent and adds it to the rebar as a band of its own.
    void Create(HWND parent, const ui::ReBarCtrl& rebar);
    // The parent window is going: the pictures go with it.
    void Destroy();

    const ui::ToolBarCtrl& Control() const { return m_toolbar; }
    // The buttons that act on an item of that kind (a GroupTreeItemKind) enabled.
    void EnableFor(DWORD kind) const;
    // The menu command that a button stands for with an item of that kind selected;
    // 0 when the button does nothing for it.
    static WORD MenuCommand(WORD button, DWORD selectedKind);

private:
    ui::ToolBarCtrl m_toolbar;
    handles::ImageList m_images;
};
