// A privilege server whose every operation answers E_NOTIMPL; IUnknown is left to
// the fake built on it. A test's fake overrides only the operations it scripts or
// records, so the ones it does not care about all answer alike.
#pragma once

#include "outside/IPrivilegeObject.h"

namespace vos_test {

class PrivilegeObjectStub : public IPrivilegeObject {
public:
    HRESULT STDMETHODCALLTYPE Load(IFileStorage*, const char*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Save(IFileStorage*, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowUserManager(HWND, const char*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ChangePassword(const char*, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused12() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSignedInUser(const char*, const char*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused15() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSignedInUserName(char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused17() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterPrivilege(const PrivilegeDefinition*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetApplication(LONG, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SignIn(char*, HWND, const char*, SignedInUser*) override { return E_NOTIMPL; }
};

} // namespace vos_test
