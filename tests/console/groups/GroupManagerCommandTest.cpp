// Network > Group Manager... as the main frame runs it over the console's own
// servers: the note when the network is down, the window itself, and the current
// group checked again once the window has closed.
#include "tests/console/groups/GroupManagerFixture.h"

#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "handles/WinHandles.h"

namespace {

using admin_test::GroupManagerTest;

// Closes the Group Manager as soon as it is made, as a user's Esc would.
class CloseGroupManager {
public:
    CloseGroupManager() : m_hook(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId())) {}
    static inline int opened = 0;

private:
    static LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
            if (create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName) &&
                lstrcmpA(create->lpszName, "Group Manager") == 0) {
                ++opened;
                PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    handles::Hook m_hook;
};

class GroupManagerCommandTest : public GroupManagerTest {
protected:
    void TearDown() override
    {
        theApp.UseServers(nullptr, nullptr);
        GroupManagerTest::TearDown();
    }
};

TEST_F(GroupManagerCommandTest, TheWindowOpensAndTheCurrentGroupIsCheckedAfterIt)
{
    WriteGroupData({"GROUP\tSales", "GROUP\tClerks", "DEFAULT\tSales"});
    Bind();
    theApp.UseServers(files, &privileges);
    theApp.SetNames("Velmora Ostrelle", theApp.AppName());
    theApp.SetNetworkUp(false);
    // The window may have deleted the current group: the default takes its place.
    theApp.SetCurrentGroup("Gone");
    CloseGroupManager closer;
    FrameCommandTargets targets(theApp);
    UseApplication(targets, theApp);
    RunGroupManagerWindow(targets, owner.handle());
    EXPECT_EQ(1, CloseGroupManager::opened);
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("Please Note: Any changes made here are temporary and will be overwritten when the network connection "
              "is restored.",
              fakeUser.told[0].text);
    EXPECT_EQ("Sales", theApp.CurrentGroup());
}

} // namespace
