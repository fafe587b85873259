// Through the real main frame: the Group Manager, owned by the frame, drops a
// network group of hundreds of users, and in the middle of it another program posts
// the Group Manager and Network Settings commands, a close and a log-off to the
// frame. The drop runs to its end with every user stored, no second window opens,
// the frame stays, and the close that waited follows once the Group Manager is
// closed and the frame's own loop turns.
#include <gtest/gtest.h>

#include <objbase.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/groups/GroupMgrDlg.h"
#include "console/app/ConsolePrivileges.h"
#include "console/frame/VOSFrameWnd.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/language/ResourceIds.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FrameOverFakesFixture.h"
#include "tests/support/RefusingGroupManager.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindows.h"

namespace {

// The scripted servers, but with the stand-in's group manager over a folder of the
// test behind a front that shows the test each write.
class DropFiles : public app_test::FakeFileObjects {
public:
    vos_test::RefusingGroupManager front;
    HRESULT STDMETHODCALLTYPE GetGroupManager(IGroupManager** manager) override
    {
        *manager = &front;
        return S_OK;
    }
};

class CloseDuringDropTest : public frame_test::FrameOverFakesTest<CVOSFrameWnd, DropFiles> {};

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(1);
}

// Counts the top-level windows made on this thread while it lives.
class TopLevelWindows {
public:
    TopLevelWindows()
    {
        s_count = 0;
        m_hook.reset(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId()));
    }
    static int Count() { return s_count; }

private:
    static LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND && (reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->style & WS_CHILD) == 0)
            ++s_count;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    handles::Hook m_hook;
    static inline int s_count = 0;
};

constexpr int kUsers = 300;
constexpr UINT kStepMessage = WM_APP + 70;

TEST_F(CloseDuringDropTest, CommandsCloseAndLogOffWaitForTheDropAndTheCloseFollowsTheWindow)
{
    ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
    const handles::ComApartment apartment;
    vos_test::TempFolder storage("close-drop");
    {
        std::ofstream out(storage.file("fogroups.dat"), std::ios::binary);
        out << "VOSGROUPS\t1\r\nGROUP\tSales\r\nGROUP\tClerks\r\nDEFAULT\tSales\r\nDIR\t3\t\tBig\r\n";
        for (int n = 0; n < kUsers; ++n)
            out << "DIR\t2\tBig\tuser" << n << "\r\n";
    }
    IFileObjects* standIn = nullptr;
    ASSERT_EQ(S_OK,
              CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                               reinterpret_cast<void**>(&standIn)));
    const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
    ASSERT_EQ(S_OK, standIn->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
    ASSERT_EQ(S_OK, standIn->GetGroupManager(&files.front.inner));
    privileges.grants[kPrivGroups] = PrivilegeView | PrivilegeModify;

    samples.Add("A");
    ASSERT_NE(nullptr, frame.CreateFrame());
    samples.TakeLog();

    struct During {
        LRESULT queryEndSession = -1;
        bool frameStayed = true;
        bool frameEnabled = false;
        int windowsMade = -1;
        std::vector<std::string> snapinLog;
        bool dropped = false;
    } during;
    std::unique_ptr<TopLevelWindows> made;
    files.front.onWrite = [&](int write, const std::string&) {
        if (write == 100) {
            made = std::make_unique<TopLevelWindows>();
            PostMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_NETWORK_GROUP_MANAGER, 0), 0);
            PostMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_NETWORK_SETTINGS, 0), 0);
            PostMessageA(frame.handle(), WM_CLOSE, 0, 0);
            PostMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0);
            PostMessageA(frame.handle(), WM_ENDSESSION, TRUE, 0);
            during.queryEndSession = SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0);
        }
        during.frameStayed = during.frameStayed && IsWindow(frame.handle());
    };

    CGroupMgrDlg dialog(app, [] { return std::vector<std::string>{".fw"}; });
    // Worked once the window shows and its trees are loaded: the first step runs
    // in the window's modal loop behind the opening's own load, the second drags
    // the directory group onto Clerks, as the mouse does, then closes the window.
    ui_test::LambdaWindow helper;
    ASSERT_NE(nullptr, ui_test::createTopLevel(helper, 100, 100));
    helper.handler = [&](HWND window, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != kStepMessage)
            return false;
        result = 0;
        if (wParam == 0) {
            PostMessageA(window, kStepMessage, 1, 0);
            return true;
        }
        const ui::TreeViewCtrl& sources = dialog.SourcesTree();
        sources.expand(sources.root());
        HTREEITEM big = sources.child(sources.root());
        NMTREEVIEWA begin{};
        begin.hdr.hwndFrom = sources.handle();
        begin.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(sources.handle()));
        begin.hdr.code = TVN_BEGINDRAGA;
        begin.itemNew.hItem = big;
        SendMessageA(dialog.handle(), WM_NOTIFY, begin.hdr.idFrom, reinterpret_cast<LPARAM>(&begin));
        RECT label{};
        if (dialog.GroupsTree().itemRect(dialog.FindGroupItem("Clerks"), label, true)) {
            POINT point{label.left + 2, (label.top + label.bottom) / 2};
            MapWindowPoints(dialog.GroupsTree().handle(), dialog.handle(), &point, 1);
            SendMessageA(dialog.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
            SendMessageA(dialog.handle(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
            during.dropped = true;
        }
        during.windowsMade = made ? TopLevelWindows::Count() : -1;
        made.reset();
        during.frameEnabled = IsWindowEnabled(frame.handle()) != FALSE;
        during.snapinLog = samples.TakeLog();
        // The Group Manager's Close.
        PostMessageA(dialog.handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    };
    PostMessageA(helper.handle(), kStepMessage, 0, 0);
    EXPECT_EQ(IDCANCEL, dialog.DoModal(frame.handle()));

    EXPECT_TRUE(during.dropped);
    EXPECT_EQ(kUsers, files.front.writes);
    EXPECT_EQ(FALSE, during.queryEndSession);
    EXPECT_TRUE(during.frameStayed);
    EXPECT_FALSE(during.frameEnabled);
    EXPECT_EQ(0, during.windowsMade) << "no window opened while the drop ran";
    EXPECT_TRUE(during.snapinLog.empty()) << "no snap-in was asked to close or unloaded during the drop";
    EXPECT_TRUE(app_test::User().told.empty());
    GroupList members;
    ASSERT_EQ(S_OK, files.front.inner->EnumMembers("Clerks", &members));
    int stored = 0;
    for (const auto& entry : members)
        stored += entry.kind == kDirectoryUser ? 1 : 0;
    files.front.inner->FreeList(&members);
    EXPECT_EQ(kUsers, stored);
    ASSERT_TRUE(IsWindow(frame.handle()));

    // Back in the top-level loop the close that waited goes ahead.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10000, &GiveUp);
    EXPECT_EQ(0, loop.run());
    KillTimer(nullptr, timer);
    EXPECT_FALSE(IsWindow(frame.handle()));
    helper.handler = nullptr;
    files.front.onWrite = nullptr;
    standIn->Release();
}

} // namespace
