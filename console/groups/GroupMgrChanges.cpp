/*
 * Carries out the Group Manager's changes through the group manager interface and keeps each
 * group's settings files in step with them. Without the write right every change returns
 * E_ACCESSDENIED at once. Add and rename change the storage first and then the files; when a file
 * fails, the storage change is taken back if it can be, and the user is told which outcome stands.
 * When a delete or rename is refused, the code first checks whether the group has vanished, and if
 * so reports that and posts a reload instead of the refusal.
 */
#include "console/groups/GroupMgrChanges.h"

#include <cstdio>

#include "console/groups/GroupChangeMessages.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrMessages.h"
#include "console/storage/GroupNames.h"
#include "console/groups/GroupSettingsFiles.h"
#include "console/groups/MemberChangeMessages.h"
#include "outside/GroupList.h"
#include "outside/IGroupManager.h"

namespace {

// A group change taken back because its settings files could not follow.
constexpr HRESULT kFilesDidNotFollow = HRESULT_FROM_WIN32(ERROR_CANNOT_COPY);
// Size of the buffer the find methods fill with a group's name.
constexpr DWORD kNameSize = 260;
constexpr size_t kMessageSize = 260;

} // namespace

bool CGroupMgrChanges::RefuseWithoutWriteRight() const
{
    return m_messages.RefuseWithoutWriteRight(m_writeRight);
}

HRESULT CGroupMgrChanges::AddGroup(const std::string& name)
{
    if (!m_writeRight)
        return E_ACCESSDENIED;
    // A name its settings files cannot carry is rejected before the storage sees it, with no
    // message, so no group exists whose files could not be named.
    if (!m_files.IsSafeGroupName(name) || !FitsSettingsFiles(name))
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    const HRESULT hr = m_groups->AddGroup(name.c_str());
    if (FAILED(hr)) {
        m_messages.Tell(AddRefusedText(name, hr).c_str(), MB_ICONEXCLAMATION);
        return hr;
    }
    // CreateFromDefault returns a fault only when a file could not be made.
    const std::optional<SettingsFileFault> fault = m_files.CreateFromDefault(name);
    if (!fault)
        return hr;
    // The result is kFilesDidNotFollow when removing the group again succeeded. Otherwise the
    // group stands without its files and the successful hr is returned.
    const bool undone = SUCCEEDED(m_groups->RemoveGroup(name.c_str()));
    m_messages.Tell(AddFileFaultText(name, *fault, undone).c_str(), MB_ICONEXCLAMATION);
    return undone ? kFilesDidNotFollow : hr;
}

HRESULT CGroupMgrChanges::DeleteGroup(const std::string& name)
{
    if (!m_writeRight)
        return E_ACCESSDENIED;
    // Files are deleted only after the storage removed the group. File faults are reported, but
    // the delete still returns success.
    const HRESULT hr = m_groups->RemoveGroup(name.c_str());
    if (FAILED(hr)) {
        if (!TellIfGone(name))
            m_messages.Tell(DeleteRefusedText(name, hr).c_str(), MB_ICONEXCLAMATION);
        return hr;
    }
    const std::vector<SettingsFileFault> faults = m_files.DeleteAll(name);
    if (!faults.empty())
        m_messages.Tell(DeleteFileFaultText(name, faults).c_str(), MB_ICONEXCLAMATION);
    return hr;
}

HRESULT CGroupMgrChanges::RenameGroup(const std::string& oldName, const std::string& newName)
{
    if (!m_writeRight)
        return E_ACCESSDENIED;
    // The group manager first: it refuses a name another console took meanwhile,
    // before any file of that group could be overwritten.
    const HRESULT hr = m_groups->RenameGroup(oldName.c_str(), newName.c_str());
    if (FAILED(hr)) {
        if (!TellIfGone(oldName))
            m_messages.Tell(RenameRefusedText(oldName, newName, hr).c_str(), MB_ICONEXCLAMATION);
        return hr;
    }
    const std::optional<SettingsFileFault> fault = m_files.MoveAll(oldName, newName);
    if (!fault)
        return hr;
    // The rename is reversed with the names swapped.
    const bool undone = SUCCEEDED(m_groups->RenameGroup(newName.c_str(), oldName.c_str()));
    m_messages.Tell(RenameFileFaultText(oldName, newName, *fault, undone).c_str(), MB_ICONEXCLAMATION);
    return undone ? kFilesDidNotFollow : hr;
}

HRESULT CGroupMgrChanges::AddUserToGroup(const std::string& user, const std::string& group)
{
    // Member changes show no message; the caller gets the group manager's result.
    return m_writeRight ? m_groups->AddUser(group.c_str(), user.c_str()) : E_ACCESSDENIED;
}

HRESULT CGroupMgrChanges::RemoveUserFromGroup(const std::string& user, const std::string& group)
{
    return m_writeRight ? m_groups->RemoveUser(group.c_str(), user.c_str()) : E_ACCESSDENIED;
}

HRESULT CGroupMgrChanges::AddComputerToGroup(const std::string& computer, const std::string& group)
{
    return m_writeRight ? m_groups->AddComputer(group.c_str(), computer.c_str()) : E_ACCESSDENIED;
}

HRESULT CGroupMgrChanges::RemoveComputerFromGroup(const std::string& computer, const std::string& group)
{
    return m_writeRight ? m_groups->RemoveComputer(group.c_str(), computer.c_str()) : E_ACCESSDENIED;
}

HRESULT CGroupMgrChanges::FindUserGroup(const std::string& user, std::string& group)
{
    return FindHolder(&IGroupManager::FindUserGroup, user, group);
}

HRESULT CGroupMgrChanges::FindComputerGroup(const std::string& computer, std::string& group)
{
    return FindHolder(&IGroupManager::FindComputerGroup, computer, group);
}

// find is a pointer to an IGroupManager method. A member in no group yields "" and S_FALSE; a
// member that is found yields the group's name and S_OK.
HRESULT CGroupMgrChanges::FindHolder(FindGroupMethod find, const std::string& member, std::string& group)
{
    bool found = false;
    char name[kNameSize] = "";
    const HRESULT hr = (m_groups->*find)(member.c_str(), &found, name);
    // The last byte is forced to a terminator in case the callee filled the whole buffer.
    name[kNameSize - 1] = '\0';
    // A find that failed says nothing about the member: taken for "in no group", it
    // would add members a working storage location would have kept out.
    if (FAILED(hr)) {
        group.clear();
        return hr;
    }
    group = found ? name : "";
    return found ? S_OK : S_FALSE;
}

bool CGroupMgrChanges::IsGone(const std::string& group) const
{
    GroupList list;
    // A failed enumeration counts as "not gone", so the caller shows the plain refusal; FreeList
    // still runs on both paths.
    if (FAILED(m_groups->EnumGroups(&list))) {
        m_groups->FreeList(&list);
        return false;
    }
    bool held = false;
    for (const auto& entry : list) {
        if (entry.name != nullptr && SameGroupName(entry.name, group)) {
            held = true;
            break;
        }
    }
    m_groups->FreeList(&list);
    return !held;
}

void CGroupMgrChanges::TellGone(const std::string& group) const
{
    m_messages.Tell(GroupGoneText(group).c_str(), MB_ICONEXCLAMATION);
    // Posted after the box: its own loop would list the groups again while the
    // caller still holds the old tree's items.
    ReloadGroups();
}

bool CGroupMgrChanges::TellIfGone(const std::string& group) const
{
    if (!IsGone(group))
        return false;
    TellGone(group);
    return true;
}

void CGroupMgrChanges::ReloadGroups() const
{
    // Without a window to post to, no reload is asked for.
    if (m_messages.Window() != nullptr)
        PostMessageA(m_messages.Window(), kReloadGroupsMessage, 0, 0);
}

bool CGroupMgrChanges::FitsSettingsFiles(const std::string& name) const
{
    // The length is compared as an int against the files' limit.
    return static_cast<int>(name.size()) <= m_files.MaxGroupNameLength();
}

// Matches NameRule: false when a new group may take the name. A reserved name is reported before a
// long one, and the message is cut to kMessageSize bytes.
bool CGroupMgrChanges::SettingsFilesRefusal(const std::string& name, std::string& message) const
{
    char buffer[kMessageSize];
    if (!m_files.IsSafeGroupName(name))
        std::snprintf(buffer, sizeof buffer, kReservedGroupNameText, name.c_str());
    else if (!FitsSettingsFiles(name))
        std::snprintf(buffer, sizeof buffer, kLongGroupNameText, m_files.MaxGroupNameLength());
    else
        return false;
    message = buffer;
    return true;
}
