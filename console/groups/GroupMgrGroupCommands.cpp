/*
 * Carries out the group commands against the group manager and the groups tree together: each
 * command checks that the selected item is a group, has CGroupMgrChanges or the group manager make
 * the change, and only after that success changes the tree, so the tree keeps showing only groups
 * the manager holds. Setting a default runs the settings files' set-default operation and relabels
 * every group item's kind. Deleting the default group first moves the mark to a neighbour through
 * the same helper. Duplicating creates a missing destination before its settings files are copied.
 */
#include "console/groups/GroupMgrGroupCommands.h"

#include <cstdio>
#include <set>
#include <vector>

#include "console/groups/DuplicateGroupDlg.h"
#include "console/groups/GroupChangeMessages.h"
#include "console/groups/GroupMgrChanges.h"
#include "console/groups/GroupMgrGroupsTree.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrMessages.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "console/storage/GroupNames.h"
#include "console/groups/GroupSettingsFiles.h"
#include "console/app/StringResources.h"
#include "outside/GroupList.h"
#include "outside/IGroupManager.h"
#include "outside/language/ResourceIds.h"
#include "ui/WaitCursor.h"

namespace {

// Highest number tried: with 0 standing for the bare name, at most 1001 names are tried before
// giving up.
constexpr int kMaxNewGroupNumber = 1000;
constexpr size_t kMessageSize = 260;
constexpr char kDefaultNotMovedText[] =
    "The default mark could not be moved to another group, so the default group was not deleted.";

constexpr char kNoFreeNewGroupNameText[] =
    "No group was made: the names \"%s\" and \"%s (1)\" to \"%s (%d)\" are all taken.";

// The names the group manager holds now, by GroupNameKey.
std::set<std::string> HeldGroupKeys(IGroupManager* groups)
{
    // Empty when there is no group manager or its listing fails; then only the tree's own check in
    // InsertGroupItem keeps a name from being reused.
    std::set<std::string> keys;
    GroupList list;
    if (groups != nullptr && SUCCEEDED(groups->EnumGroups(&list))) {
        for (const auto& entry : list) {
            if (entry.name != nullptr)
                keys.insert(GroupNameKey(entry.name));
        }
        // The listing is freed only on the path where EnumGroups succeeded.
        groups->FreeList(&list);
    }
    return keys;
}

} // namespace

DWORD CGroupMgrGroupCommands::ItemKind(HTREEITEM item) const
{
    return GroupItemKind(m_groupsView.Control(), item);
}

void CGroupMgrGroupCommands::NewGroup()
{
    const ui::TreeViewCtrl& tree = m_groupsView.Control();
    const std::string base = AppText(IDS_NEW_GROUP);
    // Another console may have made groups since the tree was loaded: a name is free
    // only when neither the tree nor the group manager holds it now.
    const std::set<std::string> held = HeldGroupKeys(m_groups);
    HTREEITEM item = nullptr;
    std::string name;
    // Example: if the keys of "New Group" and "New Group (1)" are held, numbers 0 and 1 are passed
    // over and "New Group (2)" is inserted; a name the tree already has also makes InsertGroupItem
    // return null, so the loop goes on to the next number.
    for (int number = 0; item == nullptr && number <= kMaxNewGroupNumber; ++number) {
        char numbered[kMessageSize];
        std::snprintf(numbered, sizeof numbered, "%s (%d)", base.c_str(), number);
        name = number == 0 ? base : numbered;
        if (held.count(GroupNameKey(name)) == 0)
            item = m_groupsView.InsertGroupItem(name, TVI_LAST);
    }
    // Every name up to kMaxNewGroupNumber was held or refused by the tree.
    if (item == nullptr) {
        char message[kMessageSize * 2];
        std::snprintf(message, sizeof message, kNoFreeNewGroupNameText, base.c_str(), base.c_str(), base.c_str(),
                      kMaxNewGroupNumber);
        m_messages.Tell(message, MB_ICONEXCLAMATION);
        return;
    }
    // The tree shows only groups that the group manager holds.
    if (FAILED(m_changes.AddGroup(name))) {
        // The group manager refused the name, so its item is taken out again.
        tree.deleteItem(item);
        return;
    }
    // The root is expanded so the new last child is visible before its label opens for editing.
    tree.expand(tree.root());
    tree.select(item);
    tree.editLabel(item);
}

bool CGroupMgrGroupCommands::SetDefaultGroupItem(HTREEITEM item, bool tellRefusal)
{
    const ui::TreeViewCtrl& tree = m_groupsView.Control();
    // Returns false, changing nothing, for a non-group item or without the write right.
    if (item == nullptr || (ItemKind(item) & kAnyGroupKinds) == 0 || !m_changes.HasWriteRight())
        return false;
    const std::string name = tree.itemText(item);
    if (const HRESULT hr = m_groups->SetDefaultGroup(name.c_str()); FAILED(hr)) {
        // TellIfGone goes first: for a group another console removed, its message is shown in
        // place of the refusal.
        if (tellRefusal && !m_changes.TellIfGone(name))
            m_messages.Tell(SetDefaultRefusedText(name, hr).c_str(), MB_ICONEXCLAMATION);
        return false;
    }
    // The settings files follow the new default only after the group manager accepted it.
    m_files.DoFileOp(kFileOpSetDefault, name);
    // Every top-level item gets a kind, so the former default loses its mark; the immediate redraw
    // lets OnCustomDraw paint the new default's label.
    for (HTREEITEM group = tree.child(tree.root()); group != nullptr; group = tree.nextSibling(group))
        SetGroupItemKind(tree, group, group == item ? kGroupTreeDefaultGroup : kGroupTreeGroup);
    RedrawWindow(tree.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return true;
}

void CGroupMgrGroupCommands::SetDefaultGroup()
{
    SetDefaultGroupItem(m_groupsView.Control().selection(), true);
}

void CGroupMgrGroupCommands::DeleteGroup()
{
    const ui::TreeViewCtrl& tree = m_groupsView.Control();
    HTREEITEM item = tree.selection();
    if (item == nullptr || (ItemKind(item) & kAnyGroupKinds) == 0)
        return;
    HTREEITEM next = tree.nextSibling(item);
    HTREEITEM previous = tree.nextItem(item, TVGN_PREVIOUS);
    // The only group under the root is never deleted.
    if (next == nullptr && previous == nullptr) {
        m_messages.Box(kMustHaveOneGroupText, "", MB_OK);
        return;
    }
    const std::string name = tree.itemText(item);
    if (SameGroupName(name, m_groupsView.DefaultGroupName())) {
        // The next sibling inherits the default mark, else the previous one.
        HTREEITEM heir = next != nullptr ? next : previous;
        tree.select(heir);
        // Without a default the console would have no group to fall back on.
        if (!SetDefaultGroupItem(heir, false)) {
            // The group stays, and so does the selection: a second Delete must not
            // take the group next to it.
            tree.select(item);
            m_messages.Tell(kDefaultNotMovedText, MB_ICONEXCLAMATION);
            return;
        }
    }
    // The item leaves the tree only when the manager deleted the group; a failure here leaves the
    // default mark on the heir.
    if (SUCCEEDED(m_changes.DeleteGroup(name)))
        tree.deleteItem(item);
}

void CGroupMgrGroupCommands::ChooseDuplicate()
{
    const ui::TreeViewCtrl& tree = m_groupsView.Control();
    // The dialog is given the settings-files check, so it can refuse a destination the same way
    // DuplicateGroup does.
    CDuplicateGroupDlg dialog(m_groups, m_messages.Title(), [this](const std::string& name, std::string& message) {
        return m_changes.SettingsFilesRefusal(name, message);
    });
    HTREEITEM selected = tree.selection();
    if (selected != nullptr && (ItemKind(selected) & kAnyGroupKinds) != 0)
        dialog.SetSource(tree.itemText(selected));
    if (dialog.DoModal(GetActiveWindow()) != IDOK)
        return;
    DuplicateGroup(dialog.Source(), dialog.Destination());
}

void CGroupMgrGroupCommands::DuplicateGroup(const std::string& source, const std::string& destination)
{
    // Copying a group onto itself does nothing.
    if (!m_changes.HasWriteRight() || SameGroupName(source, destination))
        return;
    // Settings files are written only for groups that the group manager holds: the
    // files of a group another console removed would belong to no group, and would
    // be taken over by a new group of that name.
    if (m_changes.TellIfGone(source))
        return;
    // A destination already in the tree only has to still exist; its settings files are then
    // copied over.
    if (FindGroupItemIn(m_groupsView.Control(), destination) != nullptr) {
        if (m_changes.TellIfGone(destination))
            return;
    } else {
        std::string message;
        // A new destination is checked, added to the manager and only then given a sorted tree
        // item.
        if (m_changes.SettingsFilesRefusal(destination, message)) {
            m_messages.Tell(message.c_str(), MB_ICONEXCLAMATION);
            return;
        }
        if (FAILED(m_changes.AddGroup(destination)))
            return;
        m_groupsView.InsertGroupItem(destination, TVI_SORT);
    }
    // The wait cursor lasts only for the copy, so it is gone before any fault message appears.
    const std::vector<SettingsFileFault> faults = [&] {
        const ui::WaitCursor wait;
        return m_files.CopyAll(source, destination);
    }();
    if (!faults.empty())
        m_messages.Tell(DuplicateFileFaultText(destination, faults).c_str(), MB_ICONEXCLAMATION);
}
