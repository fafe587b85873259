/*
 * Reads and sets the Group Manager's tree items: a groups-tree item's kind kept in its item data,
 * and child buttons, images and group lookups.
 */
#include "console/groups/GroupMgrTreeItems.h"

#include "console/groups/GroupMgrKinds.h"
#include "console/storage/GroupNames.h"

DWORD GroupItemKind(const ui::TreeViewCtrl& groupsTree, HTREEITEM item)
{
    // The kind is the item's lParam, as written by SetGroupItemKind.
    return item != nullptr ? static_cast<DWORD>(groupsTree.itemData(item)) : kGroupTreeNone;
}

void SetGroupItemKind(const ui::TreeViewCtrl& groupsTree, HTREEITEM item, DWORD kind)
{
    TVITEMA tvItem{};
    tvItem.mask = TVIF_PARAM;
    tvItem.hItem = item;
    tvItem.lParam = static_cast<LPARAM>(kind);
    groupsTree.setItem(tvItem);
}

void SetTreeItemHasChildren(const ui::TreeViewCtrl& tree, HTREEITEM item, int children)
{
    TVITEMA tvItem{};
    tvItem.mask = TVIF_CHILDREN;
    tvItem.hItem = item;
    tvItem.cChildren = children;
    tree.setItem(tvItem);
}

void SetTreeItemNoImage(const ui::TreeViewCtrl& tree, HTREEITEM item)
{
    TVITEMA tvItem{};
    tvItem.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tvItem.hItem = item;
    // I_IMAGENONE gives the item no picture in either the normal or the selected state.
    tvItem.iImage = I_IMAGENONE;
    tvItem.iSelectedImage = I_IMAGENONE;
    tree.setItem(tvItem);
}

int TreeItemImage(const ui::TreeViewCtrl& tree, HTREEITEM item)
{
    TVITEMA tvItem{};
    tvItem.mask = TVIF_IMAGE;
    tvItem.hItem = item;
    if (!tree.getItem(tvItem))
        return -1;
    return tvItem.iImage;
}

HTREEITEM FindGroupItemIn(const ui::TreeViewCtrl& groupsTree, const std::string& name)
{
    // Searches only the root's direct children and matches names with SameGroupName.
    for (HTREEITEM item = groupsTree.child(groupsTree.root()); item != nullptr; item = groupsTree.nextSibling(item)) {
        if (SameGroupName(groupsTree.itemText(item), name))
            return item;
    }
    return nullptr;
}

HTREEITEM GroupOfItemIn(const ui::TreeViewCtrl& groupsTree, HTREEITEM item)
{
    const DWORD kind = GroupItemKind(groupsTree, item);
    if (kind & kAnyGroupKinds)
        return item;
    // A users or computers folder sits directly under its group.
    if (kind & (kGroupTreeUsersFolder | kGroupTreeComputersFolder))
        return groupsTree.nextItem(item, TVGN_PARENT);
    // A member sits under a folder, which sits under its group, so the group is two levels up.
    if (kind & kAnyMemberKinds)
        return groupsTree.nextItem(groupsTree.nextItem(item, TVGN_PARENT), TVGN_PARENT);
    return nullptr;
}
