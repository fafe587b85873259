/*
 * Edits the four LDAP texts kept in the public members, using one table that ties each edit
 * control to its member and another that ties three members to registry values under the current
 * user. onInit checks the view and modify rights, limits the edits, fills any still-empty members
 * from the stored defaults and shows all four texts. onOK reads the edits back, stores the three
 * defaults and closes with IDOK. The password is never stored, and it is zeroed before each
 * overwrite and in the destructor.
 */
#include "console/groups/LDAPServerPropertiesDlg.h"

#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/ResourceModule.h"

namespace {

// One more than kLdapMaxTextLength, so a 259-byte text and its NUL fill the buffer exactly.
constexpr DWORD kValueSize = 260;

struct Field {
    int control;
    std::string CLDAPServerPropertiesDlg::*member;
};

constexpr Field kFields[] = {
    {IDC_LDAP_SERVER, &CLDAPServerPropertiesDlg::Server},
    {IDC_LDAP_ACCOUNT, &CLDAPServerPropertiesDlg::Account},
    {IDC_LDAP_PASSWORD, &CLDAPServerPropertiesDlg::Password},
    {IDC_LDAP_ROOT_OBJECT, &CLDAPServerPropertiesDlg::RootObject},
};

struct Default {
    const char* value;
    std::string CLDAPServerPropertiesDlg::*member;
};

// Password has no entry here, so it is neither read from nor written to the registry.
constexpr Default kDefaults[] = {
    {kLdapServerValue, &CLDAPServerPropertiesDlg::Server},
    {kLdapAccountValue, &CLDAPServerPropertiesDlg::Account},
    {kLdapRootObjectValue, &CLDAPServerPropertiesDlg::RootObject},
};

// Zeroes the bytes the string holds before emptying it, so the old text is overwritten rather than
// just released.
void Wipe(std::string& text)
{
    SecureZeroMemory(text.data(), text.size());
    text.clear();
}

} // namespace

CLDAPServerPropertiesDlg::CLDAPServerPropertiesDlg(IPrivilegeObject* privileges) : m_privileges(privileges)
{
}

CLDAPServerPropertiesDlg::~CLDAPServerPropertiesDlg()
{
    Wipe(Password);
}

INT_PTR CLDAPServerPropertiesDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_LDAP_PROPERTIES, owner);
}

HWND CLDAPServerPropertiesDlg::CreateModeless(HWND owner)
{
    return create(ui::resourceModule(), IDD_LDAP_PROPERTIES, owner);
}

bool CLDAPServerPropertiesDlg::onInit()
{
    centerWindow();

    m_mayRead = HasPrivilege(m_privileges, kPrivChangeLdapServer, PrivilegeView);
    m_mayWrite = HasPrivilege(m_privileges, kPrivChangeLdapServer, PrivilegeModify);
    // Without the view right the dialog ends at once with IDCANCEL, before any edit is filled.
    if (!m_mayRead) {
        Prompt().Tell(m_hWnd, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        end(IDCANCEL);
        return true;
    }
    for (const auto& field : kFields)
        SendDlgItemMessageA(m_hWnd, field.control, EM_LIMITTEXT, kLdapMaxTextLength, 0);
    // With the view right but not the modify right, the texts are shown read-only and OK is
    // disabled; onOK checks the same flag.
    if (!m_mayWrite) {
        Prompt().Tell(m_hWnd, kReadOnlyNoteText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        for (const auto& field : kFields)
            SendDlgItemMessageA(m_hWnd, field.control, EM_SETREADONLY, TRUE, 0);
        EnableWindow(item(IDOK), FALSE);
    }

    handles::RegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kLdapDefaultsKey, 0, KEY_READ, key.receive()) == ERROR_SUCCESS) {
        for (const auto& value : kDefaults) {
            std::string& member = this->*value.member;
            // A value the caller set before opening wins over the stored default.
            if (!member.empty())
                continue;
            char text[kValueSize] = "";
            DWORD type = 0;
            // The whole buffer: the longest text the dialog stores takes it all with
            // its NUL. A value stored without a NUL that fills it is one too long.
            DWORD size = sizeof text;
            if (RegQueryValueExA(key.get(), value.value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ && (size < sizeof text || text[sizeof text - 1] == '\0')) {
                // Ends data that was stored without its NUL; when size is 260, the check above has
                // already found a NUL in the last byte.
                if (size < sizeof text)
                    text[size] = '\0';
                member = text;
            }
        }
    }
    for (const auto& field : kFields)
        SetDlgItemTextA(m_hWnd, field.control, (this->*field.member).c_str());
    return true;
}

void CLDAPServerPropertiesDlg::onOK()
{
    // Without the write right, OK does nothing and the dialog stays open.
    if (!m_mayWrite)
        return;
    for (const auto& field : kFields) {
        char text[kValueSize] = "";
        GetDlgItemTextA(m_hWnd, field.control, text, sizeof text);
        std::string& member = this->*field.member;
        // The old text is zeroed before the new one replaces it.
        Wipe(member);
        member = text;
        SecureZeroMemory(text, sizeof text);
    }
    handles::RegKey key;
    // Creates the key when it is missing. Each size counts the NUL, so a 259-byte text is written
    // as 260 bytes, which the read in onInit accepts.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kLdapDefaultsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        key.receive(), nullptr) == ERROR_SUCCESS) {
        for (const auto& value : kDefaults) {
            const std::string& member = this->*value.member;
            RegSetValueExA(key.get(), value.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(member.c_str()),
                           static_cast<DWORD>(member.size() + 1));
        }
    }
    end(IDOK);
}
