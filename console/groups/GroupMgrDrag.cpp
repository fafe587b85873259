/*
 * Tracks a drag with the mouse captured by the window given to SetWindow, which must be set before
 * any drag. A drag starts from a member in the groups tree or from a user, users folder or
 * computer in the sources tree. Begin records the source, kind and item, builds an image of the
 * item's row and captures the mouse. Move keeps the image under the pointer and selects the group
 * a drop would go to, or scrolls the tree when the pointer is above or below it. Finish copies the
 * recorded fields into a Drop, ends the drag and reports whether the pointer was over the groups
 * tree.
 */
#include "console/groups/GroupMgrDrag.h"

#include <string>

#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "handles/GdiHandles.h"

namespace {

// The drag image is held this many pixels right of and below its top-left corner.
constexpr int kHotspot = 16;
// The row is filled with this colour, and ImageList_AddMasked then turns it transparent.
constexpr COLORREF kMaskColour = RGB(0, 255, 0);

} // namespace

void CGroupMgrDrag::SetWindow(HWND window, int clientTop, HIMAGELIST images)
{
    m_window = window;
    // The height between the window's top and its client area's top. ImageList_DragEnter and
    // ImageList_DragMove take window coordinates, so a client y of 10 under a 30-pixel caption is
    // drawn at 40.
    m_clientTop = clientTop;
    m_images = images;
}

void CGroupMgrDrag::BeginFromGroups(HTREEITEM item)
{
    const DWORD kind = GroupItemKind(m_groupsTree, item);
    // Only members can be dragged out of the groups tree; their kind is kept as it is.
    if ((kind & kAnyMemberKinds) == 0)
        return;
    m_source = Source::GroupsTree;
    m_kind = kind;
    Begin(m_groupsTree, item);
}

void CGroupMgrDrag::BeginFromSources(HTREEITEM item)
{
    // The kind comes from the item's image: a users folder is dragged as a whole network group,
    // and any other image starts no drag.
    switch (TreeItemImage(m_sourcesTree, item)) {
    case kImageUser:
        m_kind = kGroupTreeUser;
        break;
    case kImageUsersFolder:
        m_kind = kGroupTreeNetworkGroup;
        break;
    case kImageComputer:
        m_kind = kGroupTreeComputer;
        break;
    default:
        return;
    }
    m_source = Source::SourcesTree;
    Begin(m_sourcesTree, item);
    m_sourcesTree.select(item);
}

void CGroupMgrDrag::Begin(const ui::TreeViewCtrl& tree, HTREEITEM item)
{
    m_item = item;
    // The image may be null when the row has no rectangle. The drag and the capture still begin,
    // but no image is shown.
    m_dragImage.reset(CreateDragImage(tree, item));
    m_dragging = true;
    if (m_dragImage)
        ImageList_BeginDrag(m_dragImage.get(), 0, kHotspot, kHotspot);
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(m_window, &cursor);
    ImageList_DragEnter(m_window, cursor.x, cursor.y + m_clientTop);
    SetCapture(m_window);
}

HIMAGELIST CGroupMgrDrag::CreateDragImage(const ui::TreeViewCtrl& tree, HTREEITEM item) const
{
    RECT row{};
    if (!tree.itemRect(item, row, false))
        return nullptr;
    const int width = row.right - row.left;
    const int height = row.bottom - row.top;
    handles::MemoryDC dc;
    handles::Bitmap bitmap;
    {
        // The tree's DC is released at the end of this block, once the memory DC and the bitmap
        // have been made from it.
        const handles::WindowDC treeDc(tree.handle());
        dc.reset(CreateCompatibleDC(treeDc.get()));
        bitmap.reset(CreateCompatibleBitmap(treeDc.get(), width, height));
    }
    if (!dc || !bitmap)
        return nullptr;
    HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, width, height};
    const handles::Brush green(CreateSolidBrush(kMaskColour));
    FillRect(dc.get(), &all, green.get());
    HGDIOBJ oldFont = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageA(m_window, WM_GETFONT, 0, 0)));
    // Sizes of 16 are set before asking the image list for its icon size.
    int iconWidth = 16;
    int iconHeight = 16;
    ImageList_GetIconSize(m_images, &iconWidth, &iconHeight);
    const std::string text = tree.itemText(item);
    SetTextColor(dc.get(), RGB(0, 0, 0));
    // The text starts two pixels right of the icon: x is 18 for a 16-pixel icon.
    TextOutA(dc.get(), iconWidth + 2, 0, text.c_str(), static_cast<int>(text.size()));
    ImageList_Draw(m_images, TreeItemImage(tree, item), dc.get(), 0, 0, ILD_NORMAL);
    SelectObject(dc.get(), oldFont);
    // The old bitmap is put back before the bitmap is added to the image list; the DC and the
    // bitmap are freed on return.
    SelectObject(dc.get(), oldBitmap);
    HIMAGELIST image = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 0);
    if (image != nullptr)
        ImageList_AddMasked(image, bitmap.get(), kMaskColour);
    return image;
}

bool CGroupMgrDrag::IsPointInGroupsTree(POINT clientPoint) const
{
    POINT screen = clientPoint;
    ClientToScreen(m_window, &screen);
    const RECT tree = m_groupsTree.windowRect();
    return PtInRect(&tree, screen) != FALSE;
}

HTREEITEM CGroupMgrDrag::DropTarget(HTREEITEM hit) const
{
    const DWORD kind = GroupItemKind(m_groupsTree, hit);
    // The root takes only a network group. Any other item stands for its group, so dropping on a
    // member targets that member's group.
    if (kind == kGroupTreeRoot)
        return m_kind == kGroupTreeNetworkGroup ? hit : nullptr;
    return GroupOfItemIn(m_groupsTree, hit);
}

void CGroupMgrDrag::Move(POINT point)
{
    // The image is moved first, then hidden while the tree selects or scrolls so that it is not
    // painted over, then shown again.
    ImageList_DragMove(point.x, point.y + m_clientTop);
    ImageList_DragShowNolock(FALSE);
    bool keepHidden = false;
    if (IsPointInGroupsTree(point)) {
        POINT inTree = point;
        MapWindowPoints(m_window, m_groupsTree.handle(), &inTree, 1);
        HTREEITEM item = m_groupsTree.hitTest(inTree);
        if (item != nullptr) {
            HTREEITEM target = DropTarget(item);
            if (target != nullptr) {
                SetFocus(m_groupsTree.handle());
                m_groupsTree.select(target);
            } else {
                // Over an item with no group to take the drop, the image stays hidden to show that
                // no drop is possible there.
                keepHidden = true;
            }
        }
    } else {
        POINT screen = point;
        ClientToScreen(m_window, &screen);
        const RECT tree = m_groupsTree.windowRect();
        // Each move above or below the tree scrolls it one line. A point beside the tree, within
        // its height, does nothing.
        if (screen.y < tree.top)
            m_groupsTree.send(WM_VSCROLL, SB_LINEUP);
        else if (screen.y > tree.bottom)
            m_groupsTree.send(WM_VSCROLL, SB_LINEDOWN);
    }
    if (!keepHidden)
        ImageList_DragShowNolock(TRUE);
}

CGroupMgrDrag::Drop CGroupMgrDrag::Finish(POINT point)
{
    // The fields are copied before End is called.
    Drop drop;
    drop.source = m_source;
    drop.kind = m_kind;
    drop.item = m_item;
    End();
    if (drop.source == Source::SourcesTree)
        m_sourcesTree.select(drop.item);
    // The point is tested against the tree's window rectangle, so dropping over any part of the
    // tree counts.
    drop.onGroupsTree = IsPointInGroupsTree(point);
    return drop;
}

void CGroupMgrDrag::End()
{
    // Cleared before the capture goes, whose loss comes back here.
    m_dragging = false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // The capture is released only if this window still holds it.
    if (GetCapture() == m_window)
        ReleaseCapture();
    ImageList_DragLeave(m_window);
    ImageList_EndDrag();
    m_dragImage.reset();
}
