// The real main frame of a test: the registry redirected, scripted file-objects and
// privilege servers behind the application object (groups "Default" and "Sales",
// "Default" current), the program's own snap-in host and helper with copies of the
// sample snap-in, and the language module's strings. Frame is the test's frame
// class, built over the application, host and helper; Files the test's file-objects
// server. The frame is created by the test; tear-down destroys it with its snap-ins.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "console/frame/MainFrameInstance.h"
#include "console/frame/ProgramSnapins.h"
#include "console/frame/VOSFrameWnd.h"
#include "console/snapins/SnapinMgr.h"
#include "console/snapins/VOSHelper.h"
#include "tests/support/FakeServers.h"
#include "tests/support/SnapinTestSupport.h"
#include "ui/MessageLoop.h"
#include "ui/ResourceModule.h"

namespace frame_test {

template <typename Frame, typename Files = app_test::FakeFileObjects>
class FrameOverFakesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
        InitCommonControlsEx(&controls);
        StringSource().Load("qv6eng.dll");
        ui::setResourceModule(StringSource().ModuleHandle());
    }

    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        app_test::InstallSeams(&files, &privileges);
        app.SetNames("Console title", app.AppName());
        app.SetCurrentGroup("Default");
        app.SetStorageText("Not Active");
        app.UseServers(&files, &privileges);
        files.groupManager.groups = {"Default", "Sales"};
        files.groupManager.resolvedGroup = "Default";
        // The program's own host and helper, which the group check reaches too.
        app.SetStartupSteps(&TheStartupSteps());
        helper.Init(&frame.HostData(), &snapins);
        snapins.SetSite(&frame);
    }

    void TearDown() override
    {
        if (frame.isWindow()) {
            snapins.UnloadAll();
            DestroyWindow(frame.handle());
        }
        // The frame's WM_QUIT and anything else still queued for this thread.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        snapins.SetSite(nullptr);
        app_test::RemoveSeams();
        app.UseServers(nullptr, nullptr);
    }

    snapin_test::RegistryRedirect registry;
    snapin_test::SampleSnapins samples;
    Files files;
    app_test::FakePrivilegeObject privileges;
    CVOSApp app;
    CSnapinMgr& snapins = TheSnapinMgr();
    CVOSHelper& helper = TheVOSHelper();
    ui::MessageLoop loop;
    Frame frame{app, snapins, helper};
};

} // namespace frame_test
