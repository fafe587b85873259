// Small helpers shared by the test programs. Link the target vos_test_support.
//
//   std::string BinFolder();
//       The folder of the programs and DLLs under test: $VOS_BIN_DIR when set (CTest
//       sets it), else the folder of the running test program. No trailing '\'.
//
//   HRESULT RegisterComServer(const std::string& dllPath);
//   HRESULT UnregisterComServer(const std::string& dllPath);
//       Loads the DLL and calls its own DllRegisterServer / DllUnregisterServer, so
//       it lands in HKEY_CLASSES_ROOT of the test's Wine prefix (Wine ignores
//       per-user class registration). Registration is idempotent; several test
//       programs may register the same DLL at the same time. Unregistering is rarely
//       wanted: other test programs may be using the class.
//       Example: ASSERT_EQ(S_OK, RegisterComServer(BinFolder() + "\\fileobjects.dll"));
//
//   class TempFolder;
//       A fresh empty folder under %TEMP%, named with the given tag, the process id
//       and a counter; removed with everything in it when the object goes.
//       path() has no trailing '\'; file("a.txt") joins a name to it.
//
//   class TestRegistryKey;
//       A fresh key under HKCU "Software\VOS Tests\<tag>-<pid>-<n>", emptied of
//       anything a crashed earlier run left there and created by the constructor and deleted with all its values and subkeys by the destructor.
//       subkey() is the path below HKCU, handle() the open key (KEY_ALL_ACCESS).
//
//   std::string LastErrorText(DWORD error = GetLastError());
//       The system's text of an error code, for assertion messages.
//
//   std::vector<HWND> ThreadWindowsTitled(const std::string& title);
//       The top-level windows of the calling thread with that title, in the
//       system's order: windows of other test programs on the display with the
//       same title are not among them.
#pragma once

#include <windows.h>

#include "handles/WinHandles.h"

#include <string>
#include <vector>

namespace vos_test {

std::string BinFolder();

HRESULT RegisterComServer(const std::string& dllPath);
HRESULT UnregisterComServer(const std::string& dllPath);

class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "vos");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

class TestRegistryKey {
public:
    explicit TestRegistryKey(const std::string& tag = "vos");
    ~TestRegistryKey();
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    const std::string& subkey() const { return subkey_; }
    HKEY handle() const { return key_.get(); }

private:
    std::string subkey_;
    handles::RegKey key_;
};

// Removes a folder and everything below it; true when it is gone.
bool RemoveFolderTree(const std::string& path);

std::string LastErrorText(DWORD error = GetLastError());

std::vector<HWND> ThreadWindowsTitled(const std::string& title);

} // namespace vos_test
