// The fixture of the host tests: the registry redirected, the console's objects
// (the stand-in file-objects server over a folder of the test, a privilege server
// that grants, the helper over a host block), a main frame and a side bar window,
// and copies of the sample snap-in.
#pragma once

#include <gtest/gtest.h>

#include "console/snapins/SnapinMgr.h"
#include "console/snapins/VOSHelper.h"
#include "tests/support/SnapinTestSupport.h"
#include "tests/support/StandInStorageFixture.h"

namespace snapin_test {

class SnapinHostTest : public StandInStorageTest {
protected:
    SnapinHostTest() : StandInStorageTest("snapin-storage") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StandInStorageTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(BindStorage());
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
        StandInStorageTest::TearDown();
    }

    // Loads and initialises, then forgets the log of both.
    void LoadAndInitialise()
    {
        ASSERT_TRUE(host.LoadSnapins());
        host.InitializeSnapins();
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

    SampleSnapins snapins;
    TestWindow frame{"VOS"};
    TestWindow sideBar{"side bar"};
    FakePrivileges privileges;
    SnapinHostData hostData;
    CVOSHelper helper;
    RecordingSite site;
    CSnapinMgr host;
};

} // namespace snapin_test
