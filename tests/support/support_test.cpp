// The shared test helpers do what their header promises.
#include "tests/support/TestSupport.h"

#include "handles/WinHandles.h"
#include "tests/support/RegistryRedirect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    // Any readable attributes count as existing, so directories pass as well as files.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(TempFolderTest, IsFreshUniqueAndRemovedWithItsContent)
{
    std::string kept;
    {
        vos_test::TempFolder a("support"), b("support");
        EXPECT_NE(a.path(), b.path());
        EXPECT_NE(std::string::npos, a.path().find(std::to_string(GetCurrentProcessId())));
        ASSERT_TRUE(Exists(a.path()));
        ASSERT_TRUE(CreateDirectoryA(a.file("inner").c_str(), nullptr));
        // A nested folder holding a read-only file makes the cleanup deal with both subfolders and
        // the read-only attribute.
        handles::FileHandle file(CreateFileA(a.file("inner\\f.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_READONLY, nullptr));
        ASSERT_TRUE(file);
        // The handle was opened with no sharing, so it is closed before the folder goes away. An
        // open handle would block the file's deletion.
        file.reset();
        // The path is kept after the folder object is destroyed, so the check below can confirm
        // the directory is gone.
        kept = a.path();
    }
    EXPECT_FALSE(Exists(kept));
}

TEST(TestRegistryKeyTest, IsCreatedAndDeletedWithItsSubkeys)
{
    std::string subkey;
    {
        vos_test::TestRegistryKey key("support");
        subkey = key.subkey();
        EXPECT_EQ(0u, subkey.find("Software\\VOS Tests\\support-"));
        {
            // A child key holding a value checks that the key's destructor removes a whole
            // subtree, not just an empty key.
            handles::RegKey child;
            ASSERT_EQ(ERROR_SUCCESS,
                      RegCreateKeyExA(key.handle(), "child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.receive(),
                                      nullptr));
            const DWORD value = 7;
            ASSERT_EQ(
                ERROR_SUCCESS,
                RegSetValueExA(child.get(), "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
        }
    }
    handles::RegKey gone;
    // Opening again through HKEY_CURRENT_USER after the key object is gone must find nothing.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, gone.receive()));
}

TEST(RegistryRedirectTest, SendsBothRootsToKeysOfTheTestUntilItGoes)
{
    // The process id keeps the probe path apart from the same test running in another process.
    const std::string path = "Software\\VOS Redirect Probe " + std::to_string(GetCurrentProcessId());
    {
        vos_test::RegistryRedirect redirect("support");
        ASSERT_TRUE(redirect.ok());
        // The keys are created through the real roots while the redirect is active and must then
        // show up under the redirect's own keys.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            handles::RegKey key;
            ASSERT_EQ(
                ERROR_SUCCESS,
                RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.receive(), nullptr));
        }
        for (HKEY stand : {redirect.user(), redirect.machine()}) {
            handles::RegKey key;
            EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(stand, path.c_str(), 0, KEY_READ, key.receive()));
        }
    }
    // Once the redirect is gone, neither real root may hold the probe key, so nothing written
    // during the test leaked out.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        handles::RegKey key;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.receive()));
    }
}

TEST(RegisterComServerTest, FailsForAMissingDllOrOneWithoutARegistrar)
{
    EXPECT_TRUE(FAILED(vos_test::RegisterComServer(vos_test::BinFolder() + "\\no-such.dll")));
    // kernel32 loads but has no DllRegisterServer.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), vos_test::RegisterComServer("kernel32.dll"));
}

TEST(BinFolderTest, HoldsTheRunningTestProgram)
{
    const std::string folder = vos_test::BinFolder();
    ASSERT_FALSE(folder.empty());
    // No trailing backslash, so callers join names with "\\".
    EXPECT_NE('\\', folder.back());
    EXPECT_TRUE(Exists(folder + "\\vos_test_support_test.exe"));
}

TEST(ThreadWindowsTitledTest, FindsTheThreadsWindowsOfThatTitleOnly)
{
    // Popup windows with no parent, created on this thread, so the search has windows of this
    // thread to find.
    auto make = [](const char* title) {
        return CreateWindowExA(0, "STATIC", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    };
    HWND first = make("support-test window");
    HWND other = make("support-test other");
    HWND second = make("support-test window");

    std::vector<HWND> found = vos_test::ThreadWindowsTitled("support-test window");
    // Both lists are sorted before comparing, so the test does not depend on the order in which
    // windows are found.
    std::sort(found.begin(), found.end());
    std::vector<HWND> expected{first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, found);
    EXPECT_TRUE(vos_test::ThreadWindowsTitled("no such window").empty());
    for (HWND window : {first, other, second})
        DestroyWindow(window);
}

} // namespace
