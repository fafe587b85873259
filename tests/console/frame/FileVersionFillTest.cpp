// The fill's handovers to its window: the rows come over in batches, never sooner
// than the window's own cost of a batch allows, and none is lost between two.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "console/frame/FileVersionFill.h"

namespace {

constexpr UINT kRowsReady = WM_APP + 7;
constexpr DWORD kFillBoundMs = 120000;

class FileVersionFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window_);
    }
    void TearDown() override { DestroyWindow(window_); }

    // Names of files that are not there: each row costs a failed open, quickly.
    static FileVersionSource Missing(int count)
    {
        FileVersionSource source;
        source.folder = "C:\\no such folder\\";
        source.listed = true;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "file%05d.dll", i);
            source.names.emplace_back(name);
        }
        return source;
    }

    // Waits for the fill's next message; false when none came in time.
    bool NextHandover()
    {
        MSG msg;
        const DWORD started = GetTickCount();
        while (GetTickCount() - started < kFillBoundMs) {
            if (PeekMessageA(&msg, window_, kRowsReady, kRowsReady, PM_REMOVE))
                return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
        }
        return false;
    }

    HWND window_ = nullptr;
};

TEST_F(FileVersionFillTest, AWindowThatSaysABatchCostItAMinuteGetsTheRestInOneLastBatch)
{
    constexpr int kFiles = 4000;
    FileVersionFill fill(window_, kRowsReady, Missing(kFiles));
    ASSERT_TRUE(fill.Start());

    ASSERT_TRUE(NextHandover());
    // Told before the first batch is taken, so no handover can slip in between.
    fill.TookRowsIn(60000);
    FileVersionProgress progress;
    std::size_t rows = fill.TakeRows(progress).size();
    int handovers = 1;
    while (!progress.ended && NextHandover()) {
        ++handovers;
        rows += fill.TakeRows(progress).size();
    }

    EXPECT_TRUE(progress.ended);
    EXPECT_EQ(static_cast<std::size_t>(kFiles), rows);
    EXPECT_EQ(kFiles, static_cast<int>(progress.read));
    // The first batch at once, the rest when the fill has ended.
    EXPECT_LE(handovers, 2);
}

TEST_F(FileVersionFillTest, EveryRowComesOverOnceInListOrderWhateverTheBatches)
{
    constexpr int kFiles = 3000;
    FileVersionFill fill(window_, kRowsReady, Missing(kFiles));
    ASSERT_TRUE(fill.Start());

    FileVersionProgress progress;
    std::vector<FileVersionRow> all;
    while (!progress.ended && NextHandover()) {
        // A cheap window: the batches keep coming at the shortest gap.
        fill.TookRowsIn(0);
        for (FileVersionRow& row : fill.TakeRows(progress))
            all.push_back(std::move(row));
    }

    ASSERT_EQ(static_cast<std::size_t>(kFiles), all.size());
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%05d.dll", i);
        EXPECT_EQ(name, all[static_cast<std::size_t>(i)].name);
    }
}

} // namespace
