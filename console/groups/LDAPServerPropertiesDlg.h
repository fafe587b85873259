// Edits the four LDAP settings through which the group manager browses a user
// directory. The caller fills the four texts before opening and reads them after
// OK. Server, account and root object are also kept as the Windows user's defaults
// and offered when the caller has none; the password never is.
#pragma once

#include <string>

#include "ui/Dialog.h"

struct IPrivilegeObject;

inline constexpr char kLdapDefaultsKey[] = "Software\\Kestrane\\LDAPBrowser";
inline constexpr char kLdapServerValue[] = "Server";
inline constexpr char kLdapAccountValue[] = "Account";
inline constexpr char kLdapRootObjectValue[] = "RootObject";
// Each text fits a 260-byte field of the settings record.
inline constexpr int kLdapMaxTextLength = 259;

class CLDAPServerPropertiesDlg : public ui::Dialog {
public:
    explicit CLDAPServerPropertiesDlg(IPrivilegeObject* privileges);
    ~CLDAPServerPropertiesDlg() override;

    std::string Server;
    std::string Account;
    std::string Password;
    std::string RootObject;

    // IDOK after OK, IDCANCEL after Cancel, Escape or a refused read right.
    INT_PTR DoModal(HWND owner);
    HWND CreateModeless(HWND owner);

    bool MayWrite() const { return m_mayWrite; }

protected:
    bool onInit() override;
    void onOK() override;

private:
    IPrivilegeObject* m_privileges;
    bool m_mayWrite = false;
    bool m_mayRead = false;
};
