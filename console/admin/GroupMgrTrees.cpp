// Filling, refreshing and painting the groups tree of the Group Manager.
#include "console/admin/GroupMgrDlg.h"

#include <cstring>
#include <set>

#include "console/admin/GroupNames.h"
#include "complist/ComputerList.h"
#include "outside/GroupList.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/RedrawHeld.h"

namespace {

// Size of the buffer for the default group's name.
constexpr DWORD kNameSize = 260;

const char* EntryName(const GroupListEntry& entry)
{
    return entry.name != nullptr ? entry.name : "";
}

} // namespace

// Fills the sources tree first, then the groups tree.
void CGroupMgrDlg::OnLoadTrees()
{
    m_sources.Load();
    LoadGroupsTree();
}

std::string CGroupMgrDlg::DefaultGroupName()
{
    char name[kNameSize] = "";
    // Without a manager, or when the call fails, the name is empty; the last byte is terminated
    // whatever was written.
    if (m_groups == nullptr || FAILED(m_groups->GetDefaultGroup(name, kNameSize)))
        name[0] = '\0';
    name[kNameSize - 1] = '\0';
    return name;
}

// Returns null when the tree already shows a group of that name, so a name is never listed twice.
// The default group is looked up on each call.
HTREEITEM CGroupMgrDlg::InsertGroupItem(const std::string& name, HTREEITEM after)
{
    if (FindGroupItem(name) != nullptr)
        return nullptr;
    return AddGroupItem(name, after, DefaultGroupName());
}

// The default group is marked only by its item kind, which the custom draw uses. Both folders get
// an expand button before they hold anything, so their first expansion fills them.
HTREEITEM CGroupMgrDlg::AddGroupItem(const std::string& name, HTREEITEM after, const std::string& defaultGroup)
{
    const DWORD kind = SameGroupName(name, defaultGroup) ? kGroupTreeDefaultGroup : kGroupTreeGroup;
    HTREEITEM group = m_groupsTree.insertItem(m_groupsTree.root(), after, name.c_str(), kind, kImageGroup);
    if (group == nullptr)
        return nullptr;
    HTREEITEM users = m_groupsTree.insertItem(group, TVI_FIRST, kUsersFolderText, kGroupTreeUsersFolder,
                                              kImageUsersFolder);
    HTREEITEM computers = m_groupsTree.insertItem(group, TVI_LAST, kComputersFolderText, kGroupTreeComputersFolder,
                                                  kImageComputersFolder);
    SetTreeItemHasChildren(m_groupsTree, users, 1);
    SetTreeItemHasChildren(m_groupsTree, computers, 1);
    return group;
}

// Group names that differ only in letter case share one GroupNameKey, so only the first spelling
// becomes an item: "Sales" followed by "SALES" gives a single "Sales".
void CGroupMgrDlg::LoadGroupsTree()
{
    {
        const ui::RedrawHeld held(m_groupsTree.handle());
        m_groupsTree.deleteAllItems();
        HTREEITEM root =
            m_groupsTree.insertItem(TVI_ROOT, TVI_LAST, kGroupsRootText, kGroupTreeRoot, kImageGroupsRoot);
        GroupList list;
        if (m_groups != nullptr && SUCCEEDED(m_groups->EnumGroups(&list))) {
            // One look at the default and at the names seen so far, not one per group,
            // and one sort at the end instead of a sorted insertion that walks the
            // groups inserted before: a location with a thousand groups opens at once.
            const std::string defaultGroup = DefaultGroupName();
            std::set<std::string> seen;
            for (const auto& entry : list) {
                const std::string name = EntryName(entry);
                if (seen.insert(GroupNameKey(name)).second)
                    AddGroupItem(name, TVI_LAST, defaultGroup);
            }
            m_groups->FreeList(&list);
            m_groupsTree.sortChildren(root);
        }
        // The root is expanded even when the listing fails, showing an empty root.
        m_groupsTree.expand(root);
    }
    // A reload need not report the selection it drops.
    m_toolbar.EnableFor(ItemKind(m_groupsTree.selection()));
}

void CGroupMgrDlg::OnGroupsItemExpanding(NMTREEVIEWA* view)
{
    // Fills a folder only on its first expansion. TVE_COLLAPSERESET in RefreshFolder clears
    // TVIS_EXPANDEDONCE, so the next expansion fills it again.
    if (view->action != TVE_EXPAND || (view->itemNew.state & TVIS_EXPANDEDONCE) != 0)
        return;
    const DWORD kind = ItemKind(view->itemNew.hItem);
    if (kind == kGroupTreeUsersFolder || kind == kGroupTreeComputersFolder)
        FillMemberFolder(view->itemNew.hItem);
}

void CGroupMgrDlg::FillMemberFolder(HTREEITEM folder)
{
    TreeFillCursor wait;
    const bool users = ItemKind(folder) == kGroupTreeUsersFolder;
    // The folder's parent is the group whose members are listed.
    const std::string group = m_groupsTree.itemText(m_groupsTree.nextItem(folder, TVGN_PARENT));
    int inserted = 0;
    GroupList list;
    // One listing holds users and computers together; each folder keeps only its own kind.
    if (m_groups != nullptr && SUCCEEDED(m_groups->EnumMembers(group.c_str(), &list))) {
        for (const auto& entry : list) {
            if (users && entry.kind == kDirectoryUser)
                m_groupsTree.insertItem(folder, TVI_LAST, EntryName(entry), kGroupTreeUser, kImageUser);
            else if (!users && entry.kind == kDirectoryComputer)
                m_groupsTree.insertItem(folder, TVI_LAST, EntryName(entry), kGroupTreeComputer, kImageComputer);
            else
                continue;
            ++inserted;
        }
        m_groups->FreeList(&list);
        // Sorted once, as the groups are: a group of a thousand users fills at once.
        m_groupsTree.sortChildren(folder);
    }
    // The count sets the button: a folder left empty loses its expand button.
    SetTreeItemHasChildren(m_groupsTree, folder, inserted);
    m_groupsTree.invalidate();
}

// A folder without children gets its button back so that it can be expanded. The collapse with
// reset drops the old children and clears the expanded-once state, and the expansion refills the
// folder through OnGroupsItemExpanding.
void CGroupMgrDlg::RefreshFolder(HTREEITEM folder)
{
    if (folder == nullptr)
        return;
    if (m_groupsTree.child(folder) == nullptr)
        SetTreeItemHasChildren(m_groupsTree, folder, 1);
    m_groupsTree.expand(folder, TVE_COLLAPSE | TVE_COLLAPSERESET);
    m_groupsTree.expand(folder, TVE_EXPAND);
}

// Refreshes the group's folders of folderKind (both when it is 0), redrawing off.
void CGroupMgrDlg::RefreshGroupFolders(HTREEITEM group, DWORD folderKind)
{
    if (group == nullptr)
        return;
    const ui::RedrawHeld held(m_groupsTree.handle());
    for (HTREEITEM folder = m_groupsTree.child(group); folder != nullptr; folder = m_groupsTree.nextSibling(folder)) {
        if (folderKind == 0 || ItemKind(folder) == folderKind)
            RefreshFolder(folder);
    }
    m_groupsTree.expand(group, TVE_EXPAND);
}

// Items are drawn by the tree control; after each one with a handle, the default group is painted
// over with its name plus a suffix, in the bold font when one exists.
LRESULT CGroupMgrDlg::OnGroupsCustomDraw(NMTVCUSTOMDRAW* draw)
{
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_POSTPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        // A zero item spec names no item, so no postpaint notice is asked for it.
        return draw->nmcd.dwItemSpec != 0 ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    case CDDS_ITEMPOSTPAINT:
        break;
    default:
        return CDRF_DODEFAULT;
    }
    HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
    if (item == nullptr || ItemKind(item) != kGroupTreeDefaultGroup)
        return CDRF_DODEFAULT;
    RECT textRect{};
    if (!m_groupsTree.itemRect(item, textRect, true))
        return CDRF_DODEFAULT;
    // A group name is shown as it stands: "R&D Lab" is no mnemonic (DT_NOPREFIX).
    const std::string label = m_groupsTree.itemText(item) + kDefaultSuffixText;
    HDC dc = draw->nmcd.hdc;
    HGDIOBJ oldFont = m_boldFont != nullptr ? SelectObject(dc, m_boldFont) : nullptr;
    RECT box = textRect;
    // DT_CALCRECT only measures the label. The box is then padded, 2 pixels in from the left, 4
    // wider on the right and 2 taller, so the fill hides the text the control drew.
    DrawTextA(dc, label.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_CALCRECT);
    box.left += 2;
    box.right += 4;
    box.bottom += 2;
    // A brush in the item's background color, created for this fill and deleted right after it.
    HBRUSH background = CreateSolidBrush(draw->clrTextBk);
    FillRect(dc, &box, background);
    DeleteObject(background);
    const COLORREF oldText = SetTextColor(dc, draw->clrText);
    const COLORREF oldBack = SetBkColor(dc, draw->clrTextBk);
    const int oldMode = SetBkMode(dc, OPAQUE);
    DrawTextA(dc, label.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
    // Mode, colors and font are restored so the following items are drawn with the control's own
    // settings.
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
    return CDRF_SKIPDEFAULT;
}

void CGroupMgrDlg::OnGroupsSelChanged(NMTREEVIEWA* view)
{
    // The toolbar buttons follow the kind of the newly selected item.
    m_toolbar.EnableFor(ItemKind(view->itemNew.hItem));
}
