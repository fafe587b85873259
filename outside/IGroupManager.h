// Groups, users and computers of the bound storage location, and the directory
// the console browses for members. Handed out by IFileObjects::GetGroupManager and
// owned by that object: users never release it.
//
// A COM interface: after IUnknown its operations keep their fixed slots (comments),
// with placeholders where the console calls nothing. Every operation returns an
// HRESULT, negative meaning failure. Texts are NUL-terminated 8-bit strings.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "outside/GroupList.h"
#include "outside/LdapSettings.h"

// Where the group that ResolveGroup gives came from.
enum GroupSource : DWORD {
    kGroupFromComputer = 1,
    kGroupFromUser = 2,
    kGroupFromDefault = 3,
};

// Buffer size of the group-name outputs that pass no size.
inline constexpr DWORD kGroupNameBufferSize = 260;

class IGroupManager : public IUnknown {
public:
    // Slots 3 to 8: never called.
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    // Slots 9, 10.
    virtual HRESULT STDMETHODCALLTYPE AddGroup(const char* group) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGroup(const char* group) = 0;
    // Slots 11 to 14: (group, member).
    virtual HRESULT STDMETHODCALLTYPE AddUser(const char* group, const char* user) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveUser(const char* group, const char* user) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddComputer(const char* group, const char* computer) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveComputer(const char* group, const char* computer) = 0;
    // Slot 15.
    virtual HRESULT STDMETHODCALLTYPE RenameGroup(const char* oldName, const char* newName) = 0;
    // Slots 16, 17: found is a one-byte flag; group receives up to 260 bytes.
    virtual HRESULT STDMETHODCALLTYPE FindUserGroup(const char* user, bool* found, char* group) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindComputerGroup(const char* computer, bool* found, char* group) = 0;
    // Slots 18 to 21: append to an empty list; hand it back through FreeList.
    virtual HRESULT STDMETHODCALLTYPE EnumUsers(GroupList* list) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumComputers(GroupList* list) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumGroups(GroupList* list) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumMembers(const char* group, GroupList* list) = 0;
    // Slot 22: null user or computer means the current Windows user or this
    // computer; source receives a GroupSource.
    virtual HRESULT STDMETHODCALLTYPE ResolveGroup(const char* user, const char* computer, char* group, DWORD size,
                                                   DWORD* source) = 0;
    // Slots 23, 24.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultGroup(char* group, DWORD size) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDefaultGroup(const char* group) = 0;
    // Slot 25: removes and frees every entry; the caller's list keeps its head.
    virtual HRESULT STDMETHODCALLTYPE FreeList(GroupList* list) = 0;
    // Slot 26: "" is the root of the directory.
    virtual HRESULT STDMETHODCALLTYPE EnumDirectory(const char* path, GroupList* list) = 0;
    // Slots 27, 28.
    virtual HRESULT STDMETHODCALLTYPE GetLdapSettings(LdapSettings* settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLdapSettings(const LdapSettings* settings) = 0;
};

static_assert(sizeof(bool) == 1, "the found flags are one byte");
