// The window closed while a modal step of an assignment is up (a close posted by a
// snap-in or another program, dispatched by the step's own message loop): the
// console lives on and nothing is stored or uploaded for the window that is gone.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <fstream>

namespace computers_test {
namespace {

struct ClosingCase {
    const char* step;
    const char* operation;
    const char* program; // what the file dialog answers; nullptr: a file made by the test
    int closeAt;         // which modal step closes the window, the menu being the first
};

long StoredOperations(IComputerList& list, const char* computer)
{
    long handle = 0;
    if (FAILED(list.BeginPendingOperations(computer, 15, &handle)))
        return -1;
    long count = 0;
    PendingOperation op{};
    for (HRESULT hr = list.FirstPendingOperation(handle, &op); SUCCEEDED(hr);
         hr = list.NextPendingOperation(handle, &op))
        ++count;
    list.EndPendingOperations(handle);
    return count;
}

TEST_F(ComputerMgrTest, ClosingTheWindowDuringAnyModalStepOfAnAssignmentStoresNothing)
{
    vos_test::TempFolder programs("programs");
    const std::string setup = programs.file("setup.exe");
    std::ofstream(setup, std::ios::binary) << "MZ program";
    const ClosingCase cases[] = {
        {"the menu", "Restart Computer", nullptr, 1},
        {"the file dialog of a copied program", "Copy EXE or MSI and run as current user", nullptr, 2},
        {"the file dialog of a program path", "Start a program already on remote computer", nullptr, 2},
        {"the box of a failed upload", "Copy EXE or MSI and run as Local System", "C:\\missing\\gone.exe", 3},
        {"the text-message dialog", "Send Text Message", nullptr, 2},
    };
    site.snapinMode = true;
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(c.step);
        CComputerMgrWnd& wnd = Open();
        ASSERT_EQ(1, wnd.Views().Computers().List().itemCount());
        SetFocus(wnd.Views().Computers().List());
        wnd.Views().Computers().List().send(WM_KEYDOWN, VK_HOME, 0);
        ASSERT_EQ(1, wnd.Views().Computers().List().selectedCount());

        site.programFile = c.program != nullptr ? c.program : setup;
        site.popupAnswers = {static_cast<int>(SchemaIdOf(c.operation))};
        site.user.told.clear();
        int modalSteps = 0;
        site.duringModal = [&] {
            if (++modalSteps == c.closeAt)
                CloseWindowFromAModalLoop();
        };
        NMHDR click{wnd.Views().Computers().List().handle(), CComputerMgrWnd::kComputersListId, NM_RCLICK};
        SendMessageA(wnd.handle(), WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
        site.duringModal = nullptr;

        EXPECT_EQ(c.closeAt, modalSteps);
        EXPECT_FALSE(window->isWindow());
        EXPECT_EQ(0, StoredOperations(*list, "WKS-1"));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(storage.file("setup.exe").c_str()));
        window.reset();
    }
}

// A Yes that comes after the window closed under the question deletes nothing.
TEST_F(ComputerMgrTest, ClosingTheWindowUnderTheDeleteQuestionDeletesNothing)
{
    ASSERT_EQ(S_OK, list->AddComputer("WKS-1"));
    CComputerMgrWnd& wnd = Open();
    SetFocus(wnd.Views().Computers().List());
    wnd.Views().Computers().List().send(WM_KEYDOWN, VK_HOME, 0);
    site.duringModal = [this] { CloseWindowFromAModalLoop(); };
    wnd.RunToolbarCommand(CComputerMgrWnd::kCmdDeleteComputer);
    site.duringModal = nullptr;
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(0, StoredOperations(*list, "WKS-1")); // still listed: its operations can be read
}

} // namespace
} // namespace computers_test
