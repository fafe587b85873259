#pragma once
// The privilege server: the console's own users, their sign-in and their
// privileges, kept in a file of the storage location. An in-process COM class
// created by CLSID_PrivilegeObject. Every operation answers an HRESULT; negative is
// failure, and E_ABORT from a dialog means the user cancelled.

#include <objbase.h>
#include <unknwn.h>

#include "outside/IFileStorage.h"
#include "outside/PrivilegeTypes.h"

// The application id under which the console registers and checks its privileges
// (and keeps its own items in the computer list).
inline constexpr LONG kConsoleApplicationId = 10;

// The file of the storage location that holds the console's users and grants.
inline constexpr char kPrivilegeDataFile[] = "dunmgr.ad";

// {07be01b0-6637-478b-8e9e-26a02bbfda15}
inline constexpr CLSID CLSID_PrivilegeObject = {
    0x07be01b0, 0x6637, 0x478b, {0x8e, 0x9e, 0x26, 0xa0, 0x2b, 0xbf, 0xda, 0x15}};

// The text form, for registration and for messages.
inline constexpr char kPrivilegeObjectClsidText[] = "{07BE01B0-6637-478B-8E9E-26A02BBFDA15}";

// {3742a3ac-aa21-4f73-b30c-7bceed4b10a3}
inline constexpr IID IID_IPrivilegeObject = {
    0x3742a3ac, 0xaa21, 0x4f73, {0xb3, 0x0c, 0x7b, 0xce, 0xed, 0x4b, 0x10, 0xa3}};

// Slot numbers count from IUnknown's three. The UnusedN slots belong to the
// interface but nobody calls them; they keep the later operations in place.
struct IPrivilegeObject : public IUnknown {
    // 3: reads the users and grants from fileName of the storage. With flags 1 a
    // storage without that file loads as empty; its first user is then made at
    // the first sign-in. A failed load leaves the data loaded before and the
    // signed-in user as they were; a successful one signs the instance out.
    virtual HRESULT STDMETHODCALLTYPE Load(IFileStorage* storage, const char* fileName, LONG flags) = 0;
    // 4
    virtual HRESULT STDMETHODCALLTYPE Save(IFileStorage* storage, const char* fileName) = 0;
    // 5: modal user manager owned by owner.
    virtual HRESULT STDMETHODCALLTYPE ShowUserManager(HWND owner, const char* title, BOOL readOnly) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    // 10: modal change-password dialog for userName.
    virtual HRESULT STDMETHODCALLTYPE ChangePassword(const char* userName, HWND owner) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
    // 14: acts for a user signed in through another instance; the password is
    // verified against this instance's data.
    virtual HRESULT STDMETHODCALLTYPE SetSignedInUser(const char* userName, const char* password, LONG flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused15() = 0;
    // 16: buffer of 260 bytes.
    virtual HRESULT STDMETHODCALLTYPE GetSignedInUserName(char* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused17() = 0;
    // 18: negative = refused. level is one PrivilegeLevel; reserved is 0.
    virtual HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG privilegeId, LONG level, LONG reserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused19() = 0;
    // 20
    virtual HRESULT STDMETHODCALLTYPE RegisterPrivilege(const PrivilegeDefinition* definition) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
    // 22
    virtual HRESULT STDMETHODCALLTYPE SetApplication(LONG application, const char* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused23() = 0;
    // 24: modal sign-in. userBuffer (260 bytes) comes pre-filled with the last
    // user; owner may be null; signedIn, when given, receives name and password.
    virtual HRESULT STDMETHODCALLTYPE SignIn(char* userBuffer, HWND owner, const char* prompt,
                                             SignedInUser* signedIn) = 0;
};

__CRT_UUID_DECL(IPrivilegeObject, 0x3742a3ac, 0xaa21, 0x4f73, 0xb3, 0x0c, 0x7b, 0xce, 0xed, 0x4b, 0x10, 0xa3)
