// File > LDAP Server Properties... of the Group Manager.
#include "console/admin/GroupMgrDlg.h"

#include <cstring>

#include "console/admin/LDAPServerPropertiesDlg.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"

namespace {

// Copies at most kLdapTextSize - 1 bytes and always writes the terminator, so a longer entry is
// cut rather than overrun: were kLdapTextSize 64, a 70-character server name would keep its first
// 63 characters.
void CopyField(char (&field)[kLdapTextSize], const std::string& text)
{
    const size_t n = text.size() < kLdapTextSize - 1 ? text.size() : kLdapTextSize - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string FieldText(const char (&field)[kLdapTextSize])
{
    // strnlen stops at the end of the array, so a field the group manager left unterminated still
    // yields at most kLdapTextSize characters.
    return std::string(field, strnlen(field, kLdapTextSize));
}

} // namespace

void CGroupMgrDlg::OnLdapServerProperties()
{
    // Without file objects the storage counts as a local folder, and a local folder has no LDAP
    // server, so only the message is shown.
    DWORD type = kStorageLocalFolder;
    if (m_context.fileObjects != nullptr)
        m_context.fileObjects->GetStorageType(&type);
    if (type == kStorageLocalFolder) {
        ShowMessage(kLdapLocalModeText, MB_ICONERROR);
        return;
    }
    LdapSettings settings{};
    if (FAILED(m_groups->GetLdapSettings(&settings)))
        return;
    CLDAPServerPropertiesDlg dialog(m_context.privileges);
    dialog.Server = FieldText(settings.server);
    dialog.Account = FieldText(settings.account);
    dialog.Password = FieldText(settings.password);
    dialog.RootObject = FieldText(settings.rootObject);
    // The settings are wiped once the dialog holds its copy, and again after the store, so the
    // password does not stay in the stack buffer during the modal loop or after it.
    SecureZeroMemory(&settings, sizeof settings);
    if (dialog.DoModal(GetActiveWindow()) != IDOK)
        return;
    CopyField(settings.server, dialog.Server);
    CopyField(settings.account, dialog.Account);
    CopyField(settings.password, dialog.Password);
    CopyField(settings.rootObject, dialog.RootObject);
    const HRESULT hr = m_groups->SetLdapSettings(&settings);
    SecureZeroMemory(&settings, sizeof settings);
    // The sources tree is reloaded only after a successful store, since it is filled from the
    // directory of the stored server.
    if (SUCCEEDED(hr))
        LoadSourcesTree();
}
