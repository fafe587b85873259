// A group manager in front of another (the stand-in's, as a rule) that lets a given
// number of writes through and refuses every write after them, as a storage location
// does once its group file has become unwritable; reads always pass. Each write, let
// through or refused, is first shown to onWrite, and each find to onFind, which a
// test uses to act at a moment inside a long job. Handed out by RefusingGroupFiles.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"

namespace vos_test {

// Writes are the add, remove, rename, default-group and LDAP-settings setters, each routed through
// Write. Finds go to inner after onFind; enumerations, resolution, the getters and FreeList go to
// inner untouched. inner must be set before any call other than QueryInterface, AddRef and
// Release; RefusingGroupFiles::Bind sets it.
class RefusingGroupManager : public IGroupManager {
public:
    IGroupManager* inner = nullptr;
    // Writes let through before the refusals begin; negative: none is refused.
    int writesAllowed = -1;
    // What every refused write answers; a test may set another HRESULT.
    HRESULT refusal = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    // Writes asked for so far, refused ones included.
    int writes = 0;
    // Called with the write's one-based number and a text such as "AddUser(bob)" before the write
    // is let through or refused. A change a test makes to writesAllowed inside the callback
    // therefore already counts for this write.
    std::function<void(int write, const std::string& call)> onWrite;
    // Called with the user or computer name, empty for null, before the find is passed on.
    std::function<void(const std::string& member)> onFind;

    // Answers for itself, unlike RefusingGroupFiles, so a query through it stays on the wrapper.
    // Any other IID clears out and answers E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IGroupManager) {
            *out = static_cast<IGroupManager*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the object is owned by its holder, and no Release frees it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddGroup(const char* g) override
    {
        return Write("AddGroup", g, [&] { return inner->AddGroup(g); });
    }
    HRESULT STDMETHODCALLTYPE RemoveGroup(const char* g) override
    {
        return Write("RemoveGroup", g, [&] { return inner->RemoveGroup(g); });
    }
    HRESULT STDMETHODCALLTYPE AddUser(const char* g, const char* m) override
    {
        // Member writes are labelled with the member rather than the group, so the same text is
        // shown whichever group the member goes to.
        return Write("AddUser", m, [&] { return inner->AddUser(g, m); });
    }
    HRESULT STDMETHODCALLTYPE RemoveUser(const char* g, const char* m) override
    {
        return Write("RemoveUser", m, [&] { return inner->RemoveUser(g, m); });
    }
    HRESULT STDMETHODCALLTYPE AddComputer(const char* g, const char* m) override
    {
        return Write("AddComputer", m, [&] { return inner->AddComputer(g, m); });
    }
    HRESULT STDMETHODCALLTYPE RemoveComputer(const char* g, const char* m) override
    {
        return Write("RemoveComputer", m, [&] { return inner->RemoveComputer(g, m); });
    }
    HRESULT STDMETHODCALLTYPE RenameGroup(const char* o, const char* n) override
    {
        // Labelled with the old name only.
        return Write("RenameGroup", o, [&] { return inner->RenameGroup(o, n); });
    }
    HRESULT STDMETHODCALLTYPE FindUserGroup(const char* u, bool* f, char* g) override
    {
        if (onFind)
            onFind(u != nullptr ? u : "");
        return inner->FindUserGroup(u, f, g);
    }
    HRESULT STDMETHODCALLTYPE FindComputerGroup(const char* c, bool* f, char* g) override
    {
        if (onFind)
            onFind(c != nullptr ? c : "");
        return inner->FindComputerGroup(c, f, g);
    }
    HRESULT STDMETHODCALLTYPE EnumUsers(GroupList* l) override { return inner->EnumUsers(l); }
    HRESULT STDMETHODCALLTYPE EnumComputers(GroupList* l) override { return inner->EnumComputers(l); }
    HRESULT STDMETHODCALLTYPE EnumGroups(GroupList* l) override { return inner->EnumGroups(l); }
    HRESULT STDMETHODCALLTYPE EnumMembers(const char* g, GroupList* l) override { return inner->EnumMembers(g, l); }
    HRESULT STDMETHODCALLTYPE ResolveGroup(const char* u, const char* c, char* g, DWORD s, DWORD* src) override
    {
        return inner->ResolveGroup(u, c, g, s, src);
    }
    HRESULT STDMETHODCALLTYPE GetDefaultGroup(char* g, DWORD s) override { return inner->GetDefaultGroup(g, s); }
    HRESULT STDMETHODCALLTYPE SetDefaultGroup(const char* g) override
    {
        return Write("SetDefaultGroup", g, [&] { return inner->SetDefaultGroup(g); });
    }
    HRESULT STDMETHODCALLTYPE FreeList(GroupList* l) override { return inner->FreeList(l); }
    HRESULT STDMETHODCALLTYPE EnumDirectory(const char* p, GroupList* l) override { return inner->EnumDirectory(p, l); }
    HRESULT STDMETHODCALLTYPE GetLdapSettings(LdapSettings* s) override { return inner->GetLdapSettings(s); }
    HRESULT STDMETHODCALLTYPE SetLdapSettings(const LdapSettings* s) override
    {
        // LDAP settings carry no name, so the label is "SetLdapSettings()".
        return Write("SetLdapSettings", "", [&] { return inner->SetLdapSettings(s); });
    }

private:
    // Numbers the write, shows it to onWrite, then refuses it once its number passes
    // writesAllowed. With writesAllowed 2, writes 1 and 2 reach inner and write 3 onward answers
    // refusal; with 0 every write is refused; a negative value lets all through. The counter keeps
    // rising across refusals, so refused writes use up numbers too.
    template <typename Call> HRESULT Write(const char* name, const char* what, Call&& forward)
    {
        const int write = ++writes;
        if (onWrite)
            onWrite(write, std::string(name) + "(" + (what != nullptr ? what : "") + ")");
        return writesAllowed >= 0 && write > writesAllowed ? refusal : forward();
    }
};

// The file-objects server in front of another, handing out a RefusingGroupManager
// over the inner server's group manager; every other call goes to the inner server.
class RefusingGroupFiles : public IFileObjects {
public:
    IFileObjects* inner = nullptr;
    // A member, so the manager that GetGroupManager hands out lives exactly as long as this
    // object.
    RefusingGroupManager groups;

    // Binds both to the inner server; false when it hands out no group manager.
    bool Bind(IFileObjects* files)
    {
        // inner is set even when the bind then fails, so forwarded calls still reach files.
        inner = files;
        // The reference the inner server hands out is kept in groups.inner and is not released
        // here.
        return files != nullptr && SUCCEEDED(files->GetGroupManager(&groups.inner)) && groups.inner != nullptr;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // Passed to inner, so a query for any interface leaves the wrapper and reaches the
        // unwrapped server.
        return inner->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Initialize(const char* l, DWORD n) override { return inner->Initialize(l, n); }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** s) override { return inner->GetFileStorage(s); }
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** m) override
    {
        *m = &groups;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** l) override { return inner->GetComputerList(l); }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(const BYTE* r, DWORD s, BYTE** reply, DWORD* size) override
    {
        return inner->Invoke(r, s, reply, size);
    }
    HRESULT STDMETHODCALLTYPE FreeReply(BYTE* reply) override { return inner->FreeReply(reply); }
    HRESULT STDMETHODCALLTYPE TestConnection(BOOL full) override { return inner->TestConnection(full); }
    HRESULT STDMETHODCALLTYPE GetWindowsUserName(char* b, DWORD s) override { return inner->GetWindowsUserName(b, s); }
    HRESULT STDMETHODCALLTYPE GetStorageType(DWORD* t) override { return inner->GetStorageType(t); }
    HRESULT STDMETHODCALLTYPE SetStorageType(DWORD t) override { return inner->SetStorageType(t); }
    HRESULT STDMETHODCALLTYPE GetLocation(char* b, DWORD s) override { return inner->GetLocation(b, s); }
    HRESULT STDMETHODCALLTYPE SetLocation(const char* l) override { return inner->SetLocation(l); }
    HRESULT STDMETHODCALLTYPE GetReplicationEnabled(BOOL* on) override { return inner->GetReplicationEnabled(on); }
    HRESULT STDMETHODCALLTYPE SetReplicationEnabled(BOOL on) override { return inner->SetReplicationEnabled(on); }
    HRESULT STDMETHODCALLTYPE GetReplicationFolder(char* b, DWORD s) override
    {
        return inner->GetReplicationFolder(b, s);
    }
    HRESULT STDMETHODCALLTYPE GetUpdateIntervalMs(DWORD* ms) override { return inner->GetUpdateIntervalMs(ms); }
    HRESULT STDMETHODCALLTYPE SetUpdateIntervalMs(DWORD ms) override { return inner->SetUpdateIntervalMs(ms); }
    HRESULT STDMETHODCALLTYPE SetSecurityEnabled(BOOL on) override { return inner->SetSecurityEnabled(on); }
    HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool* on) override { return inner->GetSecurityEnabled(on); }
};

} // namespace vos_test
