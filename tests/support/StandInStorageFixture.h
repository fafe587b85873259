// The base of the tests that reach the stand-in file-objects server: the registry
// redirected, COM initialised on the test's thread, and the server created and
// bound to a folder of the test when the test asks for it.
#pragma once

#include <gtest/gtest.h>

#include <objbase.h>

#include <optional>
#include <string>

#include "outside/FileObjectsClsid.h"

#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "tests/support/SnapinTestSupport.h"
#include "tests/support/TestSupport.h"

namespace snapin_test {

class StandInStorageTest : public ::testing::Test {
protected:
    explicit StandInStorageTest(const char* storageTag) : storage{storageTag} {}

    static void SetUpTestSuite()
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
    }

    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        ASSERT_TRUE(apartment.emplace().entered());
    }

    // Whatever still holds the server lets go of it before this runs.
    void TearDown() override
    {
        if (files)
            files->Release();
        apartment.reset();
    }

    // Creates the server into `files`, its storage the folder `storage`.
    void BindStorage()
    {
        ASSERT_EQ(S_OK,
                  CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                   reinterpret_cast<void**>(&files)));
        const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
        ASSERT_EQ(S_OK, files->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
    }

    RegistryRedirect registry;
    vos_test::TempFolder storage;
    IFileObjects* files = nullptr;
    std::optional<handles::ComApartment> apartment;
};

} // namespace snapin_test
