// The changes the Group Manager makes to the group manager's groups and members.
// A group change is followed by the group's settings files: a new or renamed group
// whose files cannot follow is taken back, and whatever does not go through is
// told by name. A change refused for a group that another console has removed says
// so and has the groups tree listed again. Without the write right nothing is
// changed.
#pragma once

#include <windows.h>

#include <string>

class CGroupMgrMessages;
class GroupSettingsFiles;
class IGroupManager;

class CGroupMgrChanges {
public:
    CGroupMgrChanges(IGroupManager* groups, GroupSettingsFiles& files, const CGroupMgrMessages& messages)
        : m_groups(groups), m_files(files), m_messages(messages)
    {
    }
    CGroupMgrChanges(const CGroupMgrChanges&) = delete;
    CGroupMgrChanges& operator=(const CGroupMgrChanges&) = delete;

    bool HasWriteRight() const { return m_writeRight; }
    void SetWriteRight(bool writeRight) { m_writeRight = writeRight; }
    // Without the write right: the access-denied box, and true (the command stops).
    bool RefuseWithoutWriteRight() const;

    // E_ACCESSDENIED without the write right, else the group manager's answer.
    HRESULT AddGroup(const std::string& name);
    HRESULT DeleteGroup(const std::string& name);
    // newName has passed NewGroupNameRefusal (GroupMgrRename.h), the one check of a
    // rename: a name its settings files cannot take would leave them behind under the
    // old name, and the group without its settings.
    HRESULT RenameGroup(const std::string& oldName, const std::string& newName);
    HRESULT AddUserToGroup(const std::string& user, const std::string& group);
    HRESULT RemoveUserFromGroup(const std::string& user, const std::string& group);
    HRESULT AddComputerToGroup(const std::string& computer, const std::string& group);
    HRESULT RemoveComputerFromGroup(const std::string& computer, const std::string& group);
    // S_OK with the holder's name when the member is in a group, S_FALSE when it is
    // in none, else the group manager's failure (and group empty).
    HRESULT FindUserGroup(const std::string& user, std::string& group);
    HRESULT FindComputerGroup(const std::string& computer, std::string& group);

    // True when the group manager lists its groups and the group is not among them;
    // false when it holds the group or cannot say.
    bool IsGone(const std::string& group) const;
    // The group is gone: says so, then has the groups tree listed again once the
    // window's loop turns (the caller's tree items stay valid until it returns).
    void TellGone(const std::string& group) const;
    // After a refused change: true, told and listed again, when the group is gone.
    bool TellIfGone(const std::string& group) const;
    // Has the groups tree listed again once the window's loop turns.
    void ReloadGroups() const;

    // The message for a name that cannot name the group's settings files (a device
    // name, a global file's, or too long); false when it can.
    bool SettingsFilesRefusal(const std::string& name, std::string& message) const;

private:
    // The group manager's look-up of a user's or a computer's group.
    using FindGroupMethod = HRESULT (STDMETHODCALLTYPE IGroupManager::*)(const char*, bool*, char*);

    bool FitsSettingsFiles(const std::string& name) const;
    HRESULT FindHolder(FindGroupMethod find, const std::string& member, std::string& group);

    IGroupManager* m_groups;
    GroupSettingsFiles& m_files;
    const CGroupMgrMessages& m_messages;
    bool m_writeRight = false;
};
