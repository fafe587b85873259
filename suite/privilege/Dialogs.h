#pragma once
// The privilege server's own modal dialogs. Each answers IDOK, IDCANCEL, or -1
// when it could not be shown. Entered passwords go straight to the accept
// callback and are wiped from the dialog's buffers afterwards.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "suite/privilege/UserStore.h"

namespace privilege {

// The module whose dialog templates are used (this DLL).
void SetResourceModule(HINSTANCE module);

// A row of the user manager: one level of one registered privilege.
struct GrantRow {
    LONG application;
    LONG privilegeId;
    LONG level;
    std::string text; // privilege name
};

// Sign-in: user comes in pre-filled and goes out as typed; password goes out.
// retry shows the note that the last attempt was refused.
INT_PTR RunSignInDialog(HWND owner, const std::string& prompt, bool retry, std::string& user, std::string& password);

// A new user's name and password (entered twice). accept is called with the
// entries; a failure keeps the dialog open with its message.
using AcceptNewUser = std::function<HRESULT(const std::string& user, const std::string& password)>;
INT_PTR RunNewUserDialog(HWND owner, const std::string& caption, const std::string& prompt,
                         const std::string& suggestedUser, const AcceptNewUser& accept);

// The signed-in user's own password: old one, new one twice.
using AcceptPasswordChange = std::function<HRESULT(const std::string& oldPassword, const std::string& newPassword)>;
INT_PTR RunChangePasswordDialog(HWND owner, const std::string& user, const AcceptPasswordChange& accept);

// Users, their passwords and grants, edited on store (a working copy the
// caller keeps only after IDOK).
INT_PTR RunUserManagerDialog(HWND owner, const std::string& title, bool readOnly, UserStore& store,
                             const std::vector<GrantRow>& rows, const std::string& signedInUser);

// The text shown for a failed entry.
std::string DescribeEntryError(HRESULT hr);

} // namespace privilege
