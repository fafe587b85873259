/*
 * Builds and fills the Group Manager's sources tree. Load puts up the roots, and each first
 * expansion fills one level from the group manager's directory or the computer list. Every child
 * carries a heap copy of its path as item data. That copy is the entry's tip, and the
 * TVN_DELETEITEM case frees it. Bind must come before Load, and Attach must come before any tree
 * call.
 */
#include "console/groups/GroupMgrSourcesTree.h"

#include <cstring>
#include <memory>

#include "complist/ComputerList.h"
#include "console/app/WaitingComputerList.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "outside/GroupList.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "ui/WaitCursor.h"

namespace {

constexpr DWORD kNameSize = 260;

// A heap copy of a path for a sources-tree item; freed at TVN_DELETEITEM.
LPARAM PathData(const char* path)
{
    // A null path is stored as an empty string, so every child item has a copy to free.
    const size_t n = std::strlen(path != nullptr ? path : "") + 1;
    char* copy = new char[n];
    std::memcpy(copy, path != nullptr ? path : "", n);
    return reinterpret_cast<LPARAM>(copy);
}

const char* PathOf(LPARAM data)
{
    // Roots are inserted with data 0, so their path reads as "".
    return data != 0 ? reinterpret_cast<const char*>(data) : "";
}

const char* EntryName(const GroupListEntry& entry)
{
    return entry.name != nullptr ? entry.name : "";
}

} // namespace

void CGroupMgrSourcesTree::Bind(IFileObjects* fileObjects, IGroupManager* groups)
{
    m_fileObjects = fileObjects;
    m_groups = groups;
}

const char* CGroupMgrSourcesTree::PathOfItem(HTREEITEM item) const
{
    return PathOf(m_tree.itemData(item));
}

bool CGroupMgrSourcesTree::OnNotify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    case TVN_ITEMEXPANDINGA:
        OnItemExpanding(reinterpret_cast<NMTREEVIEWA*>(header));
        result = 0;
        return true;
    case NM_RCLICK:
        OnRightClick();
        // A nonzero result for NM_RCLICK keeps the tree from its default right-click handling.
        result = 1;
        return true;
    case TVN_GETINFOTIPA:
        OnInfoTip(reinterpret_cast<NMTVGETINFOTIPA*>(header));
        return true;
    case TVN_DELETEITEMA: {
        auto* view = reinterpret_cast<NMTREEVIEWA*>(header);
        // Roots carry data 0, and delete[] on a null pointer does nothing.
        delete[] reinterpret_cast<char*>(view->itemOld.lParam);
        return true;
    }
    default:
        return false;
    }
}

void CGroupMgrSourcesTree::Load()
{
    const ui::WaitCursor wait;
    // The removed items' path copies are freed through the TVN_DELETEITEM case of OnNotify.
    m_tree.deleteAllItems();
    LdapSettings settings{};
    if (m_groups != nullptr && SUCCEEDED(m_groups->GetLdapSettings(&settings))) {
        // Ends the server name inside its buffer even when the group manager filled it to the end.
        settings.server[sizeof settings.server - 1] = '\0';
        std::string text;
        DWORD type = kStorageLocalFolder;
        char location[kNameSize] = "Unknown";
        if (settings.server[0] != '\0') {
            text = settings.server;
        } else if (m_fileObjects == nullptr || (m_fileObjects->GetStorageType(&type), type == kStorageLocalFolder)) {
            text = kLocalComputerText;
        } else {
            // location starts as "Unknown", which is the text shown when GetLocation writes
            // nothing into it.
            m_fileObjects->GetLocation(location, kNameSize);
            location[kNameSize - 1] = '\0';
            text = location;
        }
        // Only the server name is needed, so the password read with the settings is wiped before
        // the settings go out of scope.
        SecureZeroMemory(settings.password, sizeof settings.password);
        HTREEITEM root = m_tree.insertItem(TVI_ROOT, TVI_LAST, text.c_str(), 0, kImageDirectoryRoot);
        // A child count of 1 gives the closed root an expand button before it has any children;
        // the first expansion fills it.
        SetTreeItemHasChildren(m_tree, root, 1);
    }
    // The computer list's root is added whether or not the directory root could be.
    HTREEITEM computers = m_tree.insertItem(TVI_ROOT, TVI_LAST, kComputerListRootText, 0, kImageComputerListRoot);
    SetTreeItemHasChildren(m_tree, computers, 1);
}

// A right-click only picks the entry out, the way a left click does; it offers no menu.
void CGroupMgrSourcesTree::OnRightClick()
{
    if (HTREEITEM item = m_tree.itemAtCursor())
        m_tree.select(item);
}

// The tip of an entry is its path in the directory, cut to the tip's buffer.
void CGroupMgrSourcesTree::OnInfoTip(NMTVGETINFOTIPA* tip) const
{
    if (tip->pszText != nullptr && tip->cchTextMax > 0)
        lstrcpynA(tip->pszText, PathOf(tip->lParam), tip->cchTextMax);
}

void CGroupMgrSourcesTree::OnItemExpanding(NMTREEVIEWA* view)
{
    // Fills an item only on its first expansion; once TVIS_EXPANDEDONCE is set, later expansions
    // keep the children already there.
    if (view->action != TVE_EXPAND || (view->itemNew.state & TVIS_EXPANDEDONCE) != 0)
        return;
    HTREEITEM item = view->itemNew.hItem;
    const ui::WaitCursor wait;
    switch (TreeItemImage(m_tree, item)) {
    case kImageUser:
    case kImageComputer:
        // Users and computers never have children, so their expand button is taken away.
        SetTreeItemHasChildren(m_tree, item, 0);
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

void CGroupMgrSourcesTree::FillDirectoryItem(HTREEITEM item, const char* path)
{
    GroupList list;
    // A failed or empty enumeration removes the expand button. The list is still handed back to
    // FreeList whenever there is a group manager.
    if (m_groups == nullptr || FAILED(m_groups->EnumDirectory(path, &list)) || list.empty()) {
        SetTreeItemHasChildren(m_tree, item, 0);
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
        HTREEITEM child = m_tree.insertItem(item, TVI_LAST, EntryName(entry), PathData(entry.path), image);
        if (image < 0)
            SetTreeItemNoImage(m_tree, child);
        // Groups and containers get an expand button and are filled when they are first opened.
        if (parent)
            SetTreeItemHasChildren(m_tree, child, 1);
    }
    m_groups->FreeList(&list);
}

void CGroupMgrSourcesTree::FillComputerList(HTREEITEM item)
{
    std::unique_ptr<WaitingComputerList> computers;
    // With no server or no list, the root loses its expand button.
    if (m_fileObjects == nullptr || FAILED(AskComputerList(*m_fileObjects, computers))) {
        SetTreeItemHasChildren(m_tree, item, 0);
        return;
    }
    long enumeration = 0;
    if (FAILED(computers->BeginComputers(&enumeration))) {
        SetTreeItemHasChildren(m_tree, item, 0);
        return;
    }
    char name[kNameSize] = "";
    int count = 0;
    // Enumerates with FirstComputer and then NextComputer until a call fails; each name becomes
    // both the item's text and its path.
    for (HRESULT hr = computers->FirstComputer(enumeration, name, kNameSize); SUCCEEDED(hr);
         hr = computers->NextComputer(enumeration, name, kNameSize)) {
        name[kNameSize - 1] = '\0';
        m_tree.insertItem(item, TVI_LAST, name, PathData(name), kImageComputer);
        ++count;
    }
    // Reached only after BeginComputers succeeded, so each begun enumeration is ended.
    computers->EndComputers(enumeration);
    // An empty list leaves the root without an expand button.
    if (count == 0)
        SetTreeItemHasChildren(m_tree, item, 0);
}
