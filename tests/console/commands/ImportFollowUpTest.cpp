// Through the real main frame: what an import does after its window (the sign-in to
// the imported console users, storing them, the snap-ins' group) is a long job. A
// menu command, a close or a log-off that another program sends meanwhile (the
// sign-in dialog's loop delivers them) opens no second window and cuts nothing
// short; the close that waited follows once the frame is back in its own loop.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/app/ConsolePrivileges.h"
#include "console/frame/TransferWindowCommands.h"
#include "console/frame/VOSFrameWnd.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FrameOverFakesFixture.h"
#include "tests/support/MemoryStorage.h"
#include "tests/support/TestSupport.h"

namespace {

class StorageFiles : public app_test::FakeFileObjects {
public:
    vos_test::MemoryStorage storage;
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** out) override
    {
        *out = &storage;
        return S_OK;
    }
};

// The console's privilege object and the imported users' own one alike; the
// sign-in runs the test's hook as the dialog's modal loop would run its messages.
class SigningPrivileges : public app_test::FakePrivilegeObject {
public:
    std::function<void()> duringSignIn;
    std::vector<std::string> handedOver;
    HRESULT STDMETHODCALLTYPE SignIn(char* user, HWND owner, const char* prompt, SignedInUser* record) override
    {
        const HRESULT result = FakePrivilegeObject::SignIn(user, owner, prompt, record);
        if (duringSignIn)
            duringSignIn();
        signedInName = "Clerk";
        if (record) {
            lstrcpynA(record->userName, "Clerk", sizeof record->userName);
            lstrcpynA(record->password, "Clerk-pass-77", sizeof record->password);
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE SetSignedInUser(const char* user, const char*, LONG) override
    {
        handedOver.emplace_back(user);
        signedInName = user;
        return S_OK;
    }
};

class ImportFollowUpTest : public frame_test::FrameOverFakesTest<CVOSFrameWnd, StorageFiles> {
protected:
    void SetUp() override
    {
        FrameOverFakesTest::SetUp();
        signing.grants = {{kPrivImportFiles, PrivilegeView | PrivilegeModify},
                          {kPrivManageUsers, PrivilegeView | PrivilegeModify}};
        app_test::InstallSeams(&files, &signing);
        app.UseServers(&files, &signing);
    }

    SigningPrivileges signing;
};

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(1);
}

// The thread's visible top-level windows other than the frame.
std::vector<HWND> OtherWindows(HWND frame)
{
    struct Found {
        HWND frame;
        std::vector<HWND> windows;
    } found{frame, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) {
            auto* found = reinterpret_cast<Found*>(data);
            if (window != found->frame && IsWindowVisible(window))
                found->windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

TEST_F(ImportFollowUpTest, CommandsCloseAndLogOffDuringTheSignInWaitForTheImportsEnd)
{
    samples.Add("A");
    ASSERT_NE(nullptr, frame.CreateFrame());
    samples.TakeLog();
    vos_test::TempFolder local("import-follow-up");
    {
        std::ofstream users(local.file("dunmgr.ad"), std::ios::binary);
        users << "the imported users";
    }

    struct During {
        int signIns = 0;
        LRESULT queryEndSession = -1;
        bool frameStayed = true;
        std::vector<HWND> otherWindows;
        std::size_t boxes = 0;
        std::vector<std::string> snapinLog;
    } during;
    const HWND frameWindow = frame.handle();
    signing.duringSignIn = [&] {
        if (++during.signIns != 1)
            return;
        PostMessageA(frameWindow, WM_COMMAND, MAKEWPARAM(ID_FILE_IMPORT, 0), 0);
        PostMessageA(frameWindow, WM_COMMAND, MAKEWPARAM(ID_NETWORK_GROUP_MANAGER, 0), 0);
        PostMessageA(frameWindow, WM_CLOSE, 0, 0);
        during.queryEndSession = SendMessageA(frameWindow, WM_QUERYENDSESSION, 0, 0);
        SendMessageA(frameWindow, WM_ENDSESSION, TRUE, 0);
        // The sign-in dialog's own loop.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        during.frameStayed = IsWindow(frameWindow) != FALSE;
        during.otherWindows = OtherWindows(frameWindow);
        during.boxes = app_test::User().told.size();
        during.snapinLog = samples.TakeLog();
    };

    ImportWindowTargets targets;
    targets.services.browseFolder = [&](HWND, const char*) {
        const std::vector<HWND> windows = vos_test::ThreadWindowsTitled("Import Options");
        HWND window = windows.empty() ? nullptr : windows.front();
        PostMessageA(GetDlgItem(window, IDC_TRANSFER_SELECT_ALL), BM_CLICK, 0, 0);
        PostMessageA(GetDlgItem(window, IDC_IMPORT_START), BM_CLICK, 0, 0);
        return local.path();
    };
    targets.app = &app;
    std::vector<std::string> groupsSet;
    bool frameAtSetGroup = false;
    targets.setGroup = [&](const std::string& group) {
        groupsSet.push_back(group);
        frameAtSetGroup = IsWindow(frameWindow) != FALSE;
    };
    RunImportWindow(targets, frameWindow, frameWindow);

    EXPECT_EQ(1, during.signIns);
    EXPECT_EQ(FALSE, during.queryEndSession);
    EXPECT_TRUE(during.frameStayed);
    EXPECT_TRUE(during.otherWindows.empty()) << "no import window, Group Manager or box opened meanwhile";
    EXPECT_EQ(0u, during.boxes);
    EXPECT_TRUE(during.snapinLog.empty()) << "no snap-in was asked to close or unloaded meanwhile";
    // The sign-in went through to the end: the users stored, the user handed over.
    EXPECT_EQ("the imported users", files.storage.files["dunmgr.ad"]);
    // Once to the imported users' object, once to the console's (one fake here).
    EXPECT_EQ((std::vector<std::string>{"Clerk", "Clerk"}), signing.handedOver);
    EXPECT_EQ("Clerk", app.UserName());
    EXPECT_EQ(std::vector<std::string>{"Default"}, groupsSet);
    EXPECT_TRUE(frameAtSetGroup);
    EXPECT_TRUE(app_test::User().told.empty());
    ASSERT_TRUE(IsWindow(frameWindow));

    // Back in the top-level loop the close that waited goes ahead.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10000, &GiveUp);
    EXPECT_EQ(0, loop.run());
    KillTimer(nullptr, timer);
    EXPECT_FALSE(IsWindow(frameWindow));
}

} // namespace
