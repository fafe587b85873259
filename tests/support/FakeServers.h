/*
 * Fakes for the file-objects server, its group manager and file storage, and the privilege server.
 * The group manager, file-objects and privilege fakes log their calls as text such as
 * "SetLocation(x)" in a calls vector, and answer with results the test sets in public fields.
 * These three use StackUnknown, whose reference counting never deletes, so the test owns them on
 * its stack and can read refs and releases afterward. InstallSeams hands such fakes to start-up,
 * and RegistryRedirect gives direct access to the registry values.
 */
#pragma once
// Scripted file-objects and privilege servers for the application tests that need
// answers the stand-in servers do not give (failures of single calls, a given
// number of failed connection tests or sign-ins) and a record of every call.

#include <windows.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "outside/IPrivilegeObject.h"
#include "tests/support/FakeUser.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/RegistryRedirect.h"

namespace app_test {

// COM reference counting without deletion: the fakes live on the test's stack.
template <typename Interface> class StackUnknown : public Interface {
public:
    // No interface is ever handed out, not even IUnknown, so a query on these fakes always gets
    // E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // refs starts at 1 for the test's own ownership. releases counts every Release, so a test can
    // check that each reference handed out was given back.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++releases;
        return --refs;
    }
    ULONG refs = 1;
    int releases = 0;
};

class FakeGroupManager : public StackUnknown<IGroupManager> {
public:
    // The groups EnumGroups lists; AddGroup appends to them.
    std::vector<std::string> groups;
    // When one of these results is a failure, its method returns it, after the call has been
    // logged.
    HRESULT enumResult = S_OK;
    HRESULT defaultResult = S_OK;
    std::string defaultGroup = "Default";
    HRESULT resolveResult = S_OK;
    std::string resolvedGroup;
    // One entry per logged call, with its arguments, in call order: for example
    // "ResolveGroup(null,pc1,64)" for a null user and a 64-byte buffer.
    std::vector<std::string> calls;
    int freeListCalls = 0;

    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddGroup(const char* group) override
    {
        calls.push_back(std::string("AddGroup(") + group + ")");
        groups.push_back(group);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveGroup(const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddUser(const char*, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveUser(const char*, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddComputer(const char*, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveComputer(const char*, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenameGroup(const char*, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindUserGroup(const char*, bool*, char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindComputerGroup(const char*, bool*, char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumUsers(GroupList*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumComputers(GroupList*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumGroups(GroupList* list) override
    {
        calls.push_back("EnumGroups");
        if (FAILED(enumResult))
            return enumResult;
        // Every group is appended as a directory group with a null third argument. Nothing is
        // appended when enumResult fails.
        for (const std::string& g : groups)
            list->Append(kDirectoryGroup, g.c_str(), nullptr);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumMembers(const char*, GroupList*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResolveGroup(const char* user, const char* computer, char* group, DWORD size,
                                           DWORD* source) override
    {
        calls.push_back(std::string("ResolveGroup(") + (user ? user : "null") + "," + (computer ? computer : "null") +
                        "," + std::to_string(size) + ")");
        if (FAILED(resolveResult))
            return resolveResult;
        // The resolved group is cut to the caller's size, terminator included, and the source is
        // always reported as the user.
        lstrcpynA(group, resolvedGroup.c_str(), static_cast<int>(size));
        *source = kGroupFromUser;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultGroup(char* group, DWORD size) override
    {
        calls.push_back("GetDefaultGroup(" + std::to_string(size) + ")");
        if (FAILED(defaultResult))
            return defaultResult;
        lstrcpynA(group, defaultGroup.c_str(), static_cast<int>(size));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDefaultGroup(const char* group) override
    {
        calls.push_back(std::string("SetDefaultGroup(") + group + ")");
        defaultGroup = group;
        return S_OK;
    }
    // Counts the calls and empties the list the caller passes in.
    HRESULT STDMETHODCALLTYPE FreeList(GroupList* list) override
    {
        ++freeListCalls;
        list->Clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumDirectory(const char*, GroupList*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLdapSettings(LdapSettings*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetLdapSettings(const LdapSettings*) override { return E_NOTIMPL; }
};

// A file storage on which every open, read, write, close, delete and size query fails with E_FAIL.
// Open also hands back INVALID_HANDLE_VALUE.
class FakeFileStorage : public IFileStorage {
public:
    HRESULT STDMETHODCALLTYPE Reserved0() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Open(const char*, DWORD, HANDLE* handle) override
    {
        *handle = INVALID_HANDLE_VALUE;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Read(HANDLE, void*, DWORD, DWORD*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Write(HANDLE, const void*, DWORD) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Close(HANDLE) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Delete(const char*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileSize(const char*, DWORD*) override { return E_FAIL; }
    ~FakeFileStorage() = default;
};

class FakeFileObjects : public StackUnknown<IFileObjects> {
public:
    std::vector<std::string> calls;
    HRESULT initializeResult = S_OK;
    // Answers of TestConnection, in order; S_OK once the script has run out.
    std::deque<HRESULT> fullTests;
    // The script for TestConnection(FALSE), kept apart so full and normal tests can fail
    // independently.
    std::deque<HRESULT> normalTests;
    HRESULT setStorageTypeResult = S_OK;
    HRESULT setLocationResult = S_OK;
    HRESULT invokeResult = S_OK;
    HRESULT groupManagerResult = S_OK;
    HRESULT fileStorageResult = S_OK;
    // GetStorageType, GetLocation and GetReplicationEnabled read these fields. SetStorageType and
    // SetLocation only log and answer, and leave the fields unchanged.
    DWORD storageType = kStorageLocalFolder;
    std::string location;
    BOOL replicationEnabled = TRUE;
    HRESULT windowsUserResult = S_OK;
    std::string windowsUser = "alice";
    // GetGroupManager and GetFileStorage hand these out by pointer without AddRef, so they live
    // exactly as long as this fake.
    FakeGroupManager groupManager;
    FakeFileStorage fileStorage;
    // The bytes of the latest Invoke, kept even when invokeResult fails.
    std::vector<BYTE> lastRequest;

    HRESULT STDMETHODCALLTYPE Initialize(const char* text, DWORD length) override
    {
        calls.push_back(std::string("Initialize(") + (text ? std::string(text, length) : "null") + ")");
        return initializeResult;
    }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** storage) override
    {
        *storage = SUCCEEDED(fileStorageResult) ? &fileStorage : nullptr;
        return fileStorageResult;
    }
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** manager) override
    {
        *manager = SUCCEEDED(groupManagerResult) ? &groupManager : nullptr;
        return groupManagerResult;
    }
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** list) override
    {
        *list = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(const BYTE* request, DWORD size, BYTE** reply, DWORD* replySize) override
    {
        calls.push_back("Invoke(" + std::to_string(size) + ")");
        lastRequest.assign(request, request + size);
        if (FAILED(invokeResult))
            return invokeResult;
        // A zero-filled 36-byte buffer shared by every call. FreeReply only logs, so nothing is
        // freed and each reply points to the same bytes.
        static BYTE answer[36] = {};
        *reply = answer;
        *replySize = sizeof answer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FreeReply(BYTE*) override
    {
        calls.push_back("FreeReply");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TestConnection(BOOL full) override
    {
        calls.push_back(std::string("TestConnection(") + (full ? "1" : "0") + ")");
        // An empty script answers S_OK: fullTests = {E_FAIL, E_FAIL} makes the first two full
        // tests fail and every later one succeed.
        std::deque<HRESULT>& script = full ? fullTests : normalTests;
        if (script.empty())
            return S_OK;
        const HRESULT result = script.front();
        script.pop_front();
        return result;
    }
    HRESULT STDMETHODCALLTYPE GetWindowsUserName(char* buffer, DWORD size) override
    {
        if (FAILED(windowsUserResult))
            return windowsUserResult;
        lstrcpynA(buffer, windowsUser.c_str(), static_cast<int>(size));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStorageType(DWORD* type) override
    {
        *type = storageType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStorageType(DWORD type) override
    {
        calls.push_back("SetStorageType(" + std::to_string(type) + ")");
        return setStorageTypeResult;
    }
    HRESULT STDMETHODCALLTYPE GetLocation(char* buffer, DWORD size) override
    {
        lstrcpynA(buffer, location.c_str(), static_cast<int>(size));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetLocation(const char* text) override
    {
        calls.push_back(std::string("SetLocation(") + text + ")");
        return setLocationResult;
    }
    HRESULT STDMETHODCALLTYPE GetReplicationEnabled(BOOL* enabled) override
    {
        *enabled = replicationEnabled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetReplicationEnabled(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetReplicationFolder(char*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUpdateIntervalMs(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetUpdateIntervalMs(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityEnabled(BOOL enabled) override
    {
        calls.push_back(std::string("SetSecurityEnabled(") + (enabled ? "1" : "0") + ")");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool*) override { return E_NOTIMPL; }
};

// Scripts the privilege calls shown here; PrivilegeObjectStub supplies the rest.
class FakePrivilegeObject : public StackUnknown<vos_test::PrivilegeObjectStub> {
public:
    std::vector<std::string> calls;
    HRESULT loadResult = S_OK;
    // Answers of SignIn, in order; S_OK once the script has run out.
    std::deque<HRESULT> signIns;
    std::vector<std::string> offeredUsers;
    std::vector<std::string> prompts;
    std::string signedInName = "Admin";
    std::vector<PrivilegeDefinition> registered;
    // Levels granted per privilege id; anything else is refused.
    std::map<LONG, LONG> grants;
    std::vector<std::string> checks;

    // Logs the storage as "storage" or "null", then the file name and flags, and returns
    // loadResult.
    HRESULT STDMETHODCALLTYPE Load(IFileStorage* storage, const char* file, LONG flags) override
    {
        calls.push_back(std::string("Load(") + (storage ? "storage" : "null") + "," + file + "," +
                        std::to_string(flags) + ")");
        return loadResult;
    }
    HRESULT STDMETHODCALLTYPE Save(IFileStorage*, const char* file) override
    {
        calls.push_back(std::string("Save(") + file + ")");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSignedInUserName(char* buffer) override
    {
        // Copies at most 259 characters and a terminator, since the caller's buffer size is not
        // passed in.
        lstrcpynA(buffer, signedInName.c_str(), 260);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG id, LONG level, LONG reserved) override
    {
        // Each check is logged as application/id/level/reserved.
        checks.push_back(std::to_string(application) + "/" + std::to_string(id) + "/" + std::to_string(level) + "/" +
                         std::to_string(reserved));
        auto grant = grants.find(id);
        // The check passes when any bit of the asked level is in the grant for the id, whatever
        // the application. With grants[7] = 3, level 2 passes and level 4 gets E_ACCESSDENIED.
        return grant != grants.end() && (grant->second & level) ? S_OK : E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE RegisterPrivilege(const PrivilegeDefinition* definition) override
    {
        registered.push_back(*definition);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetApplication(LONG application, const char* name) override
    {
        calls.push_back("SetApplication(" + std::to_string(application) + "," + name + ")");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SignIn(char* user, HWND owner, const char* prompt, SignedInUser* record) override
    {
        // Logs whether an owner window and a record were passed, then keeps the offered user and
        // the prompt. A null prompt is kept as "(null)".
        calls.push_back(std::string("SignIn(") + (owner ? "owner" : "null") + "," + (record ? "record" : "null") + ")");
        offeredUsers.push_back(user);
        prompts.push_back(prompt ? prompt : "(null)");
        if (signIns.empty())
            return S_OK;
        const HRESULT result = signIns.front();
        signIns.pop_front();
        return result;
    }
};

// Installs a fresh user answering the boxes (User()) and the given fakes as the
// servers start-up creates; a null fake makes that creation fail with the given
// result.
void InstallSeams(IFileObjects* files, IPrivilegeObject* privileges, HRESULT creationFailure = E_FAIL);
void RemoveSeams();
// The user InstallSeams put in force, until RemoveSeams.
vos_test::FakeUser& User();

// The registry of the process redirected, so the console's fixed key paths land in
// keys of the test's own.
class RegistryRedirect : public vos_test::RegistryRedirect {
public:
    RegistryRedirect() : vos_test::RegistryRedirect("app") {}
    // Values written straight into the redirected trees.
    void SetUserValue(const char* name, DWORD type, const void* data, DWORD size);
    // The subkey is created under the redirected machine root when it is missing.
    void SetMachineValue(const char* subKey, const char* name, DWORD type, const void* data, DWORD size);
    // The raw bytes and type of a user value; false when absent.
    bool GetUserValue(const char* name, std::vector<BYTE>* data, DWORD* type);
};

} // namespace app_test
