/*
 * Copies the group manager's LDAP settings into the properties dialog and, once the user confirms,
 * back into the fixed-size fields for storage. The storage type is checked first, so local mode
 * only shows a message. The settings structure is zeroed as soon as the dialog has its copies, and
 * again after the store, whether or not the store succeeded.
 */
#include "console/groups/GroupMgrLdap.h"

#include <cstring>

#include "console/groups/GroupMgrKinds.h"
#include "console/groups/LDAPServerPropertiesDlg.h"
#include "console/app/UserPrompt.h"
#include "console/app/ConsoleServices.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"

namespace {

void CopyField(char (&field)[kLdapTextSize], const std::string& text)
{
    // The length is capped at kLdapTextSize - 1 so that the terminator always fits; were the size
    // 8, a 10-character text would keep its first 7 characters.
    const size_t n = text.size() < kLdapTextSize - 1 ? text.size() : kLdapTextSize - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string FieldText(const char (&field)[kLdapTextSize])
{
    // strnlen stops at the field's end, so a field with no terminator gives all kLdapTextSize
    // characters and never reads past the field.
    return std::string(field, strnlen(field, kLdapTextSize));
}

} // namespace

bool EditLdapServerProperties(ConsoleServices& console, IGroupManager* groups, HWND owner)
{
    // Without file objects the type stays at local folder, so the command is refused as in local
    // mode.
    DWORD type = kStorageLocalFolder;
    if (IFileObjects* fileObjects = console.FileObjects())
        fileObjects->GetStorageType(&type);
    if (type == kStorageLocalFolder) {
        Prompt().Tell(owner, kLdapLocalModeText, console.Title().c_str(), MB_ICONERROR);
        return false;
    }
    LdapSettings settings{};
    if (FAILED(groups->GetLdapSettings(&settings)))
        return false;
    CLDAPServerPropertiesDlg dialog(console.Privileges());
    dialog.Server = FieldText(settings.server);
    dialog.Account = FieldText(settings.account);
    dialog.Password = FieldText(settings.password);
    dialog.RootObject = FieldText(settings.rootObject);
    // The dialog holds its own string copies, so the password does not sit in the structure while
    // the dialog is open.
    SecureZeroMemory(&settings, sizeof settings);
    if (dialog.DoModal(GetActiveWindow()) != IDOK)
        return false;
    CopyField(settings.server, dialog.Server);
    CopyField(settings.account, dialog.Account);
    CopyField(settings.password, dialog.Password);
    CopyField(settings.rootObject, dialog.RootObject);
    const HRESULT hr = groups->SetLdapSettings(&settings);
    SecureZeroMemory(&settings, sizeof settings);
    return SUCCEEDED(hr);
}
