// Filling, refreshing and painting the two trees of the Group Manager.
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

constexpr DWORD kNameSize = 260;

// The wait cursor while a tree fills; the arrow comes back on every path.
class WaitCursor {
public:
    WaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }
    ~WaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A heap copy of a path for a sources-tree item; freed at TVN_DELETEITEM.
LPARAM PathData(const char* path)
{
    const size_t n = std::strlen(path != nullptr ? path : "") + 1;
    char* copy = new char[n];
    std::memcpy(copy, path != nullptr ? path : "", n);
    return reinterpret_cast<LPARAM>(copy);
}

const char* PathOf(LPARAM data)
{
    return data != 0 ? reinterpret_cast<const char*>(data) : "";
}

const char* EntryName(const GroupListEntry& entry)
{
    return entry.name != nullptr ? entry.name : "";
}

} // namespace

void CGroupMgrDlg::OnLoadTrees()
{
    LoadSourcesTree();
    LoadGroupsTree();
}

std::string CGroupMgrDlg::DefaultGroupName()
{
    char name[kNameSize] = "";
    if (m_groups == nullptr || FAILED(m_groups->GetDefaultGroup(name, kNameSize)))
        name[0] = '\0';
    name[kNameSize - 1] = '\0';
    return name;
}

HTREEITEM CGroupMgrDlg::InsertGroupItem(const std::string& name, HTREEITEM after)
{
    if (FindGroupItem(name) != nullptr)
        return nullptr;
    return AddGroupItem(name, after, DefaultGroupName());
}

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
        m_groupsTree.expand(root);
    }
    // A reload need not report the selection it drops.
    m_toolbar.EnableFor(ItemKind(m_groupsTree.selection()));
}

void CGroupMgrDlg::LoadSourcesTree()
{
    WaitCursor wait;
    m_sourcesTree.deleteAllItems();
    LdapSettings settings{};
    if (m_groups != nullptr && SUCCEEDED(m_groups->GetLdapSettings(&settings))) {
        settings.server[sizeof settings.server - 1] = '\0';
        std::string text;
        DWORD type = kStorageLocalFolder;
        char location[kNameSize] = "Unknown";
        if (settings.server[0] != '\0') {
            text = settings.server;
        } else if (m_context.fileObjects == nullptr ||
                   (m_context.fileObjects->GetStorageType(&type), type == kStorageLocalFolder)) {
            text = kLocalComputerText;
        } else {
            m_context.fileObjects->GetLocation(location, kNameSize);
            location[kNameSize - 1] = '\0';
            text = location;
        }
        SecureZeroMemory(settings.password, sizeof settings.password);
        HTREEITEM root = m_sourcesTree.insertItem(TVI_ROOT, TVI_LAST, text.c_str(), 0, kImageDirectoryRoot);
        SetTreeItemHasChildren(m_sourcesTree, root, 1);
    }
    HTREEITEM computers =
        m_sourcesTree.insertItem(TVI_ROOT, TVI_LAST, kComputerListRootText, 0, kImageComputerListRoot);
    SetTreeItemHasChildren(m_sourcesTree, computers, 1);
}

void CGroupMgrDlg::OnGroupsItemExpanding(NMTREEVIEWA* view)
{
    if (view->action != TVE_EXPAND || (view->itemNew.state & TVIS_EXPANDEDONCE) != 0)
        return;
    const DWORD kind = ItemKind(view->itemNew.hItem);
    if (kind == kGroupTreeUsersFolder || kind == kGroupTreeComputersFolder)
        FillMemberFolder(view->itemNew.hItem);
}

void CGroupMgrDlg::FillMemberFolder(HTREEITEM folder)
{
    WaitCursor wait;
    const bool users = ItemKind(folder) == kGroupTreeUsersFolder;
    const std::string group = m_groupsTree.itemText(m_groupsTree.nextItem(folder, TVGN_PARENT));
    int inserted = 0;
    GroupList list;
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
    SetTreeItemHasChildren(m_groupsTree, folder, inserted);
    m_groupsTree.invalidate();
}

// A right-click only picks the entry out, the way a left click does; it offers no menu.
void CGroupMgrDlg::OnSourcesRightClick()
{
    if (HTREEITEM item = m_sourcesTree.itemAtCursor())
        m_sourcesTree.select(item);
}

// The tip of an entry is its path in the directory, cut to the tip's buffer.
void CGroupMgrDlg::OnSourcesInfoTip(NMTVGETINFOTIPA* tip) const
{
    if (tip->pszText != nullptr && tip->cchTextMax > 0)
        lstrcpynA(tip->pszText, PathOf(tip->lParam), tip->cchTextMax);
}

void CGroupMgrDlg::OnSourcesItemExpanding(NMTREEVIEWA* view)
{
    if (view->action != TVE_EXPAND || (view->itemNew.state & TVIS_EXPANDEDONCE) != 0)
        return;
    HTREEITEM item = view->itemNew.hItem;
    WaitCursor wait;
    switch (TreeItemImage(m_sourcesTree, item)) {
    case kImageUser:
    case kImageComputer:
        SetTreeItemHasChildren(m_sourcesTree, item, 0);
        break;
    case kImageDirectoryRoot:
    case kImageContainer:
    case kImageUsersFolder:
        FillDirectoryItem(item, PathOf(view->itemNew.lParam));
        break;
    case kImageComputerListRoot:
        FillComputerList(item);
        break;
    default:
        break;
    }
}

void CGroupMgrDlg::FillDirectoryItem(HTREEITEM item, const char* path)
{
    GroupList list;
    if (m_groups == nullptr || FAILED(m_groups->EnumDirectory(path, &list)) || list.empty()) {
        SetTreeItemHasChildren(m_sourcesTree, item, 0);
        if (m_groups != nullptr)
            m_groups->FreeList(&list);
        return;
    }
    for (const auto& entry : list) {
        int image = -1;
        bool parent = false;
        switch (entry.kind) {
        case kDirectoryComputer:
            image = kImageComputer;
            break;
        case kDirectoryUser:
            image = kImageUser;
            break;
        case kDirectoryGroup:
            image = kImageUsersFolder;
            parent = true;
            break;
        case kDirectoryContainer:
            image = kImageContainer;
            parent = true;
            break;
        default:
            break;
        }
        // Entries of other kinds get no image and therefore cannot be dragged.
        HTREEITEM child = m_sourcesTree.insertItem(item, TVI_LAST, EntryName(entry), PathData(entry.path), image);
        if (image < 0)
            SetTreeItemNoImage(m_sourcesTree, child);
        if (parent)
            SetTreeItemHasChildren(m_sourcesTree, child, 1);
    }
    m_groups->FreeList(&list);
}

void CGroupMgrDlg::FillComputerList(HTREEITEM item)
{
    IComputerList* computers = nullptr;
    if (m_context.fileObjects == nullptr || FAILED(m_context.fileObjects->GetComputerList(&computers)) ||
        computers == nullptr) {
        SetTreeItemHasChildren(m_sourcesTree, item, 0);
        return;
    }
    long enumeration = 0;
    if (FAILED(computers->BeginComputers(&enumeration))) {
        SetTreeItemHasChildren(m_sourcesTree, item, 0);
        return;
    }
    char name[kNameSize] = "";
    int count = 0;
    for (HRESULT hr = computers->FirstComputer(enumeration, name, kNameSize); SUCCEEDED(hr);
         hr = computers->NextComputer(enumeration, name, kNameSize)) {
        name[kNameSize - 1] = '\0';
        m_sourcesTree.insertItem(item, TVI_LAST, name, PathData(name), kImageComputer);
        ++count;
    }
    computers->EndComputers(enumeration);
    if (count == 0)
        SetTreeItemHasChildren(m_sourcesTree, item, 0);
}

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

LRESULT CGroupMgrDlg::OnGroupsCustomDraw(NMTVCUSTOMDRAW* draw)
{
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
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
    DrawTextA(dc, label.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_CALCRECT);
    box.left += 2;
    box.right += 4;
    box.bottom += 2;
    HBRUSH background = CreateSolidBrush(draw->clrTextBk);
    FillRect(dc, &box, background);
    DeleteObject(background);
    const COLORREF oldText = SetTextColor(dc, draw->clrText);
    const COLORREF oldBack = SetBkColor(dc, draw->clrTextBk);
    const int oldMode = SetBkMode(dc, OPAQUE);
    DrawTextA(dc, label.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
    return CDRF_SKIPDEFAULT;
}

void CGroupMgrDlg::OnGroupsSelChanged(NMTREEVIEWA* view)
{
    m_toolbar.EnableFor(ItemKind(view->itemNew.hItem));
}
