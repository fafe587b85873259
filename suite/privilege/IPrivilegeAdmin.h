#pragma once
// The stand-in's own administration interface, answered by the same object as
// IPrivilegeObject (QueryInterface). The set-up tool makes a location's first
// user through it, and tests give users their grants without a dialog. Apart
// from making the first user of an empty location, every change needs a
// signed-in user who may manage the console's users.

#include <objbase.h>
#include <unknwn.h>

// {5b0f7d3e-3f0c-4f6e-9a53-1c2d7e8b9a41}
inline constexpr IID IID_IPrivilegeAdmin = {
    0x5b0f7d3e, 0x3f0c, 0x4f6e, {0x9a, 0x53, 0x1c, 0x2d, 0x7e, 0x8b, 0x9a, 0x41}};

struct IPrivilegeAdmin : public IUnknown {
    // S_OK when the loaded data has users, S_FALSE when it has none.
    virtual HRESULT STDMETHODCALLTYPE HasUsers() = 0;
    // The first user of an empty location holds every privilege at every level.
    virtual HRESULT STDMETHODCALLTYPE AddUser(const char* userName, const char* password) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveUser(const char* userName) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetUserPassword(const char* userName, const char* password) = 0;
    // levels: PrivilegeLevel bits; 0 takes the privilege away.
    virtual HRESULT STDMETHODCALLTYPE SetGrant(const char* userName, LONG application, LONG privilegeId,
                                               LONG levels) = 0;
};

__CRT_UUID_DECL(IPrivilegeAdmin, 0x5b0f7d3e, 0x3f0c, 0x4f6e, 0x9a, 0x53, 0x1c, 0x2d, 0x7e, 0x8b, 0x9a, 0x41)
