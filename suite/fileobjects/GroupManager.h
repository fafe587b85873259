// IGroupManager over the group data of one storage folder (GroupData.h).
//
// Owned by the file-objects object that hands it out: its AddRef and Release go to
// that owner, so a caller that does take a reference keeps the whole server alive.
// Members belong to at most one group; names of groups and members compare without
// regard to case. LDAP settings are the user's (StandInSettings), the password
// protected with DPAPI.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "outside/IGroupManager.h"
#include "suite/fileobjects/GroupData.h"
#include "suite/fileobjects/GroupDataCache.h"

namespace fileobjects {

class GroupManager final : public IGroupManager {
public:
    GroupManager(IUnknown* owner, std::string folder);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Reserved3() override;
    HRESULT STDMETHODCALLTYPE Reserved4() override;
    HRESULT STDMETHODCALLTYPE Reserved5() override;
    HRESULT STDMETHODCALLTYPE Reserved6() override;
    HRESULT STDMETHODCALLTYPE Reserved7() override;
    HRESULT STDMETHODCALLTYPE Reserved8() override;
    HRESULT STDMETHODCALLTYPE AddGroup(const char* group) override;
    HRESULT STDMETHODCALLTYPE RemoveGroup(const char* group) override;
    HRESULT STDMETHODCALLTYPE AddUser(const char* group, const char* user) override;
    HRESULT STDMETHODCALLTYPE RemoveUser(const char* group, const char* user) override;
    HRESULT STDMETHODCALLTYPE AddComputer(const char* group, const char* computer) override;
    HRESULT STDMETHODCALLTYPE RemoveComputer(const char* group, const char* computer) override;
    HRESULT STDMETHODCALLTYPE RenameGroup(const char* oldName, const char* newName) override;
    HRESULT STDMETHODCALLTYPE FindUserGroup(const char* user, bool* found, char* group) override;
    HRESULT STDMETHODCALLTYPE FindComputerGroup(const char* computer, bool* found, char* group) override;
    HRESULT STDMETHODCALLTYPE EnumUsers(GroupList* list) override;
    HRESULT STDMETHODCALLTYPE EnumComputers(GroupList* list) override;
    HRESULT STDMETHODCALLTYPE EnumGroups(GroupList* list) override;
    HRESULT STDMETHODCALLTYPE EnumMembers(const char* group, GroupList* list) override;
    HRESULT STDMETHODCALLTYPE ResolveGroup(const char* user, const char* computer, char* group, DWORD size,
                                           DWORD* source) override;
    HRESULT STDMETHODCALLTYPE GetDefaultGroup(char* group, DWORD size) override;
    HRESULT STDMETHODCALLTYPE SetDefaultGroup(const char* group) override;
    HRESULT STDMETHODCALLTYPE FreeList(GroupList* list) override;
    HRESULT STDMETHODCALLTYPE EnumDirectory(const char* path, GroupList* list) override;
    HRESULT STDMETHODCALLTYPE GetLdapSettings(LdapSettings* settings) override;
    HRESULT STDMETHODCALLTYPE SetLdapSettings(const LdapSettings* settings) override;

private:
    // Runs a read-only view or a change of the location's data under its lock; a
    // change that answers S_OK is saved.
    HRESULT View(const std::function<HRESULT(GroupData&)>& read);
    HRESULT Change(const std::function<HRESULT(GroupData&)>& change);
    HRESULT AddMember(const char* group, const char* member, bool user);
    HRESULT RemoveMember(const char* group, const char* member, bool user);
    HRESULT FindMemberGroup(const char* member, bool* found, char* group, bool user);
    HRESULT EnumMembersOf(GroupList* list, bool users);
    // The location's mutex, made at its first use and kept.
    HANDLE Mutex();

    IUnknown* owner_;
    std::string folder_;
    GroupDataCache cache_;
    handles::KernelHandle mutex_;
};

} // namespace fileobjects
