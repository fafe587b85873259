#pragma once
// The privilege server's one COM class: the users of the loaded location, the
// user signed in through this instance, and the privilege rows the application
// registered. Apartment-threaded: one thread uses an instance.

#include <optional>
#include <string>
#include <vector>

#include "outside/IPrivilegeObject.h"
#include "suite/privilege/Dialogs.h"
#include "suite/privilege/IPrivilegeAdmin.h"
#include "suite/privilege/UserStore.h"

namespace privilege {

// Objects and locks alive in this module, for DllCanUnloadNow.
extern LONG g_moduleReferences;

class PrivilegeObject final : public IPrivilegeObject, public IPrivilegeAdmin {
public:
    PrivilegeObject();
    ~PrivilegeObject();
    PrivilegeObject(const PrivilegeObject&) = delete;
    PrivilegeObject& operator=(const PrivilegeObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IPrivilegeObject
    HRESULT STDMETHODCALLTYPE Load(IFileStorage* storage, const char* fileName, LONG flags) override;
    HRESULT STDMETHODCALLTYPE Save(IFileStorage* storage, const char* fileName) override;
    HRESULT STDMETHODCALLTYPE ShowUserManager(HWND owner, const char* title, BOOL readOnly) override;
    HRESULT STDMETHODCALLTYPE Unused6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ChangePassword(const char* userName, HWND owner) override;
    HRESULT STDMETHODCALLTYPE Unused11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused12() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSignedInUser(const char* userName, const char* password, LONG flags) override;
    HRESULT STDMETHODCALLTYPE Unused15() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSignedInUserName(char* buffer) override;
    HRESULT STDMETHODCALLTYPE Unused17() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG privilegeId, LONG level, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE Unused19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterPrivilege(const PrivilegeDefinition* definition) override;
    HRESULT STDMETHODCALLTYPE Unused21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetApplication(LONG application, const char* name) override;
    HRESULT STDMETHODCALLTYPE Unused23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SignIn(char* userBuffer, HWND owner, const char* prompt, SignedInUser* signedIn) override;

    // IPrivilegeAdmin
    HRESULT STDMETHODCALLTYPE HasUsers() override;
    HRESULT STDMETHODCALLTYPE AddUser(const char* userName, const char* password) override;
    HRESULT STDMETHODCALLTYPE RemoveUser(const char* userName) override;
    HRESULT STDMETHODCALLTYPE SetUserPassword(const char* userName, const char* password) override;
    HRESULT STDMETHODCALLTYPE SetGrant(const char* userName, LONG application, LONG privilegeId, LONG levels) override;

private:
    struct Registered {
        LONG application;
        LONG privilegeId;
        std::string name;
        LONG levels; // both level sets together: the levels the user manager offers
    };

    HRESULT CreateFirstUser(HWND owner, const std::string& prompt, std::string& user, std::string& password);
    HRESULT SignInExisting(HWND owner, const std::string& prompt, std::string& user, std::string& password);
    HRESULT SaveTo(IFileStorage* storage, const std::string& fileName);
    bool MayManageUsers(LONG level) const;
    HRESULT CheckAdminChange() const;
    std::vector<GrantRow> GrantRows() const;

    LONG references_ = 1;
    bool loaded_ = false;
    UserStore store_;
    // Where the data came from: a location's first user is written back there at
    // once. The storage belongs to its file-objects object, which outlives us.
    IFileStorage* storage_ = nullptr;
    std::string fileName_;
    // The file as this instance last read or wrote it there (nothing: there was
    // none). Another instance may have written it since; saving over that would
    // bring back users it removed or take the owner it made.
    std::optional<std::string> known_;
    std::string signedInUser_;
    bool lastSignInRefused_ = false;
    LONG application_ = 0;
    std::string applicationName_;
    std::vector<Registered> registered_;
};

} // namespace privilege
