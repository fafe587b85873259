// The Group Manager's groups tree: the groups under one root, each with a Users and
// a Computers folder filled when first opened, the default group marked in bold.
// Each item carries its kind; the tree reads the group manager and changes nothing.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "handles/GdiHandles.h"
#include "ui/TreeViewCtrl.h"

class IGroupManager;

class CGroupMgrGroupsTree {
public:
    CGroupMgrGroupsTree() = default;
    ~CGroupMgrGroupsTree() { Detach(); }
    CGroupMgrGroupsTree(const CGroupMgrGroupsTree&) = delete;
    CGroupMgrGroupsTree& operator=(const CGroupMgrGroupsTree&) = delete;

    // The group manager listed from; may be null, and the tree then shows its root.
    void Bind(IGroupManager* groups) { m_groups = groups; }
    // Once the tree has its font: the default group's mark is drawn in its bold.
    void Attach(HWND tree);
    void Detach();
    const ui::TreeViewCtrl& Control() const { return m_tree; }

    // Lists the groups again, sorted, the root open and every folder closed.
    void Load();
    // A group the tree lacks, with its two folders; null when it has it already.
    HTREEITEM InsertGroupItem(const std::string& name, HTREEITEM after);
    std::string DefaultGroupName() const;
    void RefreshFolder(HTREEITEM folder) const;
    // Refreshes the group's folders of folderKind (both when it is 0), redrawing off.
    void RefreshGroupFolders(HTREEITEM group, DWORD folderKind) const;

    void OnItemExpanding(NMTREEVIEWA* view);
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw) const;

private:
    HTREEITEM AddGroupItem(const std::string& name, HTREEITEM after, const std::string& defaultGroup);
    void FillMemberFolder(HTREEITEM folder);

    ui::TreeViewCtrl m_tree;
    IGroupManager* m_groups = nullptr;
    handles::Font m_boldFont;
};
