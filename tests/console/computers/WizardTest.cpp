// The remote-operation wizard, driven through its real property sheet: a thread timer
// takes one step per tick inside the sheet's own modal loop.
#include "tests/console/computers/ComputerMgrFixture.h"

#include <prsht.h>

#include "console/computers/dialogs/RemoteOpWizard.h"

namespace computers_test {
namespace {

// Each tick is 30 ms, and the driver cancels once it has counted more than 400 ticks, so a stuck
// sheet closes after about 400 × 30 = 12000 ms, roughly twelve seconds.
constexpr UINT kTickMs = 30;
constexpr int kMaxTicks = 400;

// Runs a scripted sheet by taking one step per thread-timer tick. A timer with no window is
// dispatched by whatever message loop runs on this thread, including the sheet's own modal loop
// inside run. Such a callback carries no user data, so it finds the running driver through the
// static s_current, and only one driver can run at a time.
class SheetDriver {
public:
    using Step = std::function<void(HWND sheet)>;

    explicit SheetDriver(std::vector<Step> steps) : m_steps(std::move(steps)) {}

    INT_PTR Run(ui::PropSheet& sheet, HWND owner)
    {
        // s_current must be set before the timer can fire, and it is cleared afterwards so that a
        // stray tick finds no driver.
        s_current = this;
        m_sheet = &sheet;
        // With no window, SetTimer returns a fresh id, and KillTimer needs that id to stop this
        // timer.
        const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, &SheetDriver::Tick);
        const INT_PTR result = sheet.run(owner);
        KillTimer(nullptr, timer);
        s_current = nullptr;
        return result;
    }

    // This is true only if every step ran; a timeout cancel leaves it false.
    bool Finished() const { return m_next == m_steps.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        SheetDriver* self = s_current;
        // Ticks that come while the sheet has no window handle do nothing.
        if (self == nullptr || self->m_sheet->handle() == nullptr)
            return;
        // Every tick counts toward the limit, including the ones that run steps.
        if (++self->m_ticks > kMaxTicks || self->m_next >= self->m_steps.size()) {
            // Out of steps or of time: the sheet must not stay open.
            PropSheet_PressButton(self->m_sheet->handle(), PSBTN_CANCEL);
            return;
        }
        // The index moves on before the step runs, so a step that pumps messages and lets another
        // tick in does not run again.
        self->m_steps[self->m_next++](self->m_sheet->handle());
    }

    static inline SheetDriver* s_current = nullptr;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_ticks = 0;
    ui::PropSheet* m_sheet = nullptr;
};

// Maps the current page's window to its zero-based position in the sheet.
int CurrentIndex(HWND sheet)
{
    return static_cast<int>(PropSheet_HwndToIndex(sheet, PropSheet_GetCurrentPageHwnd(sheet)));
}

// Counts the sheet's tab items, that is, the pages it holds at this moment.
int PageCount(HWND sheet)
{
    return TabCtrl_GetItemCount(PropSheet_GetTabControl(sheet));
}

class WizardTest : public ComputerMgrTest {};

TEST_F(WizardTest, ChosenComputersPagesBackNextAndFinish)
{
    for (const char* name : {"WKS-1", "WKS-2", "WKS-3"})
        ASSERT_EQ(S_OK, list->AddComputer(name));
    CRemoteOpWizard wizard(*list, console, site);

    std::vector<std::string> rows;
    std::string column;
    std::vector<int> indexes;
    std::vector<int> counts;
    // Each step ends with a button press, so the next tick sees the page that press led to.
    std::vector<SheetDriver::Step> steps = {
        [&](HWND sheet) {
            const ui::ListViewCtrl computers(
                GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), COpSelComputerPage::kComputerList));
            for (int row = 0; row < computers.itemCount(); ++row)
                rows.push_back(computers.itemText(row, 0));
            LVCOLUMNA heading{};
            char text[64] = "";
            heading.mask = LVCF_TEXT;
            heading.pszText = text;
            heading.cchTextMax = sizeof(text);
            computers.send(LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&heading));
            column = text;
            // Checking rows 0 and 2 picks WKS-1 and WKS-3, the computers expected from
            // ChosenComputers.
            computers.setCheck(0, true);
            computers.setCheck(2, true);
            PropSheet_PressButton(sheet, PSBTN_NEXT);
        },
        [&](HWND sheet) {
            indexes.push_back(CurrentIndex(sheet));
            counts.push_back(PageCount(sheet));
            PropSheet_PressButton(sheet, PSBTN_NEXT);
        },
        [&](HWND sheet) {
            indexes.push_back(CurrentIndex(sheet));
            counts.push_back(PageCount(sheet));
            PropSheet_PressButton(sheet, PSBTN_BACK);
        },
        [&](HWND sheet) {
            indexes.push_back(CurrentIndex(sheet));
            PropSheet_PressButton(sheet, PSBTN_NEXT);
        },
        [&](HWND sheet) {
            counts.push_back(PageCount(sheet));
            PropSheet_PressButton(sheet, PSBTN_NEXT);
        },
        [&](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_NEXT); },
        [&](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_NEXT); },
        [&](HWND sheet) {
            indexes.push_back(CurrentIndex(sheet));
            PropSheet_PressButton(sheet, PSBTN_FINISH);
        },
    };
    // The lambdas capture rows, column, indexes and counts by reference, and these outlive the
    // driver.
    SheetDriver driver(steps);
    // Routing the sheet through the driver keeps its timer live for the whole modal loop.
    site.sheetRunner = [&](ui::PropSheet& sheet, HWND owner) { return driver.Run(sheet, owner); };

    EXPECT_GT(wizard.Run(), 0);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ((std::vector<std::string>{"WKS-1", "WKS-2", "WKS-3"}), rows);
    EXPECT_EQ("Computer", column);
    EXPECT_EQ((std::vector<std::string>{"WKS-1", "WKS-3"}), wizard.ChosenComputers());
    // Operation page; first option page of six; back on the operation page; summary last.
    EXPECT_EQ((std::vector<int>{1, 2, 1, 5}), indexes);
    // The counts come from steps two, three and five: 2 pages before the first Next is taken, then
    // 6 on both later visits.
    EXPECT_EQ((std::vector<int>{2, 6, 6}), counts);
}

TEST_F(WizardTest, CancelOnTheFirstPageOfAnEmptyListStoresNothing)
{
    CRemoteOpWizard wizard(*list, console, site);
    // Starting at -1 means a result of 0 proves the step ran and read an empty list.
    int rows = -1;
    SheetDriver driver(
        {[&](HWND sheet) {
             rows = ui::ListViewCtrl(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), COpSelComputerPage::kComputerList))
                        .itemCount();
             PropSheet_PressButton(sheet, PSBTN_NEXT);
         },
         [&](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); }});
    site.sheetRunner = [&](ui::PropSheet& sheet, HWND owner) { return driver.Run(sheet, owner); };
    // Cancel makes the run return 0.
    EXPECT_EQ(0, wizard.Run());
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(0, rows);
    EXPECT_TRUE(wizard.ChosenComputers().empty());
    long handle = 0;
    ASSERT_EQ(S_OK, list->BeginComputers(&handle));
    char name[260] = "";
    // The first fetch fails because cancelling added no computer to the list.
    EXPECT_FALSE(SUCCEEDED(list->FirstComputer(handle, name, sizeof(name))));
    list->EndComputers(handle);
}

} // namespace
} // namespace computers_test
