// Each stand-in COM server writes its class under HKEY_CLASSES_ROOT through its own
// DllRegisterServer and removes it again through DllUnregisterServer, so that an
// uninstall leaves nothing behind. The class root of this process is redirected to a
// private key: other test programs of the same prefix keep using the real classes.
#include <gtest/gtest.h>
#include <windows.h>

#include "outside/FileObjectsClsid.h"
#include "outside/IPrivilegeObject.h"
#include "tests/support/TestSupport.h"

#include <string>

namespace {

struct StandIn {
    const char* dll;
    const char* clsidText;
};

class Registration : public ::testing::TestWithParam<StandIn> {
protected:
    void SetUp() override { ASSERT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_.handle())); }
    void TearDown() override { RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr); }

    static std::string ServerKey() { return std::string("CLSID\\") + GetParam().clsidText + "\\InprocServer32"; }

    static bool ReadValue(const std::string& subkey, const char* name, std::string& value)
    {
        char data[MAX_PATH * 2] = {};
        DWORD size = sizeof data - 1;
        if (RegGetValueA(HKEY_CLASSES_ROOT, subkey.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
            return false;
        value = data;
        return true;
    }

    vos_test::TestRegistryKey classes_{"classes"};
};

TEST_P(Registration, RegisterWritesTheInProcessServerAndUnregisterRemovesTheClass)
{
    const std::string dll = vos_test::BinFolder() + "\\" + GetParam().dll;
    ASSERT_EQ(S_OK, vos_test::RegisterComServer(dll));

    std::string path, model;
    ASSERT_TRUE(ReadValue(ServerKey(), nullptr, path));
    EXPECT_EQ(0, lstrcmpiA(dll.c_str(), path.c_str())) << path;
    ASSERT_TRUE(ReadValue(ServerKey(), "ThreadingModel", model));
    EXPECT_EQ("Apartment", model);

    ASSERT_EQ(S_OK, vos_test::UnregisterComServer(dll));
    HKEY key = nullptr;
    EXPECT_EQ(
        ERROR_FILE_NOT_FOUND,
        RegOpenKeyExA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + GetParam().clsidText).c_str(), 0, KEY_READ, &key));
    // A second uninstall finds nothing to remove and still succeeds.
    EXPECT_EQ(S_OK, vos_test::UnregisterComServer(dll));
}

// Unregistering a copy of the DLL that lives elsewhere leaves the class that the
// installed file registered.
TEST_P(Registration, UnregisterOfAnotherCopyLeavesTheRegisteredClass)
{
    const std::string dll = vos_test::BinFolder() + "\\" + GetParam().dll;
    vos_test::TempFolder folder{"registration"};
    const std::string copy = folder.file(std::string("copy-") + GetParam().dll);
    ASSERT_TRUE(CopyFileA(dll.c_str(), copy.c_str(), FALSE));
    ASSERT_EQ(S_OK, vos_test::RegisterComServer(dll));

    EXPECT_EQ(S_OK, vos_test::UnregisterComServer(copy));
    std::string path;
    ASSERT_TRUE(ReadValue(ServerKey(), nullptr, path));
    EXPECT_EQ(0, lstrcmpiA(dll.c_str(), path.c_str())) << path;

    // The file that registered it removes it.
    EXPECT_EQ(S_OK, vos_test::UnregisterComServer(dll));
    EXPECT_FALSE(ReadValue(ServerKey(), nullptr, path));
}

INSTANTIATE_TEST_SUITE_P(StandIns, Registration,
                         ::testing::Values(StandIn{"fileobjects.dll", kFileObjectsClsidText},
                                           StandIn{"privilege.dll", kPrivilegeObjectClsidText}),
                         [](const auto& info) {
                             return std::string(info.param.dll).substr(0, std::string(info.param.dll).find('.'));
                         });

} // namespace
