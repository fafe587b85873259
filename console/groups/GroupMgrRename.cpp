#include "console/groups/GroupMgrRename.h"

#include <cstdio>

#include "console/groups/GroupMgrChanges.h"
#include "console/groups/GroupMgrGroupsTree.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrMessages.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "console/storage/GroupNames.h"
#include "console/app/StringResources.h"
#include "outside/language/ResourceIds.h"

namespace {

constexpr size_t kMessageSize = 260;

} // namespace

bool NewGroupNameRefusal(const ui::TreeViewCtrl& groupsTree, const CGroupMgrChanges& changes, const std::string& name,
                         std::string& message)
{
    char buffer[kMessageSize];
    if (FindGroupItemIn(groupsTree, name) != nullptr) {
        std::snprintf(buffer, sizeof buffer, "%s%s%s", AppText(IDS_GROUP_EXISTS_PREFIX), name.c_str(),
                      AppText(IDS_GROUP_EXISTS_SUFFIX));
        message = buffer;
    } else if (name.empty()) {
        message = AppText(IDS_GROUP_NAME_EMPTY);
    } else if (!IsAllowedGroupName(name.c_str())) {
        message = AppText(IDS_GROUP_NAME_CHARACTERS);
    } else if (!changes.SettingsFilesRefusal(name, message)) {
        return false;
    }
    return true;
}

const ui::TreeViewCtrl& CGroupMgrRename::Tree() const
{
    return m_groupsView.Control();
}

bool CGroupMgrRename::Begin(NMTVDISPINFOA* info)
{
    HTREEITEM item = info->item.hItem;
    if ((GroupItemKind(Tree(), item) & kAnyGroupKinds) == 0 || !m_changes.HasWriteRight()) {
        Tree().endEditLabelNow(true);
        Tree().select(item);
        return false;
    }
    m_oldName = Tree().itemText(item);
    m_editing = true;
    HWND edit = Tree().editControl();
    if (edit != nullptr)
        SendMessageA(edit, EM_LIMITTEXT, kMaxGroupNameLength, 0);
    m_editHook.Attach(edit, Tree().handle());
    return true;
}

bool CGroupMgrRename::End(NMTVDISPINFOA* info)
{
    m_editHook.Detach();
    // The tree may report the end of one edit twice (once more as its edit control
    // loses the focus while it goes): only the first report counts.
    if (!m_editing)
        return false;
    m_editing = false;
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
    HWND edit = Tree().editControl();
    if (edit != nullptr && !WindowTextFitsCodePage(edit))
        message = kUnstorableGroupNameText;
    if (!message.empty() || NewGroupNameRefusal(Tree(), m_changes, text, message)) {
        m_messages.Tell(message.c_str(), MB_ICONEXCLAMATION);
        PostMessageA(m_messages.Window(), kRestartEditMessage, 0, reinterpret_cast<LPARAM>(item));
        return false;
    }
    // The label shows the new name only once the group manager has taken it.
    if (FAILED(m_changes.RenameGroup(m_oldName, text)))
        return false;
    Tree().select(item);
    return true;
}

void CGroupMgrRename::Restart(HTREEITEM item) const
{
    // The item may have gone since the restart was posted.
    HTREEITEM group = Tree().child(Tree().root());
    while (group != nullptr && group != item)
        group = Tree().nextSibling(group);
    if (group == nullptr)
        return;
    Tree().editLabel(item);
}
