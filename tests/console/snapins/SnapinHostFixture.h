// The fixture of the host tests: the registry redirected, the console's objects
// (the stand-in file-objects server over a folder of the test, a privilege server
// that grants, the helper over a host block), a main frame and a side bar window,
// and copies of the sample snap-in.
#pragma once

#include <gtest/gtest.h>

#include <objbase.h>

#include "console/outside/FileObjectsClsid.h"
#include "console/outside/IFileObjects.h"
#include "console/snapins/SnapinMgr.h"
#include "console/snapins/VOSHelper.h"
#include "tests/console/snapins/SnapinTestSupport.h"

namespace snapin_test {

class SnapinHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
    }

    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        comInitialised = true;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                         reinterpret_cast<void**>(&files)));
        const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
        ASSERT_EQ(S_OK, files->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
        ASSERT_NE(nullptr, frame.handle());
        ASSERT_NE(nullptr, sideBar.handle());

        hostData.mainFrame = frame.handle();
        helper.Init(&hostData, &host);
        site.files = files;
        site.privileges = &privileges;
        site.helper = &helper;
        site.frame = frame.handle();
        site.sideBar = sideBar.handle();
        host.SetSite(&site);
    }

    void TearDown() override
    {
        host.UnloadAll();
        if (files)
            files->Release();
        if (comInitialised)
            CoUninitialize();
    }

    // Loads and initialises, then forgets the log of both.
    void LoadAndInitialise()
    {
        ASSERT_TRUE(host.LoadSnapins());
        ASSERT_TRUE(host.InitializeSnapins());
        snapins.TakeLog();
    }

    SnapinRecord* RecordAt(SnapinPosition index)
    {
        SnapinPosition position;
        SnapinRecord* record = host.GetFirst(position);
        for (SnapinPosition i = 0; i < index && record; ++i)
            record = host.GetNext(position);
        return record;
    }

    RegistryRedirect registry;
    vos_test::TempFolder storage{"snapin-storage"};
    SampleSnapins snapins;
    TestWindow frame{"VOS"};
    TestWindow sideBar{"side bar"};
    FakePrivileges privileges;
    SnapinHostData hostData;
    CVOSHelper helper;
    RecordingSite site;
    CSnapinMgr host;
    IFileObjects* files = nullptr;
    bool comInitialised = false;
};

} // namespace snapin_test
