/*
 * Sets up the console's privileges with the privilege server: a static table of definitions,
 * registered once at start-up. It also holds the two checks that windows and commands run before
 * they act. CreatePrivilegeObject must run first: it creates the server, loads its stored data
 * from the file storage and then registers each table row. SavePrivilegeData writes the same file
 * back through the same storage. The checks only query the server and tell any refusal in a
 * warning box.
 */
#include "console/app/ConsolePrivileges.h"

#include "console/app/AppSeams.h"
#include "console/app/UserPrompt.h"
#include "console/app/VOSApp.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"

namespace {

// Passed as the third argument of every Load of the privilege data file.
constexpr LONG kLoadCreateWhenMissing = 1;

} // namespace

// Texts are NUL-padded to their fields by aggregate initialisation of the arrays.
const PrivilegeDefinition kConsolePrivileges[kConsolePrivilegeCount] = {
    {"Modify Security Settings", "Users with this privilege can modify and save group security settings.",
     kConsoleApplicationId, kPrivModifySecuritySettings, 2, 2},
    {"Import Files", "Users with this privilege can import files to the current storage location.",
     kConsoleApplicationId, kPrivImportFiles, 4, 4},
    {"Export Files", "Users with this privilege can export files from the current storage location.",
     kConsoleApplicationId, kPrivExportFiles, 4, 4},
    {"Configure Quorvane", "Users with this privilege attach to and detach from Quorvane.", kConsoleApplicationId,
     kPrivConfigureServer, 3, 3},
    {"Change LDAP Server", "Users with this privilege change the LDAP server from which groups and users are queried.",
     kConsoleApplicationId, kPrivChangeLdapServer, 3, 4},
    {"Kestrane Groups",
     "Users with this privilege can use the Group Manager window to manage Velmora users and groups.",
     kConsoleApplicationId, kPrivGroups, 3, 3},
    {"Manage VOS Users",
     "Users with this privilege can use the VOS User Manager window to create and modify users that can access "
     "the Velmora Ostrelle",
     kConsoleApplicationId, kPrivManageUsers, 3, 1},
    {"Online Updates", "Users with this privilege can perform online updates", kConsoleApplicationId,
     kPrivOnlineUpdates, 4, 4},
    {"Disable All Security",
     "Users with this privilege can use the Disable All Security On This Computer option to disable all of the "
     "security on the local computer",
     kConsoleApplicationId, kPrivDisableAllSecurity, 4, 4},
    {"Change Password",
     "Users with this privilege can change their own password.  It may be useful to disable this privilege when "
     "more than one user share a username",
     kConsoleApplicationId, kPrivChangePassword, 4, 4},
    {"Computer Manager: Delete Computers", "Users with this privilege can delete computers from the Computer Manager",
     kConsoleApplicationId, kPrivDeleteComputers, 4, 4},
    {"Computer Manager: Manage Remote Operations", "Users with this privilege can assign and cancel Remote Operations",
     kConsoleApplicationId, kPrivRemoteOperations, 4, 4},
    {"Computer Manager: Manage Security Schedules",
     "Users with this privilege can create and edit Disabled Security Schedules", kConsoleApplicationId,
     kPrivSecuritySchedules, 4, 4},
};

// View is checked before modify, so a user refused view sees only the access-denied box and modify
// is never asked. A null server fails both checks and gives Denied with that box. The note box
// appears only when view passes and modify fails.
WindowAccess CheckWindowPrivilege(IPrivilegeObject* privileges, HWND window, LONG privilegeId, const char* readOnlyNote)
{
    if (!HasPrivilege(privileges, privilegeId, PrivilegeView)) {
        Prompt().Tell(window, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
        return WindowAccess::Denied;
    }
    if (!HasPrivilege(privileges, privilegeId, PrivilegeModify)) {
        Prompt().Tell(window, readOnlyNote, kPrivilegeCaption, MB_ICONEXCLAMATION);
        return WindowAccess::ReadOnly;
    }
    return WindowAccess::Full;
}

// Only the use level is asked. A null server or a failed call shows the access-denied box over
// frame and returns false.
bool CheckCommandPrivilege(IPrivilegeObject* privileges, HWND frame, LONG privilegeId)
{
    if (HasPrivilege(privileges, privilegeId, PrivilegeUse))
        return true;
    Prompt().Tell(frame, kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
    return false;
}

// The order matters: the server must exist before its data can load, and SetApplication and the
// registrations run only after a successful load. On a load failure the function returns false
// with the server still held in m_pPrivilege.
bool CVOSApp::CreatePrivilegeObject()
{
    // A success code with a null pointer counts as a failure just as a failed HRESULT does.
    if (FAILED(CreatePrivilegeServer(m_pPrivilege.receive())) || !m_pPrivilege) {
        // A refusal hands out nothing to release, whatever it left in the pointer.
        m_pPrivilege.release();
        LogError("Error creating privilege object.");
        return false;
    }
    if (!LoadPrivilegeData()) {
        // Ending without a word would leave the administrator guessing why the
        // console never shows.
        Prompt().Tell(nullptr, kPrivilegeDataUnreadableText, m_title.c_str(), MB_ICONHAND);
        return false;
    }
    // Rows are registered in table order, each by the address of its row; the table has static
    // storage, so those addresses stay valid for the whole run.
    m_pPrivilege->SetApplication(kConsoleApplicationId, kConsoleApplicationName);
    for (const PrivilegeDefinition& row : kConsolePrivileges)
        m_pPrivilege->RegisterPrivilege(&row);
    return true;
}

// The conditions short-circuit, so GetFileStorage is not called when either server is missing. A
// missing server, a failed or empty storage answer and a failed Load all end in the same single
// log line.
bool CVOSApp::LoadPrivilegeData()
{
    IFileStorage* storage = nullptr;
    if (!m_pPrivilege || !m_pFileObjects || FAILED(m_pFileObjects->GetFileStorage(&storage)) || !storage ||
        FAILED(m_pPrivilege->Load(storage, kPrivilegeDataFile, kLoadCreateWhenMissing))) {
        LogError("Error loading privilege data.");
        return false;
    }
    return true;
}

// Uses the same chain as LoadPrivilegeData but logs nothing. Any missing piece returns false
// without Save ever being called.
bool CVOSApp::SavePrivilegeData()
{
    IFileStorage* storage = nullptr;
    if (!m_pPrivilege || !m_pFileObjects || FAILED(m_pFileObjects->GetFileStorage(&storage)) || !storage)
        return false;
    return SUCCEEDED(m_pPrivilege->Save(storage, kPrivilegeDataFile));
}
