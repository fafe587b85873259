// Through the real main frame: a close or a log-off that arrives while a file copy
// runs (the copy's own dispatching delivers it) waits for the copy; the frame and
// its snap-ins stay until the copy is done, and the close follows then.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/transfers/FileCopyDlg.h"
#include "console/transfers/FileTransfer.h"
#include "console/frame/VOSFrameWnd.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FrameOverFakesFixture.h"
#include "tests/support/MemoryStorage.h"
#include "tests/support/TestSupport.h"

namespace {

class HookedStorage : public vos_test::MemoryStorage {
public:
    std::function<void()> onRead;
    HRESULT STDMETHODCALLTYPE Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) override
    {
        if (onRead)
            onRead();
        return MemoryStorage::Read(handle, buffer, size, count);
    }
};

class CopyFiles : public app_test::FakeFileObjects {
public:
    HookedStorage storage;
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** out) override
    {
        *out = &storage;
        return S_OK;
    }
};

class CloseDuringCopyTest : public frame_test::FrameOverFakesTest<CVOSFrameWnd, CopyFiles> {};

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(1);
}

TEST_F(CloseDuringCopyTest, CloseAndLogOffWaitForTheCopyAndTheCloseFollowsIt)
{
    samples.Add("A");
    ASSERT_NE(nullptr, frame.CreateFrame());
    samples.TakeLog();
    const std::string bytes(3 * kCopyBlockSize, 'c');
    files.storage.files["a.dat"] = bytes;
    vos_test::TempFolder local("close-copy");

    struct During {
        LRESULT queryEndSession = -1;
        bool frameStayed = true;
        std::vector<std::string> snapinLog;
    } during;
    int reads = 0;
    files.storage.onRead = [&] {
        if (++reads == 1) {
            during.queryEndSession = SendMessageA(frame.handle(), WM_QUERYENDSESSION, 0, 0);
            // The close box of a window that is disabled is not the way in: the task
            // bar's close and another program's WM_CLOSE are.
            PostMessageA(frame.handle(), WM_CLOSE, 0, 0);
            SendMessageA(frame.handle(), WM_ENDSESSION, TRUE, 0);
        }
        during.frameStayed = during.frameStayed && IsWindow(frame.handle());
    };

    FileCopyPair pair;
    ASSERT_TRUE(SetCopyText(pair.source, "a.dat"));
    ASSERT_TRUE(SetCopyText(pair.destination, local.file("a.dat")));
    const FileCopyOutcome outcome = CFileCopyDlg(&files).Run(false, {pair}, frame.handle());
    during.snapinLog = samples.TakeLog();

    EXPECT_EQ(FALSE, during.queryEndSession);
    EXPECT_TRUE(during.frameStayed);
    EXPECT_EQ(4, reads);
    EXPECT_TRUE(during.snapinLog.empty()) << "no snap-in was asked to close or unloaded during the copy";
    EXPECT_EQ(std::vector<std::string>{"a.dat"}, outcome.copiedNames);
    ASSERT_TRUE(IsWindow(frame.handle()));

    // Back in the top-level loop the close that waited goes ahead.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10000, &GiveUp);
    EXPECT_EQ(0, loop.run());
    KillTimer(nullptr, timer);
    EXPECT_FALSE(IsWindow(frame.handle()));
}

} // namespace
