// Through the real main frame: while the Computer Manager assigns an operation to,
// or deletes, hundreds of computers (its progress window lets the thread's messages
// through), what another program sends the frame (menu commands, the Computer
// Manager's own commands, a close, a log-off) neither opens a window nor starts a
// second job nor closes anything. The job ends on its own, or by its own Cancel,
// with every computer it reached changed whole; then the close that waited goes
// ahead once the top-level loop turns.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "complist/FlatLists.h"
#include "console/computers/ComputerNames.h"
#include "console/frame/VOSFrameWnd.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"
#include "console/app/ForwardingComputerList.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FrameOverFakesFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserInput.h"

namespace {

constexpr int kComputers = 200;
// The write during which the messages arrive, and the one after which the user
// presses the deletion's Cancel.
constexpr int kMessagesAtWrite = 5;
constexpr int kCancelAtWrite = 40;

std::string Name(int i)
{
    return "PC-" + std::to_string(1000 + i);
}

// The store, with a hook before each write the jobs make.
class HookedList : public ForwardingComputerList {
public:
    using ForwardingComputerList::ForwardingComputerList;
    std::function<void()> beforeWrite;

    HRESULT DeleteComputer(const char* name) override
    {
        Hook();
        return m_inner.DeleteComputer(name);
    }
    HRESULT AddPendingOperation(const char* name, PendingOperation* op, long priority, long* opId) override
    {
        Hook();
        return m_inner.AddPendingOperation(name, op, priority, opId);
    }

private:
    void Hook()
    {
        if (beforeWrite)
            beforeWrite();
    }
};

class StoreFiles : public app_test::FakeFileObjects {
public:
    IComputerList* list = nullptr;
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** out) override
    {
        *out = list;
        return list != nullptr ? S_OK : E_FAIL;
    }
};

// The dialogs of the thread that show: a progress window, a box, or any window a
// command would open.
std::vector<std::string> ShownDialogs()
{
    std::vector<std::string> titles;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM param) -> BOOL {
            char cls[64] = "";
            GetClassNameA(wnd, cls, sizeof(cls));
            if (IsWindowVisible(wnd) && std::string(cls) == "#32770") {
                char title[128] = "";
                GetWindowTextA(wnd, title, sizeof(title));
                reinterpret_cast<std::vector<std::string>*>(param)->push_back(title);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titles));
    return titles;
}

HWND ShownProgress()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM param) -> BOOL {
            char cls[64] = "";
            GetClassNameA(wnd, cls, sizeof(cls));
            if (IsWindowVisible(wnd) && std::string(cls) == "#32770" && GetDlgItem(wnd, IDCANCEL) != nullptr) {
                *reinterpret_cast<HWND*>(param) = wnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(1);
}

enum class Job { kAssign, kDelete };

class ComputerJobUnderFrameTest : public frame_test::FrameOverFakesTest<CVOSFrameWnd, StoreFiles>,
                                  public ::testing::WithParamInterface<Job> {
protected:
    // The store as the stand-in file-objects server hands it out, over a folder of
    // the test's, taken from its module without registering it.
    void SetUp() override
    {
        FrameOverFakesTest::SetUp();
        ASSERT_TRUE(apartment.emplace().entered());
        server.reset(LoadLibraryA((vos_test::BinFolder() + "\\fileobjects.dll").c_str()));
        ASSERT_TRUE(server);
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        const auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(server.get(), "DllGetClassObject")));
        ASSERT_NE(nullptr, getClassObject);
        IClassFactory* factory = nullptr;
        ASSERT_EQ(S_OK, getClassObject(CLSID_FileObjects, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        const HRESULT created = factory->CreateInstance(nullptr, IID_IFileObjects,
                                                        reinterpret_cast<void**>(&storeFiles));
        factory->Release();
        ASSERT_EQ(S_OK, created);
        const std::string location = std::string(kFolderLocationPrefix) + folder.path() + "\\";
        ASSERT_EQ(S_OK, storeFiles->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
        ASSERT_EQ(S_OK, storeFiles->GetComputerList(&store));
        for (int i = 0; i < kComputers; ++i)
            ASSERT_EQ(S_OK, store->AddComputer(Name(i).c_str()));
        files.list = &hooked.emplace(*store);
        for (LONG id : {12, 13, 14})
            privileges.grants[id] = 0x7FFFFFFF;
    }

    void TearDown() override
    {
        FrameOverFakesTest::TearDown();
        hooked.reset();
        if (storeFiles != nullptr)
            storeFiles->Release();
        apartment.reset();
    }

    size_t Operations(int i)
    {
        BYTE* buffer = nullptr;
        long size = 0;
        if (FAILED(store->GetPendingOperationList(Name(i).c_str(), 0, &buffer, &size)))
            return 99;
        std::vector<PendingOperation> ops;
        UnpackPendingOperationList(ops, buffer, size);
        store->FreePendingOperationList(buffer);
        const size_t count = ops.size();
        ClearPendingOperationList(ops);
        return count;
    }

    vos_test::TempFolder folder{"frame-job"};
    std::optional<handles::ComApartment> apartment;
    handles::Module server;
    IFileObjects* storeFiles = nullptr;
    IComputerList* store = nullptr;
    std::optional<HookedList> hooked;
};

TEST_P(ComputerJobUnderFrameTest, FrameMessagesWaitForTheJobAndTheCloseFollowsIt)
{
    ASSERT_NE(nullptr, frame.CreateFrame());
    ShowWindow(frame.handle(), SW_SHOW);
    // Network > Computer Manager, as its accelerator sends it.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_NETWORK_COMPUTER_MANAGER, 0), 0);
    CComputerMgrWnd& manager = frame.ComputerManager();
    ASSERT_TRUE(manager.isWindow());
    const ui::ListViewCtrl& computers = manager.Views().Computers().List();
    ASSERT_EQ(kComputers, computers.itemCount());

    struct During {
        int writes = 0;
        LRESULT queryEndSession = -1;
        bool frameStayed = true;
        bool managerStayed = true;
        std::vector<std::string> extraDialogs;
    } during;
    const Job job = GetParam();
    hooked->beforeWrite = [&] {
        ++during.writes;
        if (during.writes == kMessagesAtWrite) {
            // As another program would: the Group Manager, Import, the Computer
            // Manager's own Delete Computer and Refresh, then a close and a log-off.
            for (WORD command : {WORD{ID_NETWORK_GROUP_MANAGER}, WORD{ID_FILE_IMPORT},
                                 WORD{CComputerMgrWnd::kCmdDeleteComputer}, WORD{CComputerMgrWnd::kCmdRefresh}})
                PostMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
            PostMessageA(manager.handle(), WM_COMMAND, MAKEWPARAM(CComputerMgrWnd::kCmdDeleteComputer, 0), 0);
            PostMessageA(frame.handle(), WM_CLOSE, 0, 0);
            during.queryEndSession = SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0);
            SendMessageA(frame.handle(), WM_ENDSESSION, TRUE, 0);
        }
        if (during.writes > kMessagesAtWrite) {
            // Only the job's own progress window shows.
            const std::vector<std::string> dialogs = ShownDialogs();
            if (dialogs.size() != 1 && during.extraDialogs.empty())
                during.extraDialogs = dialogs;
        }
        if (job == Job::kDelete && during.writes == kCancelAtWrite) {
            HWND progress = ShownProgress();
            if (progress != nullptr)
                SendMessageA(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
        }
        during.frameStayed = during.frameStayed && IsWindow(frame.handle());
        during.managerStayed = during.managerStayed && manager.isWindow();
    };

    if (job == Job::kAssign) {
        // The assignment's menu is the frame's own popup, modal: the job it starts is
        // what is under test here.
        SetFocus(computers);
        computers_test::PressKey(computers, VK_HOME);
        computers_test::PressKey(computers, VK_END, {VK_SHIFT});
        computers_test::Settle();
        ASSERT_EQ(kComputers, static_cast<int>(computers.selectedCount()));
        long restart = 0;
        for (const SchemaItem& item : manager.Binding().SchemaItems()) {
            if (std::string(item.name) == "Restart Computer")
                restart = item.schema_id;
        }
        ASSERT_NE(0, restart);
        manager.Assignment().Run(computers, static_cast<UINT>(restart));
    } else {
        SetFocus(computers);
        computers_test::PressKey(computers, VK_HOME);
        computers_test::PressKey(computers, VK_END, {VK_SHIFT});
        // The button's state follows the selection on the loop's turn.
        MSG msg;
        while (PeekMessageA(&msg, manager.handle(), 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        ASSERT_EQ(kComputers, static_cast<int>(computers.selectedCount()));
        app_test::User().answers = {IDYES};
        computers_test::ClickToolbarButton(manager.Bands().Toolbar(CComputerMgrWnd::kComputersView),
                                           CComputerMgrWnd::kCmdDeleteComputer);
    }
    hooked->beforeWrite = nullptr;

    EXPECT_EQ(FALSE, during.queryEndSession);
    EXPECT_TRUE(during.frameStayed);
    EXPECT_TRUE(during.managerStayed);
    EXPECT_TRUE(during.extraDialogs.empty()) << during.extraDialogs.size() << " dialogs";
    ASSERT_TRUE(IsWindow(frame.handle()));
    EXPECT_TRUE(ShownDialogs().empty());

    // Every computer the job reached was changed whole, the others not at all; one
    // job ran (the posted Delete Computer started none), and the user was told.
    std::vector<std::string> names;
    ASSERT_EQ(S_OK, ReadComputerNames(*store, names));
    if (job == Job::kAssign) {
        EXPECT_EQ(kComputers, during.writes);
        EXPECT_EQ(static_cast<size_t>(kComputers), names.size());
        for (int i = 0; i < kComputers; ++i)
            EXPECT_EQ(1u, Operations(i)) << Name(i);
        EXPECT_TRUE(app_test::User().told.empty());
    } else {
        EXPECT_EQ(kCancelAtWrite, during.writes);
        ASSERT_EQ(static_cast<size_t>(kComputers - kCancelAtWrite), names.size());
        EXPECT_EQ(Name(kCancelAtWrite), names.front());
        ASSERT_EQ(2u, app_test::User().told.size());
        EXPECT_EQ("40 of the 200 computers were deleted; Cancel was pressed before PC-1040.\n\nThe other computers "
                  "are still in the computer list.",
                  app_test::User().told[1].text);
    }

    // Back in the top-level loop the close that waited goes ahead.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10000, &GiveUp);
    EXPECT_EQ(0, loop.run());
    KillTimer(nullptr, timer);
    EXPECT_FALSE(IsWindow(frame.handle()));
}

INSTANTIATE_TEST_SUITE_P(Jobs, ComputerJobUnderFrameTest, ::testing::Values(Job::kAssign, Job::kDelete),
                         [](const ::testing::TestParamInfo<Job>& info) {
                             return std::string(info.param == Job::kAssign ? "Assign" : "Delete");
                         });

} // namespace
