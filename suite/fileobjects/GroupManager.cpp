/*
 * Serves IGroupManager requests against the group data kept for one folder. Each request checks
 * its pointers and names first, then hands a lambda to View (read only) or Change (modify, then
 * save), both of which hold the folder's mutex while cache_ loads the data. Change saves only when
 * the lambda answers S_OK, and otherwise makes the cache forget what the lambda did. Enumerations
 * fill a caller's GroupList and clear it on any failed append. The LDAP methods bypass the group
 * data and go through StandInSettings, with the password passed through DPAPI in both directions.
 */
#include "suite/fileobjects/GroupManager.h"

#include <algorithm>
#include <cstring>

#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "suite/common/InprocServer.h"
#include "suite/fileobjects/Answers.h"
#include "suite/fileobjects/Dpapi.h"
#include "suite/fileobjects/StandInSettings.h"

namespace fileobjects {
namespace {

// The answer wherever a named group, a member's group, the default group or a directory path is
// absent.
HRESULT NotFound()
{
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

// Copies a text into one fixed field of LdapSettings, always terminated.
void CopyField(char (&field)[kLdapTextSize], const std::string& text)
{
    // One byte is kept for the terminator: a text of kLdapTextSize characters or more keeps only
    // its first kLdapTextSize - 1, and an empty text gives field[0] = '\0'.
    const std::size_t n = std::min(text.size(), kLdapTextSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// strnlen stops at kLdapTextSize, so a field filled to the end without a NUL still yields at most
// kLdapTextSize characters and is never read past.
std::string FieldText(const char (&field)[kLdapTextSize])
{
    return std::string(field, strnlen(field, kLdapTextSize));
}

} // namespace

// Members initialise in declaration order, folder_ before cache_, so cache_ gets the moved-in
// folder_ and not the moved-from parameter.
GroupManager::GroupManager(IUnknown* owner, std::string folder)
    : owner_(owner), folder_(std::move(folder)), cache_(folder_)
{
}

HRESULT GroupManager::QueryInterface(REFIID iid, void** object)
{
    return inproc::QueryOne<IGroupManager>(this, IID_IGroupManager, iid, object);
}

ULONG GroupManager::AddRef()
{
    // There is no count of its own: every reference is a reference to owner_, and this object
    // lives as long as the owner does.
    return owner_->AddRef();
}
ULONG GroupManager::Release()
{
    return owner_->Release();
}

// These reserved interface slots do nothing and report E_NOTIMPL.
HRESULT GroupManager::Reserved3()
{
    return E_NOTIMPL;
}
HRESULT GroupManager::Reserved4()
{
    return E_NOTIMPL;
}
HRESULT GroupManager::Reserved5()
{
    return E_NOTIMPL;
}
HRESULT GroupManager::Reserved6()
{
    return E_NOTIMPL;
}
HRESULT GroupManager::Reserved7()
{
    return E_NOTIMPL;
}
HRESULT GroupManager::Reserved8()
{
    return E_NOTIMPL;
}

HANDLE GroupManager::Mutex()
{
    // The mutex is made on first use from folder_, and the handle is kept in mutex_ for every
    // later call.
    if (!mutex_)
        mutex_ = GroupDataMutex(folder_);
    return mutex_.get();
}

HRESULT GroupManager::View(const std::function<HRESULT(GroupData&)>& read)
{
    // The lock is taken before Load, so the data that is read matches what is stored at that
    // moment; without the lock the call fails with ERROR_TIMEOUT and reads nothing.
    GroupDataLock lock(Mutex());
    if (!lock.held())
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    GroupData* data = nullptr;
    HRESULT hr = cache_.Load(data);
    // read runs only when Load succeeded, and its answer is the method's answer.
    return FAILED(hr) ? hr : read(*data);
}

HRESULT GroupManager::Change(const std::function<HRESULT(GroupData&)>& change)
{
    GroupDataLock lock(Mutex());
    if (!lock.held())
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    GroupData* data = nullptr;
    HRESULT hr = cache_.Load(data);
    if (FAILED(hr))
        return hr;
    // Only S_OK goes on to Save; any other answer, including a success code other than S_OK, is
    // returned as it stands.
    hr = change(*data);
    if (hr != S_OK) {
        // Failures and S_FALSE (nothing to do) save nothing, and leave nothing half
        // done in what is kept.
        cache_.Forget();
        return hr;
    }
    // Saving happens while the lock is still held, so no other caller sees the change half
    // written.
    return cache_.Save();
}

HRESULT GroupManager::AddGroup(const char* group)
{
    // The name is checked before the lock is taken, so an invalid name costs no load.
    if (!IsAllowedGroupName(group))
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    return Change([&](GroupData& data) {
        // A group that FindGroup already finds under this name is not added twice.
        if (data.FindGroup(group))
            return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
        // The new group starts with no users and no computers.
        data.groups.push_back({group, {}, {}});
        return S_OK;
    });
}

HRESULT GroupManager::RemoveGroup(const char* group)
{
    if (!group)
        return E_POINTER;
    return Change([&](GroupData& data) {
        GroupRecord* record = data.FindGroup(group);
        if (!record)
            return NotFound();
        // The members go with the group; without a default, the console makes one.
        if (EqualNoCase(data.defaultGroup, record->name))
            data.defaultGroup.clear();
        // record points into data.groups, so subtracting data() gives its index; after erase the
        // pointer is no longer valid and is not used again.
        data.groups.erase(data.groups.begin() + (record - data.groups.data()));
        return S_OK;
    });
}

HRESULT GroupManager::AddMember(const char* group, const char* member, bool user)
{
    if (!group)
        return E_POINTER;
    if (!IsAllowedMemberName(member))
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    return Change([&](GroupData& data) {
        GroupRecord* record = data.FindGroup(group);
        if (!record)
            return NotFound();
        // The member's current group is searched across all groups, which keeps each member in at
        // most one group.
        GroupRecord* current = user ? data.FindUser(member) : data.FindComputer(member);
        // Already in this very group: S_FALSE, which Change treats as nothing to save.
        if (current == record)
            return S_FALSE;
        // Membership in another group is refused; the member has to be removed from that group
        // first.
        if (current)
            return HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP);
        (user ? record->users : record->computers).push_back(member);
        return S_OK;
    });
}

HRESULT GroupManager::RemoveMember(const char* group, const char* member, bool user)
{
    if (!group || !member)
        return E_POINTER;
    return Change([&](GroupData& data) {
        GroupRecord* record = data.FindGroup(group);
        if (!record)
            return NotFound();
        auto& members = user ? record->users : record->computers;
        for (auto it = members.begin(); it != members.end(); ++it) {
            // Only the first matching entry is removed.
            if (EqualNoCase(*it, member)) {
                members.erase(it);
                return S_OK;
            }
        }
        return HRESULT_FROM_WIN32(ERROR_MEMBER_NOT_IN_GROUP);
    });
}

HRESULT GroupManager::AddUser(const char* group, const char* user)
{
    return AddMember(group, user, true);
}
HRESULT GroupManager::RemoveUser(const char* group, const char* user)
{
    return RemoveMember(group, user, true);
}
HRESULT GroupManager::AddComputer(const char* group, const char* computer)
{
    return AddMember(group, computer, false);
}
HRESULT GroupManager::RemoveComputer(const char* group, const char* computer)
{
    return RemoveMember(group, computer, false);
}

HRESULT GroupManager::RenameGroup(const char* oldName, const char* newName)
{
    if (!oldName)
        return E_POINTER;
    if (!IsAllowedGroupName(newName))
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    return Change([&](GroupData& data) {
        GroupRecord* record = data.FindGroup(oldName);
        if (!record)
            return NotFound();
        // clash equals record when FindGroup finds the group itself under newName, so changing
        // only the spelling of a group's own name is allowed.
        GroupRecord* clash = data.FindGroup(newName);
        if (clash && clash != record)
            return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
        // The default follows the rename, so it never names the old spelling.
        if (EqualNoCase(data.defaultGroup, record->name))
            data.defaultGroup = newName;
        record->name = newName;
        return S_OK;
    });
}

HRESULT GroupManager::FindMemberGroup(const char* member, bool* found, char* group, bool user)
{
    if (!member || !found || !group)
        return E_POINTER;
    *found = false;
    return View([&](GroupData& data) {
        GroupRecord* record = user ? data.FindUser(member) : data.FindComputer(member);
        // An unlisted member is a success with *found false and the group buffer untouched.
        if (!record)
            return S_OK;
        // The caller's buffer is taken to be kGroupNameBufferSize long; *found becomes true only
        // when the name fits.
        HRESULT hr = CopyOut(record->name, group, kGroupNameBufferSize);
        if (SUCCEEDED(hr))
            *found = true;
        return hr;
    });
}

HRESULT GroupManager::FindUserGroup(const char* user, bool* found, char* group)
{
    return FindMemberGroup(user, found, group, true);
}
HRESULT GroupManager::FindComputerGroup(const char* computer, bool* found, char* group)
{
    return FindMemberGroup(computer, found, group, false);
}

HRESULT GroupManager::EnumMembersOf(GroupList* list, bool users)
{
    if (!list || !list->valid())
        return E_POINTER;
    return View([&](GroupData& data) {
        for (const auto& group : data.groups) {
            for (const auto& name : users ? group.users : group.computers) {
                if (!list->Append(users ? kDirectoryUser : kDirectoryComputer, name.c_str(), "")) {
                    // Clear empties the whole list, including anything it held before this call,
                    // so the caller gets no partial result.
                    list->Clear();
                    return E_OUTOFMEMORY;
                }
            }
        }
        return S_OK;
    });
}

HRESULT GroupManager::EnumUsers(GroupList* list)
{
    return EnumMembersOf(list, true);
}
HRESULT GroupManager::EnumComputers(GroupList* list)
{
    return EnumMembersOf(list, false);
}

HRESULT GroupManager::EnumGroups(GroupList* list)
{
    if (!list || !list->valid())
        return E_POINTER;
    return View([&](GroupData& data) {
        for (const auto& group : data.groups) {
            if (!list->Append(kDirectoryGroup, group.name.c_str(), "")) {
                list->Clear();
                return E_OUTOFMEMORY;
            }
        }
        return S_OK;
    });
}

HRESULT GroupManager::EnumMembers(const char* group, GroupList* list)
{
    if (!group || !list || !list->valid())
        return E_POINTER;
    return View([&](GroupData& data) {
        const GroupRecord* record = data.FindGroup(group);
        if (!record)
            return NotFound();
        bool ok = true;
        // Once ok is false, && skips every later Append, and the list is cleared below.
        for (const auto& user : record->users)
            ok = ok && list->Append(kDirectoryUser, user.c_str(), "");
        for (const auto& computer : record->computers)
            ok = ok && list->Append(kDirectoryComputer, computer.c_str(), "");
        if (!ok) {
            list->Clear();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    });
}

HRESULT GroupManager::ResolveGroup(const char* user, const char* computer, char* group, DWORD size, DWORD* source)
{
    if (!group)
        return E_POINTER;
    // A null name means the current user or this computer; an empty result skips that lookup
    // below.
    const std::string userName = user ? user : CurrentUser();
    const std::string computerName = computer ? computer : ThisComputer();
    return View([&](GroupData& data) {
        // The computer's group wins over the user's, the user's over the default.
        const GroupRecord* record = nullptr;
        DWORD from = 0;
        // Example: with the computer in group A and the user in group B, the answer is A, with
        // source set to kGroupFromComputer.
        if (!computerName.empty() && (record = data.FindComputer(computerName))) {
            from = kGroupFromComputer;
        } else if (!userName.empty() && (record = data.FindUser(userName))) {
            from = kGroupFromUser;
        } else if (!data.defaultGroup.empty()) {
            // A stored default that no longer matches a group leaves record null, and the call
            // answers NotFound.
            record = data.FindGroup(data.defaultGroup);
            from = kGroupFromDefault;
        }
        if (!record)
            return NotFound();
        HRESULT hr = CopyOut(record->name, group, size);
        // source is optional and is written only when the name was copied out.
        if (SUCCEEDED(hr) && source)
            *source = from;
        return hr;
    });
}

HRESULT GroupManager::GetDefaultGroup(char* group, DWORD size)
{
    if (!group)
        return E_POINTER;
    return View([&](GroupData& data) {
        if (data.defaultGroup.empty())
            return NotFound();
        return CopyOut(data.defaultGroup, group, size);
    });
}

HRESULT GroupManager::SetDefaultGroup(const char* group)
{
    if (!group)
        return E_POINTER;
    return Change([&](GroupData& data) {
        const GroupRecord* record = data.FindGroup(group);
        if (!record)
            return NotFound();
        // The record's own spelling is stored, not the caller's text.
        data.defaultGroup = record->name;
        return S_OK;
    });
}

HRESULT GroupManager::FreeList(GroupList* list)
{
    if (!list)
        return E_POINTER;
    // Only the list's contents are released; the list itself stays with the caller.
    list->Clear();
    return S_OK;
}

HRESULT GroupManager::EnumDirectory(const char* path, GroupList* list)
{
    if (!path || !list || !list->valid())
        return E_POINTER;
    const std::string parent = path;
    return View([&](GroupData& data) {
        // Any path that is neither the root nor an entry is unknown; an entry without
        // children lists nothing.
        bool known = parent.empty();
        for (const auto& entry : data.directory) {
            // Paths compare exactly with ==, not without regard to case as group names do.
            if (!known && entry.path() == parent)
                known = true;
            // The children are the entries whose parent equals the path, and each child's full
            // path goes out as the third field.
            if (entry.parent == parent && !list->Append(entry.kind, entry.name.c_str(), entry.path().c_str())) {
                list->Clear();
                return E_OUTOFMEMORY;
            }
        }
        return known ? S_OK : NotFound();
    });
}

HRESULT GroupManager::GetLdapSettings(LdapSettings* settings)
{
    if (!settings)
        return E_POINTER;
    // Zeroing first means absent values give empty fields, and the password field stays empty when
    // there is no blob or it cannot be unprotected.
    std::memset(settings, 0, sizeof *settings);
    CopyField(settings->server, StandInSettings::ReadText(kValueLdapServer).value_or(""));
    CopyField(settings->account, StandInSettings::ReadText(kValueLdapAccount).value_or(""));
    CopyField(settings->rootObject, StandInSettings::ReadText(kValueLdapRootObject).value_or(""));
    if (auto blob = StandInSettings::ReadBinary(kValueLdapPassword); blob && !blob->empty()) {
        DATA_BLOB in{static_cast<DWORD>(blob->size()), reinterpret_cast<BYTE*>(blob->data())};
        DATA_BLOB out{};
        // A blob that is damaged, or protected by another Windows user, holds no password
        // this user can have: the other settings stay readable, so that the password can
        // be typed again, rather than the whole directory going out of reach.
        if (!dpapi::Unprotect(&in, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return S_OK;
        // The buffer that Unprotect allocated is held here and released when this scope ends,
        // after it has been wiped.
        const handles::LocalMemory unprotected(out.pbData);
        std::string password(reinterpret_cast<char*>(out.pbData), out.cbData);
        // The plaintext is wiped in the returned buffer and, once copied into the field, in the
        // local string.
        SecureZeroMemory(out.pbData, out.cbData);
        CopyField(settings->password, password);
        SecureZeroMemory(password.data(), password.size());
    }
    return S_OK;
}

HRESULT GroupManager::SetLdapSettings(const LdapSettings* settings)
{
    if (!settings)
        return E_POINTER;
    HRESULT hr;
    // The three texts are written in order; the first failure stops the rest, and texts already
    // written stay written.
    if (FAILED(hr = StandInSettings::WriteText(kValueLdapServer, FieldText(settings->server))) ||
        FAILED(hr = StandInSettings::WriteText(kValueLdapAccount, FieldText(settings->account))) ||
        FAILED(hr = StandInSettings::WriteText(kValueLdapRootObject, FieldText(settings->rootObject))))
        return hr;
    std::string password = FieldText(settings->password);
    // An empty password removes the stored blob instead of protecting an empty string.
    if (password.empty())
        return StandInSettings::DeleteValue(kValueLdapPassword);
    DATA_BLOB in{static_cast<DWORD>(password.size()), reinterpret_cast<BYTE*>(password.data())};
    DATA_BLOB out{};
    const BOOL ok = dpapi::Protect(&in, L"LDAP password", CRYPTPROTECT_UI_FORBIDDEN, &out);
    // The plaintext copy is wiped before the outcome is checked, so it is wiped on failure as
    // well.
    SecureZeroMemory(password.data(), password.size());
    if (!ok)
        return HRESULT_FROM_WIN32(GetLastError());
    const handles::LocalMemory protectedBlob(out.pbData);
    // The protected bytes are stored as REG_BINARY, the type that GetLdapSettings reads back.
    return StandInSettings::WriteBinary(kValueLdapPassword, out.pbData, out.cbData);
}

} // namespace fileobjects
