// The stand-in servers behind recorders of the calls that change or rebind them,
// with single calls made to fail on demand.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "tests/support/PrivilegeObjectStub.h"

namespace admin_test {

// The record of calls, shared by both servers so one list shows their order.
class CallRecorder {
public:
    // When null, nothing is recorded but scripted failures still apply. A test points both
    // recorders at one vector so that file-object and privilege calls show interleaved in the
    // order they came.
    std::vector<std::string>* calls = nullptr;
    // Calls answered with this failure instead of reaching the stand-in.
    std::map<std::string, HRESULT> failures;

protected:
    // Appends the call's text first, so a refused call is recorded just like a forwarded one. It
    // then answers with the scripted failure when the full text is a key of failures, and
    // otherwise runs forward. A key such as "SetStorageType(2)" fails only that value, not
    // SetStorageType(3).
    template <typename Call> HRESULT Record(const std::string& call, Call&& forward)
    {
        if (calls != nullptr)
            calls->push_back(call);
        const auto failure = failures.find(call);
        return failure != failures.end() ? failure->second : forward();
    }
};

// Forwards to inner, which must be set before any call. Initialize, GetFileStorage, the storage
// type and location getters and setters, and the replication and interval setters are recorded and
// can be failed. Every other call passes straight through unrecorded.
class RecordingFileObjects : public IFileObjects, public CallRecorder {
public:
    IFileObjects* inner = nullptr;

    // Goes to inner, so an interface asked for this way is the inner object's and bypasses the
    // recorder.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return inner->QueryInterface(iid, out);
    }
    // Fixed counts: the recorder is not reference counted, and no Release frees it, so its
    // lifetime is the test's.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Initialize(const char* location, DWORD length) override
    {
        // A null location is recorded as "null", so a failure can be scripted under that text.
        return Record("Initialize(" + std::string(location ? location : "null") + ")",
                      [&] { return inner->Initialize(location, length); });
    }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** storage) override
    {
        return Record("GetFileStorage", [&] { return inner->GetFileStorage(storage); });
    }
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** m) override { return inner->GetGroupManager(m); }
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
    HRESULT STDMETHODCALLTYPE GetStorageType(DWORD* type) override
    {
        return Record("GetStorageType", [&] { return inner->GetStorageType(type); });
    }
    HRESULT STDMETHODCALLTYPE SetStorageType(DWORD type) override
    {
        return Record("SetStorageType(" + std::to_string(type) + ")", [&] { return inner->SetStorageType(type); });
    }
    HRESULT STDMETHODCALLTYPE GetLocation(char* buffer, DWORD size) override
    {
        return Record("GetLocation", [&] { return inner->GetLocation(buffer, size); });
    }
    HRESULT STDMETHODCALLTYPE SetLocation(const char* location) override
    {
        return Record("SetLocation(" + std::string(location) + ")", [&] { return inner->SetLocation(location); });
    }
    HRESULT STDMETHODCALLTYPE GetReplicationEnabled(BOOL* on) override { return inner->GetReplicationEnabled(on); }
    HRESULT STDMETHODCALLTYPE SetReplicationEnabled(BOOL on) override
    {
        return Record("SetReplicationEnabled(" + std::to_string(on) + ")",
                      [&] { return inner->SetReplicationEnabled(on); });
    }
    HRESULT STDMETHODCALLTYPE GetReplicationFolder(char* b, DWORD s) override
    {
        return inner->GetReplicationFolder(b, s);
    }
    HRESULT STDMETHODCALLTYPE GetUpdateIntervalMs(DWORD* ms) override { return inner->GetUpdateIntervalMs(ms); }
    HRESULT STDMETHODCALLTYPE SetUpdateIntervalMs(DWORD ms) override
    {
        return Record("SetUpdateIntervalMs(" + std::to_string(ms) + ")",
                      [&] { return inner->SetUpdateIntervalMs(ms); });
    }
    HRESULT STDMETHODCALLTYPE SetSecurityEnabled(BOOL on) override { return inner->SetSecurityEnabled(on); }
    HRESULT STDMETHODCALLTYPE GetSecurityEnabled(bool* on) override { return inner->GetSecurityEnabled(on); }
};

// Built on the stub, so privilege operations not overridden here answer E_NOTIMPL instead of
// reaching inner. Load, SetSignedInUser and SignIn are recorded; the name lookup and the privilege
// check go straight to inner.
class RecordingPrivileges : public vos_test::PrivilegeObjectStub, public CallRecorder {
public:
    IPrivilegeObject* inner = nullptr;
    // References taken through this object and not yet given back; it lives on the
    // test's stack and is never deleted by a release.
    LONG references = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return inner->QueryInterface(iid, out);
    }
    // Counted so that a test can check each AddRef taken through this object was matched by a
    // Release. The count may go negative, and it never deletes anything.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
    HRESULT STDMETHODCALLTYPE Load(IFileStorage* storage, const char* file, LONG flags) override
    {
        return Record("Load(" + std::string(file) + "," + std::to_string(flags) + ")",
                      [&] { return inner->Load(storage, file, flags); });
    }
    HRESULT STDMETHODCALLTYPE SetSignedInUser(const char* user, const char* password, LONG flags) override
    {
        // The password is left out of the text, so a failure is keyed on user and flags alone, as
        // in "SetSignedInUser(admin,0)".
        return Record("SetSignedInUser(" + std::string(user) + "," + std::to_string(flags) + ")",
                      [&] { return inner->SetSignedInUser(user, password, flags); });
    }
    HRESULT STDMETHODCALLTYPE GetSignedInUserName(char* buffer) override { return inner->GetSignedInUserName(buffer); }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG a, LONG p, LONG l, LONG r) override
    {
        return inner->CheckPrivilege(a, p, l, r);
    }
    HRESULT STDMETHODCALLTYPE SignIn(char* u, HWND o, const char* p, SignedInUser* s) override
    {
        // Recorded by name only, so one failures entry refuses every sign-in whatever its
        // arguments.
        return Record("SignIn", [&] { return inner->SignIn(u, o, p, s); });
    }
};

} // namespace admin_test
