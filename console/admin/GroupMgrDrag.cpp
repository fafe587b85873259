// Drag and drop in the Group Manager: members within the groups tree, users,
// computers and network groups from the sources tree into a group.
#include "console/admin/GroupMgrDlg.h"

#include "console/app/ConsolePrivileges.h"

namespace {

// Tells OnLButtonUp which tree the drag began in: a drop from the sources tree adds a user,
// computer or network group, a drop from the groups tree moves an existing member.
constexpr int kDragSourceSources = 1;
constexpr int kDragSourceGroups = 2;
// Offset of the cursor within the drag image, in pixels, both across and down.
constexpr int kHotspot = 16;
// Painted behind the dragged row; ImageList_AddMasked treats this colour as transparent, so only
// the icon and the text follow the cursor.
constexpr COLORREF kMaskColour = RGB(0, 255, 0);

} // namespace

void CGroupMgrDlg::OnGroupsBeginDrag(NMTREEVIEWA* view)
{
    if (RefuseWithoutWriteRight())
        return;
    const DWORD kind = ItemKind(view->itemNew.hItem);
    // Only members can be dragged within the groups tree; groups and the root start no drag.
    if ((kind & kAnyMemberKinds) == 0)
        return;
    m_dragSource = kDragSourceGroups;
    m_dragKind = kind;
    BeginDrag(m_groupsTree, view->itemNew.hItem, view->ptDrag);
}

void CGroupMgrDlg::OnSourcesBeginDrag(NMTREEVIEWA* view)
{
    if (RefuseWithoutWriteRight())
        return;
    // The item's image decides what is dragged: a user, a whole network group for a users folder,
    // or a computer; any other image starts no drag.
    switch (ItemImage(m_sourcesTree, view->itemNew.hItem)) {
    case kImageUser:
        m_dragKind = kGroupTreeUser;
        break;
    case kImageUsersFolder:
        m_dragKind = kGroupTreeNetworkGroup;
        break;
    case kImageComputer:
        m_dragKind = kGroupTreeComputer;
        break;
    default:
        return;
    }
    m_dragSource = kDragSourceSources;
    BeginDrag(m_sourcesTree, view->itemNew.hItem, view->ptDrag);
    // Selected so the dragged item shows as chosen while the drag lasts; OnLButtonUp selects it
    // again after the drop.
    m_sourcesTree.select(view->itemNew.hItem);
}

void CGroupMgrDlg::BeginDrag(const ui::TreeViewCtrl& tree, HTREEITEM item, POINT)
{
    // An image left from an earlier drag is destroyed before a new one replaces it.
    if (m_dragImage != nullptr)
        ImageList_Destroy(m_dragImage);
    m_dragItem = item;
    m_dragImage = CreateDragImage(tree, item);
    m_dragging = true;
    // Without an image the drag still runs, with the capture, just without a picture.
    if (m_dragImage != nullptr)
        ImageList_BeginDrag(m_dragImage, 0, kHotspot, kHotspot);
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(m_hWnd, &cursor);
    ImageList_DragEnter(m_hWnd, cursor.x, cursor.y + m_clientTop);
    // The capture sends every mouse move and the button release to this window, even over the
    // trees, which is where OnMouseMove and OnLButtonUp get them.
    SetCapture(m_hWnd);
}

// Draws one row the size of the item's rectangle: mask colour, the icon at 0,0, the text after it
// (x 18 for a 16-pixel icon). Null when the row has no rectangle or a GDI object cannot be made.
HIMAGELIST CGroupMgrDlg::CreateDragImage(const ui::TreeViewCtrl& tree, HTREEITEM item)
{
    RECT row{};
    if (!tree.itemRect(item, row, false))
        return nullptr;
    const int width = row.right - row.left;
    const int height = row.bottom - row.top;
    HDC treeDc = GetDC(tree.handle());
    HDC dc = CreateCompatibleDC(treeDc);
    HBITMAP bitmap = CreateCompatibleBitmap(treeDc, width, height);
    ReleaseDC(tree.handle(), treeDc);
    if (dc == nullptr || bitmap == nullptr) {
        if (dc != nullptr)
            DeleteDC(dc);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return nullptr;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH green = CreateSolidBrush(kMaskColour);
    FillRect(dc, &all, green);
    DeleteObject(green);
    HGDIOBJ oldFont = SelectObject(dc, font());
    // These stay 16 by 16 when the image list reports no size.
    int iconWidth = 16;
    int iconHeight = 16;
    ImageList_GetIconSize(m_images, &iconWidth, &iconHeight);
    const std::string text = tree.itemText(item);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, iconWidth + 2, 0, text.c_str(), static_cast<int>(text.size()));
    ImageList_Draw(m_images, ItemImage(tree, item), dc, 0, 0, ILD_NORMAL);
    SelectObject(dc, oldFont);
    // The bitmap leaves the memory DC before the image list takes it and is deleted afterwards.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    HIMAGELIST image = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 0);
    if (image != nullptr)
        ImageList_AddMasked(image, bitmap, kMaskColour);
    DeleteObject(bitmap);
    return image;
}

bool CGroupMgrDlg::IsPointInGroupsTree(POINT clientPoint) const
{
    POINT screen = clientPoint;
    // Compared in screen coordinates, the ones the tree's window rectangle is given in.
    ClientToScreen(m_hWnd, &screen);
    const RECT tree = m_groupsTree.windowRect();
    return PtInRect(&tree, screen) != FALSE;
}

HTREEITEM CGroupMgrDlg::DropTarget(HTREEITEM hit) const
{
    const DWORD kind = ItemKind(hit);
    // Over the root only a network group finds a target, the root itself; over any other item the
    // target is the group that item belongs to.
    if (kind == kGroupTreeRoot)
        return m_dragKind == kGroupTreeNetworkGroup ? hit : nullptr;
    return GroupOfItem(hit);
}

void CGroupMgrDlg::OnMouseMove(POINT point)
{
    ImageList_DragMove(point.x, point.y + m_clientTop);
    // The image is hidden while the selection changes and stays hidden over an item that takes no
    // drop.
    ImageList_DragShowNolock(FALSE);
    bool keepHidden = false;
    if (IsPointInGroupsTree(point)) {
        TVHITTESTINFO hit{};
        hit.pt = point;
        MapWindowPoints(m_hWnd, m_groupsTree.handle(), &hit.pt, 1);
        HTREEITEM item =
            reinterpret_cast<HTREEITEM>(m_groupsTree.send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (item != nullptr) {
            HTREEITEM target = DropTarget(item);
            if (target != nullptr) {
                SetFocus(m_groupsTree.handle());
                m_groupsTree.select(target);
            } else {
                keepHidden = true;
            }
        }
    } else {
        POINT screen = point;
        ClientToScreen(m_hWnd, &screen);
        const RECT tree = m_groupsTree.windowRect();
        // Outside the tree, each move above it scrolls one line up and each move below it one line
        // down.
        if (screen.y < tree.top)
            m_groupsTree.send(WM_VSCROLL, SB_LINEUP);
        else if (screen.y > tree.bottom)
            m_groupsTree.send(WM_VSCROLL, SB_LINEDOWN);
    }
    if (!keepHidden)
        ImageList_DragShowNolock(TRUE);
}

void CGroupMgrDlg::OnLButtonUp(POINT point)
{
    const int source = m_dragSource;
    const DWORD kind = m_dragKind;
    HTREEITEM item = m_dragItem;
    EndDrag();
    if (source == kDragSourceSources)
        m_sourcesTree.select(item);
    // A drop outside the groups tree ends the drag and does nothing more.
    if (!IsPointInGroupsTree(point))
        return;
    if (source == kDragSourceSources) {
        if (kind == kGroupTreeNetworkGroup)
            AddDroppedNetworkGroup(item);
        else
            AddDroppedMember(item, kind);
    } else if (source == kDragSourceGroups) {
        // MoveMember moves m_dragItem to the group selected in the groups tree, which OnMouseMove
        // set to the drop target.
        m_dragItem = item;
        MoveMember(ItemKind(item));
    }
    m_groupsTree.invalidate();
    m_sourcesTree.invalidate();
}

void CGroupMgrDlg::EndDrag()
{
    // Cleared before the capture goes, whose loss comes back here.
    m_dragging = false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    ImageList_DragLeave(m_hWnd);
    ImageList_EndDrag();
    if (m_dragImage != nullptr)
        ImageList_Destroy(m_dragImage);
    m_dragImage = nullptr;
}
