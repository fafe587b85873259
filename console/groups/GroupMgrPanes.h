// The Group Manager's panes: the sources tree left of the groups tree, both above
// the status list, in two splitters that keep their shares as the window is sized.
// Both trees draw their items with the one picture list held here.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "handles/GdiHandles.h"
#include "ui/ListViewCtrl.h"
#include "ui/Splitter.h"
#include "ui/TreeViewCtrl.h"

class CGroupMgrPanes {
public:
    CGroupMgrPanes() = default;
    CGroupMgrPanes(const CGroupMgrPanes&) = delete;
    CGroupMgrPanes& operator=(const CGroupMgrPanes&) = delete;

    // The splitter whose lower pane is the status list (the status pane shows and
    // hides it).
    ui::Splitter& Horizontal() { return m_horizontal; }
    HIMAGELIST Images() const { return m_images.get(); }

    // Makes the splitters in window over client and moves the three controls into
    // them; the trees get the pictures.
    void Create(HWND window, const RECT& client, const ui::TreeViewCtrl& sources, const ui::TreeViewCtrl& groups,
                const ui::ListViewCtrl& status);
    // The panes fill the window's client area from top down.
    void Place(HWND window, int top, bool repaint) const;
    // The window is going: the pictures go with it.
    void Destroy() { m_images.reset(); }

private:
    ui::Splitter m_vertical{true};
    ui::Splitter m_horizontal{false};
    handles::ImageList m_images;
};
