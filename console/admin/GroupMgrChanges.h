// The changes the Group Manager makes to the group manager's groups and members.
// A group change is followed by the group's settings files: a new or renamed group
// whose files cannot follow is taken back, and whatever does not go through is
// told by name. Without the write right nothing is changed.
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
    HRESULT RenameGroup(const std::string& oldName, const std::string& newName);
    HRESULT AddUserToGroup(const std::string& user, const std::string& group);
    HRESULT RemoveUserFromGroup(const std::string& user, const std::string& group);
    HRESULT AddComputerToGroup(const std::string& computer, const std::string& group);
    HRESULT RemoveComputerFromGroup(const std::string& computer, const std::string& group);
    bool FindUserGroup(const std::string& user, std::string& group);
    bool FindComputerGroup(const std::string& computer, std::string& group);

    // The message for a name that cannot name the group's settings files (a device
    // name, a global file's, or too long); false when it can.
    bool SettingsFilesRefusal(const std::string& name, std::string& message) const;

private:
    // The group manager's look-up of a user's or a computer's group.
    using FindGroupMethod = HRESULT (STDMETHODCALLTYPE IGroupManager::*)(const char*, bool*, char*);

    bool FitsSettingsFiles(const std::string& name) const;
    bool FindHolder(FindGroupMethod find, const std::string& member, std::string& group);

    IGroupManager* m_groups;
    GroupSettingsFiles& m_files;
    const CGroupMgrMessages& m_messages;
    bool m_writeRight = false;
};
