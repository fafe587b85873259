/*
 * Keeps the groups tree in step with the group manager. Load rebuilds a root with one item per
 * distinct group, each given a users and a computers folder marked as having children, so a
 * folder's members are read only when it is first expanded (OnItemExpanding, then
 * FillMemberFolder). RefreshFolder and RefreshGroupFolders reread folders by collapsing them with
 * a reset and expanding them again. Custom drawing repaints the default group's label in bold with
 * a suffix. Attach must run before drawing, since the bold font is built from the tree's font.
 */
#include "console/groups/GroupMgrGroupsTree.h"

#include <set>

#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "console/storage/GroupNames.h"
#include "outside/GroupList.h"
#include "outside/IGroupManager.h"
#include "ui/RedrawHeld.h"
#include "ui/WaitCursor.h"

namespace {

constexpr DWORD kNameSize = 260;

const char* EntryName(const GroupListEntry& entry)
{
    return entry.name != nullptr ? entry.name : "";
}

} // namespace

std::string CGroupMgrGroupsTree::DefaultGroupName() const
{
    // Empty when there is no group manager or the call fails; the last character is forced to end
    // the string even when the buffer was filled.
    char name[kNameSize] = "";
    if (m_groups == nullptr || FAILED(m_groups->GetDefaultGroup(name, kNameSize)))
        name[0] = '\0';
    name[kNameSize - 1] = '\0';
    return name;
}

HTREEITEM CGroupMgrGroupsTree::InsertGroupItem(const std::string& name, HTREEITEM after)
{
    // Null for a name the tree already shows; the default is read again on each insert.
    if (FindGroupItemIn(m_tree, name) != nullptr)
        return nullptr;
    return AddGroupItem(name, after, DefaultGroupName());
}

HTREEITEM CGroupMgrGroupsTree::AddGroupItem(const std::string& name, HTREEITEM after, const std::string& defaultGroup)
{
    // The caller passes the default in, so Load can read it once for all groups.
    const DWORD kind = SameGroupName(name, defaultGroup) ? kGroupTreeDefaultGroup : kGroupTreeGroup;
    HTREEITEM group = m_tree.insertItem(m_tree.root(), after, name.c_str(), kind, kImageGroup);
    if (group == nullptr)
        return nullptr;
    HTREEITEM users = m_tree.insertItem(group, TVI_FIRST, kUsersFolderText, kGroupTreeUsersFolder, kImageUsersFolder);
    HTREEITEM computers = m_tree.insertItem(group, TVI_LAST, kComputersFolderText, kGroupTreeComputersFolder,
                                            kImageComputersFolder);
    // Both folders show an expand button before any member is read.
    SetTreeItemHasChildren(m_tree, users, 1);
    SetTreeItemHasChildren(m_tree, computers, 1);
    return group;
}

void CGroupMgrGroupsTree::Load()
{
    {
        // Drawing is held for the whole rebuild, including the sort and the root's expansion.
        const ui::RedrawHeld held(m_tree.handle());
        m_tree.deleteAllItems();
        HTREEITEM root = m_tree.insertItem(TVI_ROOT, TVI_LAST, kGroupsRootText, kGroupTreeRoot, kImageGroupsRoot);
        GroupList list;
        if (m_groups != nullptr && SUCCEEDED(m_groups->EnumGroups(&list))) {
            // One look at the default and at the names seen so far, not one per group,
            // and one sort at the end instead of a sorted insertion that walks the
            // groups inserted before: a location with a thousand groups opens at once.
            const std::string defaultGroup = DefaultGroupName();
            std::set<std::string> seen;
            for (const auto& entry : list) {
                const std::string name = EntryName(entry);
                // A name whose GroupNameKey was seen before is skipped; the first one listed is
                // kept.
                if (seen.insert(GroupNameKey(name)).second)
                    AddGroupItem(name, TVI_LAST, defaultGroup);
            }
            m_groups->FreeList(&list);
            m_tree.sortChildren(root);
        }
        // The root is expanded even when the listing failed, leaving it without children.
        m_tree.expand(root);
    }
}

void CGroupMgrGroupsTree::OnItemExpanding(NMTREEVIEWA* view)
{
    // Only a folder's first expansion fills it; TVE_COLLAPSERESET in RefreshFolder clears that
    // state, so a refresh fills it again.
    if (view->action != TVE_EXPAND || (view->itemNew.state & TVIS_EXPANDEDONCE) != 0)
        return;
    const DWORD kind = GroupItemKind(m_tree, view->itemNew.hItem);
    if (kind == kGroupTreeUsersFolder || kind == kGroupTreeComputersFolder)
        FillMemberFolder(view->itemNew.hItem);
}

void CGroupMgrGroupsTree::FillMemberFolder(HTREEITEM folder)
{
    const ui::WaitCursor wait;
    const bool users = GroupItemKind(m_tree, folder) == kGroupTreeUsersFolder;
    // A folder's parent item is its group, whose label names the group to list.
    const std::string group = m_tree.itemText(m_tree.nextItem(folder, TVGN_PARENT));
    int inserted = 0;
    GroupList list;
    if (m_groups != nullptr && SUCCEEDED(m_groups->EnumMembers(group.c_str(), &list))) {
        for (const auto& entry : list) {
            // Entries of the other kind, or of neither, are skipped and not counted.
            if (users && entry.kind == kDirectoryUser)
                m_tree.insertItem(folder, TVI_LAST, EntryName(entry), kGroupTreeUser, kImageUser);
            else if (!users && entry.kind == kDirectoryComputer)
                m_tree.insertItem(folder, TVI_LAST, EntryName(entry), kGroupTreeComputer, kImageComputer);
            else
                continue;
            ++inserted;
        }
        m_groups->FreeList(&list);
        // Sorted once, as the groups are: a group of a thousand users fills at once.
        m_tree.sortChildren(folder);
    }
    // A count of zero, from an empty folder or a failed listing, takes the expand button away.
    SetTreeItemHasChildren(m_tree, folder, inserted);
    m_tree.invalidate();
}

void CGroupMgrGroupsTree::RefreshFolder(HTREEITEM folder) const
{
    if (folder == nullptr)
        return;
    // A folder left without children had its button taken away; without restoring it, the expand
    // below would not fill the folder again.
    if (m_tree.child(folder) == nullptr)
        SetTreeItemHasChildren(m_tree, folder, 1);
    m_tree.expand(folder, TVE_COLLAPSE | TVE_COLLAPSERESET);
    m_tree.expand(folder, TVE_EXPAND);
}

// folderKind 0 refreshes every folder of the group; a folder kind refreshes only that one.
void CGroupMgrGroupsTree::RefreshGroupFolders(HTREEITEM group, DWORD folderKind) const
{
    if (group == nullptr)
        return;
    const ui::RedrawHeld held(m_tree.handle());
    for (HTREEITEM folder = m_tree.child(group); folder != nullptr; folder = m_tree.nextSibling(folder)) {
        if (folderKind == 0 || GroupItemKind(m_tree, folder) == folderKind)
            RefreshFolder(folder);
    }
    m_tree.expand(group, TVE_EXPAND);
}

LRESULT CGroupMgrGroupsTree::OnCustomDraw(NMTVCUSTOMDRAW* draw) const
{
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Asks for per-item notifications, and each painted item gets a post-paint notification.
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_POSTPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return draw->nmcd.dwItemSpec != 0 ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    case CDDS_ITEMPOSTPAINT:
        break;
    default:
        return CDRF_DODEFAULT;
    }
    // Only the default group is painted over, after the control has drawn it the usual way.
    HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
    if (item == nullptr || GroupItemKind(m_tree, item) != kGroupTreeDefaultGroup)
        return CDRF_DODEFAULT;
    RECT textRect{};
    // The true argument asks for the text's rectangle only, where the label is drawn.
    if (!m_tree.itemRect(item, textRect, true))
        return CDRF_DODEFAULT;
    // A group name is shown as it stands: "R&D Lab" is no mnemonic (DT_NOPREFIX).
    const std::string label = m_tree.itemText(item) + kDefaultSuffixText;
    HDC dc = draw->nmcd.hdc;
    HGDIOBJ oldFont = m_boldFont ? SelectObject(dc, m_boldFont.get()) : nullptr;
    RECT box = textRect;
    // DT_CALCRECT only measures the longer label in the bold font and widens box to fit it; the
    // padding below makes it cover the control's own drawing.
    DrawTextA(dc, label.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_CALCRECT);
    box.left += 2;
    box.right += 4;
    box.bottom += 2;
    // The label's background colour wipes out the normally drawn text before the bold label goes
    // on top.
    const handles::Brush background(CreateSolidBrush(draw->clrTextBk));
    FillRect(dc, &box, background.get());
    const COLORREF oldText = SetTextColor(dc, draw->clrText);
    const COLORREF oldBack = SetBkColor(dc, draw->clrTextBk);
    const int oldMode = SetBkMode(dc, OPAQUE);
    DrawTextA(dc, label.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
    // The control draws nothing more for this item.
    return CDRF_SKIPDEFAULT;
}

void CGroupMgrGroupsTree::Attach(HWND tree)
{
    m_tree.attach(tree);
    LOGFONTA font{};
    // GetObjectA returns the bytes it filled; a short result leaves no bold font, and the label is
    // drawn in the font the DC already has.
    if (GetObjectA(m_tree.font(), sizeof font, &font) == sizeof font) {
        font.lfWeight = FW_BOLD;
        m_boldFont.reset(CreateFontIndirectA(&font));
    }
}

void CGroupMgrGroupsTree::Detach()
{
    // The font is released before the tree is let go; Attach builds it again.
    m_boldFont.reset();
    m_tree.attach(nullptr);
}
