/*
 * Connects the fakes a test installs to the application's creation hooks. InstallSeams stores the
 * fakes and a creation failure in file-level globals, puts a fresh user in force, and points the
 * two hooks at functions that hand out the stored fakes. RemoveSeams resets the hooks and clears
 * the globals. The registry helpers write and read values under the redirected roots.
 */
#include "tests/support/FakeServers.h"

#include <optional>

#include "console/app/AppSeams.h"
#include "console/app/VOSApp.h"
#include "handles/WinHandles.h"

namespace app_test {

namespace {

IFileObjects* g_files = nullptr;
IPrivilegeObject* g_privileges = nullptr;
HRESULT g_creationFailure = E_FAIL;

std::optional<vos_test::FakeUser> g_user;

// A handed-out fake gets a reference first, which the caller must release. With no fake set, the
// stored failure is returned and out is left alone.
HRESULT HandOutFiles(IFileObjects** out)
{
    if (!g_files)
        return g_creationFailure;
    g_files->AddRef();
    *out = g_files;
    return S_OK;
}

HRESULT HandOutPrivileges(IPrivilegeObject** out)
{
    if (!g_privileges)
        return g_creationFailure;
    g_privileges->AddRef();
    *out = g_privileges;
    return S_OK;
}

} // namespace

// The user is made on first use, so a test that never installed seams still gets one.
vos_test::FakeUser& User()
{
    if (!g_user)
        g_user.emplace();
    return *g_user;
}

void InstallSeams(IFileObjects* files, IPrivilegeObject* privileges, HRESULT creationFailure)
{
    g_files = files;
    g_privileges = privileges;
    g_creationFailure = creationFailure;
    // Each install starts with a newly made user, never one an earlier test changed.
    g_user.reset();
    g_user.emplace();
    AppSeams& seams = CurrentAppSeams();
    seams.createFileObjects = HandOutFiles;
    seams.createPrivilegeObject = HandOutPrivileges;
}

void RemoveSeams()
{
    ResetAppSeams();
    g_user.reset();
    g_files = nullptr;
    g_privileges = nullptr;
}

void RegistryRedirect::SetUserValue(const char* name, DWORD type, const void* data, DWORD size)
{
    handles::RegKey key;
    // A missing key is created. A failed create or write is not reported.
    if (RegCreateKeyExA(user(), kUserSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.receive(), nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
    }
}

void RegistryRedirect::SetMachineValue(const char* subKey, const char* name, DWORD type, const void* data, DWORD size)
{
    handles::RegKey key;
    if (RegCreateKeyExA(machine(), subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.receive(), nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
    }
}

bool RegistryRedirect::GetUserValue(const char* name, std::vector<BYTE>* data, DWORD* type)
{
    handles::RegKey key;
    if (RegOpenKeyExA(user(), kUserSettingsKey, 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
        return false;
    // The size is asked for first, then the buffer is sized to it and read. If either query fails,
    // the result is false.
    DWORD size = 0;
    bool ok = RegQueryValueExA(key.get(), name, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        data->resize(size);
        ok = RegQueryValueExA(key.get(), name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
    }
    return ok;
}

} // namespace app_test
