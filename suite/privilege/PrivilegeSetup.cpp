// privsetup [--location <location>] [<user name>]
//
// Gives a storage location its first console user, so that the console can sign
// in without asking for one. The location is the file-objects server's stored one
// unless --location names another ("FOLDER:<folder>\" or "WINSERVER:<server>").
// The user name defaults to "Admin". The password comes from the environment
// variable VOS_FIRST_USER_PASSWORD (6 to 22 characters), never from the command
// line, so that it does not show in process lists. A location that already has
// users is left as it is.
//
// Exit codes: 0 done or nothing to do, 1 failure, 2 wrong use.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "handles/ComPtr.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "suite/privilege/IPrivilegeAdmin.h"

namespace {

constexpr char kPasswordVariable[] = "VOS_FIRST_USER_PASSWORD";

int Fail(const char* step, HRESULT hr)
{
    std::fprintf(stderr, "privsetup: %s failed (0x%08lX)\n", step, static_cast<unsigned long>(hr));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string location;
    std::string user = "Admin";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--location") == 0 && i + 1 < argc) {
            location = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: privsetup [--location <location>] [<user name>]\n");
            return 2;
        } else {
            user = argv[i];
        }
    }
    DWORD size = GetEnvironmentVariableA(kPasswordVariable, nullptr, 0);
    if (size == 0) {
        std::fprintf(stderr, "privsetup: set %s to the first user's password\n", kPasswordVariable);
        return 2;
    }
    std::vector<char> password(size + 1, '\0');
    GetEnvironmentVariableA(kPasswordVariable, password.data(), size + 1);

    const handles::ComApartment com;
    handles::ComPtr<IFileObjects> files;
    HRESULT hr = CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                  files.receiveVoid());
    if (FAILED(hr))
        return Fail("creating the file-objects server", hr);
    hr = location.empty() ? files->Initialize(nullptr, 0)
                          : files->Initialize(location.c_str(), static_cast<DWORD>(location.size()));
    if (FAILED(hr))
        return Fail("binding the storage location", hr);
    IFileStorage* storage = nullptr; // owned by the file-objects server
    hr = files->GetFileStorage(&storage);
    if (FAILED(hr) || !storage)
        return Fail("opening the storage", FAILED(hr) ? hr : E_FAIL);

    handles::ComPtr<IPrivilegeObject> privileges;
    hr = CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                          privileges.receiveVoid());
    if (FAILED(hr))
        return Fail("creating the privilege server", hr);
    hr = privileges->Load(storage, kPrivilegeDataFile, 1);
    if (FAILED(hr))
        return Fail("reading the console users", hr);
    handles::ComPtr<IPrivilegeAdmin> admin;
    hr = privileges->QueryInterface(IID_IPrivilegeAdmin, admin.receiveVoid());
    if (FAILED(hr))
        return Fail("reaching the user administration", hr);
    if (admin->HasUsers() == S_OK) {
        SecureZeroMemory(password.data(), password.size());
        std::printf("privsetup: the storage location already has console users; nothing changed\n");
        return 0;
    }
    hr = admin->AddUser(user.c_str(), password.data());
    SecureZeroMemory(password.data(), password.size());
    if (FAILED(hr))
        return Fail("adding the first user (name 1-20 characters, password 6-22)", hr);
    hr = privileges->Save(storage, kPrivilegeDataFile);
    if (FAILED(hr))
        return Fail("writing the console users", hr);
    std::printf("privsetup: first console user \"%s\" created\n", user.c_str());
    return 0;
}
