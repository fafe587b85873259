// Dragging in the Group Manager: members within the groups tree, users, computers
// and network groups from the sources tree into a group. The drag follows the mouse
// and picks the group under it; what a drop does is CGroupMgrDrops'.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "handles/GdiHandles.h"
#include "ui/TreeViewCtrl.h"

class CGroupMgrDrag {
public:
    enum class Source { None, SourcesTree, GroupsTree };
    // Where a drag ended: the item and its kind (a network group's from the sources
    // tree), and whether the mouse was let go over the groups tree.
    struct Drop {
        Source source = Source::None;
        DWORD kind = 0;
        HTREEITEM item = nullptr;
        bool onGroupsTree = false;
    };

    CGroupMgrDrag(const ui::TreeViewCtrl& groupsTree, const ui::TreeViewCtrl& sourcesTree)
        : m_groupsTree(groupsTree), m_sourcesTree(sourcesTree)
    {
    }
    CGroupMgrDrag(const CGroupMgrDrag&) = delete;
    CGroupMgrDrag& operator=(const CGroupMgrDrag&) = delete;

    // window takes the mouse during a drag; clientTop is its client area's offset
    // in the window, where the drag image is drawn; images are the trees' pictures.
    void SetWindow(HWND window, int clientTop, HIMAGELIST images);

    bool IsDragging() const { return m_dragging; }
    // A member of the groups tree; anything else is not dragged.
    void BeginFromGroups(HTREEITEM item);
    // A user, a network group or a computer of the sources tree.
    void BeginFromSources(HTREEITEM item);
    void Move(POINT clientPoint);
    // The mouse let go: the drag is over, and the answer says what was dropped.
    Drop Finish(POINT clientPoint);
    // Over without a drop.
    void End();

private:
    void Begin(const ui::TreeViewCtrl& tree, HTREEITEM item);
    bool IsPointInGroupsTree(POINT clientPoint) const;
    HTREEITEM DropTarget(HTREEITEM hit) const;
    HIMAGELIST CreateDragImage(const ui::TreeViewCtrl& tree, HTREEITEM item) const;

    const ui::TreeViewCtrl& m_groupsTree;
    const ui::TreeViewCtrl& m_sourcesTree;
    HWND m_window = nullptr;
    int m_clientTop = 0;
    HIMAGELIST m_images = nullptr;
    bool m_dragging = false;
    Source m_source = Source::None;
    DWORD m_kind = 0;
    HTREEITEM m_item = nullptr;
    handles::ImageList m_dragImage;
};
