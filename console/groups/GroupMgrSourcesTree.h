// The Group Manager's sources tree: the user directory under its server and the
// computer list, filled a level at a time as the user opens it. Each entry of the
// directory carries its path, which is its tip and what a dropped network group is
// listed by.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ui/TreeViewCtrl.h"

class IFileObjects;
class IGroupManager;

class CGroupMgrSourcesTree {
public:
    CGroupMgrSourcesTree() = default;
    CGroupMgrSourcesTree(const CGroupMgrSourcesTree&) = delete;
    CGroupMgrSourcesTree& operator=(const CGroupMgrSourcesTree&) = delete;

    // The servers the tree lists from; either may be null, and the tree then shows
    // only what is left.
    void Bind(IFileObjects* fileObjects, IGroupManager* groups);
    void Attach(HWND tree) { m_tree.attach(tree); }
    void Detach() { m_tree.attach(nullptr); }
    const ui::TreeViewCtrl& Control() const { return m_tree; }

    // The directory's root (named after the LDAP server, or the storage location)
    // and the computer list's, both closed.
    void Load();
    // The tree's own notifications; a drag's start is the window's and is left.
    bool OnNotify(NMHDR* header, LRESULT& result);
    // The directory path of an entry ("" for none).
    const char* PathOfItem(HTREEITEM item) const;

private:
    void OnItemExpanding(NMTREEVIEWA* view);
    void OnRightClick();
    void OnInfoTip(NMTVGETINFOTIPA* tip) const;
    void FillDirectoryItem(HTREEITEM item, const char* path);
    void FillComputerList(HTREEITEM item);

    ui::TreeViewCtrl m_tree;
    IFileObjects* m_fileObjects = nullptr;
    IGroupManager* m_groups = nullptr;
};
