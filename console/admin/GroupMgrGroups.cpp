// Group operations of the Group Manager: new, rename, delete, set default and
// duplicate, each carrying the group's settings files along.
#include "console/admin/GroupMgrDlg.h"

#include <cstdio>
#include <set>

#include "console/admin/DuplicateGroupDlg.h"
#include "console/admin/GroupChangeMessages.h"
#include "console/admin/GroupNames.h"
#include "outside/GroupList.h"
#include "console/app/StringResources.h"
#include "outside/IGroupManager.h"
#include "outside/language/ResourceIds.h"

namespace {

constexpr int kMaxNewGroupNumber = 1000;
constexpr size_t kMessageSize = 260;
constexpr size_t kMaxGroupNameLength = 259;
constexpr char kDefaultNotMovedText[] =
    "The default mark could not be moved to another group, so the default group was not deleted.";

constexpr char kNoFreeNewGroupNameText[] =
    "No group was made: the names \"%s\" and \"%s (1)\" to \"%s (%d)\" are all taken.";

// The names the group manager holds now, by GroupNameKey.
std::set<std::string> HeldGroupKeys(IGroupManager* groups)
{
    std::set<std::string> keys;
    GroupList list;
    if (groups != nullptr && SUCCEEDED(groups->EnumGroups(&list))) {
        for (const auto& entry : list) {
            if (entry.name != nullptr)
                keys.insert(GroupNameKey(entry.name));
        }
        groups->FreeList(&list);
    }
    return keys;
}

} // namespace

void CGroupMgrDlg::OnNewGroup()
{
    const std::string base = AppText(IDS_NEW_GROUP);
    // Another console may have made groups since the tree was loaded: a name is free
    // only when neither the tree nor the group manager holds it now.
    const std::set<std::string> held = HeldGroupKeys(m_groups);
    HTREEITEM item = nullptr;
    std::string name;
    for (int number = 0; item == nullptr && number <= kMaxNewGroupNumber; ++number) {
        char numbered[kMessageSize];
        std::snprintf(numbered, sizeof numbered, "%s (%d)", base.c_str(), number);
        name = number == 0 ? base : numbered;
        if (held.count(GroupNameKey(name)) == 0)
            item = m_groupsView.InsertGroupItem(name, TVI_LAST);
    }
    if (item == nullptr) {
        char message[kMessageSize * 2];
        std::snprintf(message, sizeof message, kNoFreeNewGroupNameText, base.c_str(), base.c_str(), base.c_str(),
                      kMaxNewGroupNumber);
        ShowMessage(message, MB_ICONEXCLAMATION);
        return;
    }
    // The tree shows only groups that the group manager holds.
    if (FAILED(AddGroup(name))) {
        GroupsTree().deleteItem(item);
        return;
    }
    GroupsTree().expand(GroupsTree().root());
    GroupsTree().select(item);
    GroupsTree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item));
}

bool CGroupMgrDlg::OnGroupsBeginLabelEdit(NMTVDISPINFOA* info)
{
    HTREEITEM item = info->item.hItem;
    if ((ItemKind(item) & kAnyGroupKinds) == 0 || !m_changes->HasWriteRight()) {
        GroupsTree().send(TVM_ENDEDITLABELNOW, TRUE);
        GroupsTree().select(item);
        return false;
    }
    m_oldName = GroupsTree().itemText(item);
    m_labelEditing = true;
    HWND edit = reinterpret_cast<HWND>(GroupsTree().send(TVM_GETEDITCONTROL));
    if (edit != nullptr)
        SendMessageA(edit, EM_LIMITTEXT, kMaxGroupNameLength, 0);
    m_editHook.Attach(edit, GroupsTree().handle());
    return true;
}

// Null when the name may be taken; else the refusal's text, in message.
const char* CGroupMgrDlg::RenameRefusal(HTREEITEM, const std::string& text, std::string& message)
{
    char buffer[kMessageSize];
    if (FindGroupItem(text) != nullptr) {
        std::snprintf(buffer, sizeof buffer, "%s%s%s", AppText(IDS_GROUP_EXISTS_PREFIX), text.c_str(),
                      AppText(IDS_GROUP_EXISTS_SUFFIX));
        message = buffer;
    } else if (text.empty()) {
        message = AppText(IDS_GROUP_NAME_EMPTY);
    } else if (!IsAllowedGroupName(text.c_str())) {
        message = AppText(IDS_GROUP_NAME_CHARACTERS);
    } else if (!m_changes->SettingsFilesRefusal(text, message)) {
        return nullptr;
    }
    return message.c_str();
}

bool CGroupMgrDlg::OnGroupsEndLabelEdit(NMTVDISPINFOA* info)
{
    m_editHook.Detach();
    // The tree may report the end of one edit twice (once more as its edit control
    // loses the focus while it goes): only the first report counts.
    if (!m_labelEditing)
        return false;
    m_labelEditing = false;
    if (info->item.pszText == nullptr)
        return false;
    HTREEITEM item = info->item.hItem;
    const std::string text = info->item.pszText;
    // The name left as it was (a new group's proposed one, or a click elsewhere
    // without typing) is no rename, and no reason to refuse it and edit again.
    if (text == m_oldName)
        return false;
    std::string message;
    // The edit holds what was typed; the text reported here has lost what the code
    // page cannot store, and would be refused for the "?" put in its place.
    HWND edit = reinterpret_cast<HWND>(GroupsTree().send(TVM_GETEDITCONTROL));
    if (edit != nullptr && !WindowTextFitsCodePage(edit))
        message = kUnstorableGroupNameText;
    if (!message.empty() || RenameRefusal(item, text, message) != nullptr) {
        ShowMessage(message.c_str(), MB_ICONEXCLAMATION);
        post(kRestartEditMessage, 0, reinterpret_cast<LPARAM>(item));
        return false;
    }
    // The label shows the new name only once the group manager has taken it.
    if (FAILED(RenameGroup(m_oldName, text)))
        return false;
    GroupsTree().select(item);
    return true;
}

void CGroupMgrDlg::RestartLabelEdit(HTREEITEM item)
{
    // The item may have gone since the restart was posted.
    HTREEITEM group = GroupsTree().child(GroupsTree().root());
    while (group != nullptr && group != item)
        group = GroupsTree().nextSibling(group);
    if (group == nullptr)
        return;
    GroupsTree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item));
}

bool CGroupMgrDlg::SetDefaultGroupItem(HTREEITEM item, bool tellRefusal)
{
    if (item == nullptr || (ItemKind(item) & kAnyGroupKinds) == 0 || !m_changes->HasWriteRight())
        return false;
    const std::string name = GroupsTree().itemText(item);
    if (const HRESULT hr = m_groups->SetDefaultGroup(name.c_str()); FAILED(hr)) {
        if (tellRefusal)
            ShowMessage(SetDefaultRefusedText(name, hr).c_str(), MB_ICONEXCLAMATION);
        return false;
    }
    m_files->DoFileOp(kFileOpSetDefault, name);
    for (HTREEITEM group = GroupsTree().child(GroupsTree().root()); group != nullptr;
         group = GroupsTree().nextSibling(group))
        SetGroupItemKind(GroupsTree(), group, group == item ? kGroupTreeDefaultGroup : kGroupTreeGroup);
    RedrawWindow(GroupsTree().handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return true;
}

void CGroupMgrDlg::OnSetDefaultGroup()
{
    SetDefaultGroupItem(GroupsTree().selection(), true);
}

void CGroupMgrDlg::OnDeleteGroup()
{
    HTREEITEM item = GroupsTree().selection();
    if (item == nullptr || (ItemKind(item) & kAnyGroupKinds) == 0)
        return;
    HTREEITEM next = GroupsTree().nextSibling(item);
    HTREEITEM previous = GroupsTree().nextItem(item, TVGN_PREVIOUS);
    if (next == nullptr && previous == nullptr) {
        MessageBoxOwned(kMustHaveOneGroupText, "", MB_OK);
        return;
    }
    const std::string name = GroupsTree().itemText(item);
    if (SameGroupName(name, m_groupsView.DefaultGroupName())) {
        HTREEITEM heir = next != nullptr ? next : previous;
        GroupsTree().select(heir);
        // Without a default the console would have no group to fall back on.
        if (!SetDefaultGroupItem(heir)) {
            // The group stays, and so does the selection: a second Delete must not
            // take the group next to it.
            GroupsTree().select(item);
            ShowMessage(kDefaultNotMovedText, MB_ICONEXCLAMATION);
            return;
        }
    }
    if (SUCCEEDED(DeleteGroup(name)))
        GroupsTree().deleteItem(item);
}

void CGroupMgrDlg::OnDuplicateGroup()
{
    CDuplicateGroupDlg dialog(m_groups, m_context.title, [this](const std::string& name, std::string& message) {
        return m_changes->SettingsFilesRefusal(name, message);
    });
    HTREEITEM selected = GroupsTree().selection();
    if (selected != nullptr && (ItemKind(selected) & kAnyGroupKinds) != 0)
        dialog.SetSource(GroupsTree().itemText(selected));
    if (dialog.DoModal(GetActiveWindow()) != IDOK)
        return;
    DuplicateGroup(dialog.Source(), dialog.Destination());
}

void CGroupMgrDlg::DuplicateGroup(const std::string& source, const std::string& destination)
{
    if (!m_changes->HasWriteRight() || SameGroupName(source, destination))
        return;
    if (FindGroupItem(destination) == nullptr) {
        std::string message;
        if (m_changes->SettingsFilesRefusal(destination, message)) {
            ShowMessage(message.c_str(), MB_ICONEXCLAMATION);
            return;
        }
        if (FAILED(AddGroup(destination)))
            return;
        m_groupsView.InsertGroupItem(destination, TVI_SORT);
    }
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const std::vector<SettingsFileFault> faults = m_files->CopyAll(source, destination);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (!faults.empty())
        ShowMessage(DuplicateFileFaultText(destination, faults).c_str(), MB_ICONEXCLAMATION);
}
