// Reading and marking the items of the Group Manager's two trees. The groups tree
// keeps each item's kind in its item data; the sources tree tells its items apart
// by their pictures.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/TreeViewCtrl.h"

// kGroupTreeNone for no item.
DWORD GroupItemKind(const ui::TreeViewCtrl& groupsTree, HTREEITEM item);
void SetGroupItemKind(const ui::TreeViewCtrl& groupsTree, HTREEITEM item, DWORD kind);
// The top-level group of that name, or null.
HTREEITEM FindGroupItemIn(const ui::TreeViewCtrl& groupsTree, const std::string& name);
// The group an item belongs to (itself for a group), or null for the root.
HTREEITEM GroupOfItemIn(const ui::TreeViewCtrl& groupsTree, HTREEITEM item);
// -1 when the tree does not know the item.
int TreeItemImage(const ui::TreeViewCtrl& tree, HTREEITEM item);
void SetTreeItemHasChildren(const ui::TreeViewCtrl& tree, HTREEITEM item, int children);
// An entry of a kind the window has no picture for: no image, and no drag.
void SetTreeItemNoImage(const ui::TreeViewCtrl& tree, HTREEITEM item);
