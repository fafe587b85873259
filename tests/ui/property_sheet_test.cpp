// Wizards over property pages: activation, Next / Back / Finish / Cancel answers, and
// pages appended while the wizard runs. Each page presses the sheet's buttons itself.
#include "tests/ui/ui_test_resources.h"
#include "ui/CommonControls.h"
#include "ui/PropSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Posted, not sent, so the press is handled after the page's current handler has returned and the
// sheet is back in its message loop.
void press(HWND sheet, int button)
{
    PostMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

// Logs each wizard callback as "name:event" into a shared log and lets the test decide the answers
// through its function members.
class TestPage : public ui::PropertyPage {
public:
    // Dialog template templateId from the test executable.
    TestPage(UINT templateId, const std::string& name, Log& log)
        : ui::PropertyPage(GetModuleHandleA(nullptr), templateId), m_name(name), m_log(log)
    {
    }
    // Receives the page and a 1-based count of its activations.
    std::function<void(TestPage&, int activation)> activated;
    // Receives a 1-based count of its calls. Its answer becomes onWizardNext's result, and 0 is
    // used when it is unset.
    std::function<int(TestPage&, int call)> next;
    // By default, Finish and Cancel are both accepted.
    std::function<bool()> finish = [] { return true; };
    std::function<bool()> cancel = [] { return true; };
    // Text of the template's IDC_TEST_PAGE_TEXT control read at init. It shows which template the
    // page was built from.
    std::string textOnInit;

protected:
    bool onInit() override
    {
        char text[32] = "";
        // 32-byte buffer, so longer texts are cut short.
        GetDlgItemTextA(m_hWnd, IDC_TEST_PAGE_TEXT, text, sizeof(text));
        textOnInit = text;
        return true;
    }
    bool onSetActive() override
    {
        m_log.push_back(m_name + ":active");
        if (activated)
            activated(*this, ++m_activations);
        return true;
    }
    int onWizardNext() override
    {
        int answer = next ? next(*this, ++m_nextCalls) : 0;
        // -1 is logged as "(stay)" because that answer keeps the wizard on this page.
        m_log.push_back(m_name + ":next" + (answer == -1 ? "(stay)" : ""));
        return answer;
    }
    int onWizardBack() override
    {
        m_log.push_back(m_name + ":back");
        // Always 0, so Back moves to the previous page.
        return 0;
    }
    bool onWizardFinish() override
    {
        m_log.push_back(m_name + ":finish");
        return finish();
    }
    bool onQueryCancel() override
    {
        m_log.push_back(m_name + ":cancel");
        return cancel();
    }

private:
    std::string m_name;
    // Reference to the fixture's log. The log is declared before the pages in WizardTest, so it
    // outlives them.
    Log& m_log;
    int m_activations = 0;
    // The counts start at 0 and are incremented before use, so the first activation and the first
    // Next both see 1.
    int m_nextCalls = 0;
};

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override { ui::initCommonControls(); }
    Log log;
    ui::PropSheet sheet{"Test Wizard", true};
    TestPage first{IDD_TEST_PAGE1, "1", log};
    TestPage second{IDD_TEST_PAGE2, "2", log};
    TestPage third{IDD_TEST_PAGE3, "3", log};
};

TEST_F(WizardTest, NextThenFinishClosesWithPositiveResult)
{
    HWND seenSheet = nullptr;
    // Captures the sheet handle while the wizard runs, then enables and presses Next.
    first.activated = [&](TestPage& page, int) {
        seenSheet = page.sheet();
        page.setWizardButtons(PSWIZB_NEXT);
        press(page.sheet(), PSBTN_NEXT);
    };
    // Last page: Back and Finish are enabled, and Finish is pressed.
    second.activated = [](TestPage& page, int) {
        page.setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        press(page.sheet(), PSBTN_FINISH);
    };
    ASSERT_TRUE(sheet.addPage(first));
    ASSERT_TRUE(sheet.addPage(second));
    EXPECT_EQ(2, sheet.pageCount());
    // A positive result means Finish.
    EXPECT_GT(sheet.run(nullptr), 0);
    EXPECT_EQ((Log{"1:active", "1:next", "2:active", "2:finish"}), log);
    EXPECT_EQ("Page one", first.textOnInit);
    EXPECT_EQ("Page two", second.textOnInit);
    EXPECT_NE(nullptr, seenSheet);
    // After run returns, the sheet window is gone and its handle cleared.
    EXPECT_EQ(nullptr, sheet.handle());
}

TEST_F(WizardTest, CancelClosesWithZero)
{
    first.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_CANCEL); };
    ASSERT_TRUE(sheet.addPage(first));
    ASSERT_TRUE(sheet.addPage(second));
    EXPECT_EQ(0, sheet.run(nullptr));
    // The second page is never activated.
    EXPECT_EQ((Log{"1:active", "1:cancel"}), log);
}

TEST_F(WizardTest, NextAnsweredMinusOneStaysOnThePage)
{
    first.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_NEXT); };
    // The first call queues another Next and answers -1, so the wizard stays on page 1. The queued
    // press triggers the second call, which answers 0 and moves on.
    first.next = [](TestPage& page, int call) {
        if (call == 1) {
            press(page.sheet(), PSBTN_NEXT);
            return -1;
        }
        return 0;
    };
    second.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_FINISH); };
    ASSERT_TRUE(sheet.addPage(first));
    ASSERT_TRUE(sheet.addPage(second));
    EXPECT_GT(sheet.run(nullptr), 0);
    EXPECT_EQ((Log{"1:active", "1:next(stay)", "1:next", "2:active", "2:finish"}), log);
}

TEST_F(WizardTest, BackReturnsToThePreviousPage)
{
    // First activation: Next. Activation after Back: Cancel, which ends the test.
    first.activated = [](TestPage& page, int activation) {
        press(page.sheet(), activation == 1 ? PSBTN_NEXT : PSBTN_CANCEL);
    };
    second.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_BACK); };
    ASSERT_TRUE(sheet.addPage(first));
    ASSERT_TRUE(sheet.addPage(second));
    EXPECT_EQ(0, sheet.run(nullptr));
    EXPECT_EQ((Log{"1:active", "1:next", "2:active", "2:back", "1:active", "1:cancel"}), log);
}

// A page may append pages to the running wizard (the operation page adds the option
// and summary pages on Next).
TEST_F(WizardTest, PagesAddedWhileRunningFollowTheOthers)
{
    first.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_NEXT); };
    second.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_NEXT); };
    // Appends the third page while page 2 handles Next. Answering 0 then moves to that new page.
    second.next = [&](TestPage&, int) {
        EXPECT_TRUE(sheet.addPage(third));
        return 0;
    };
    third.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_FINISH); };
    ASSERT_TRUE(sheet.addPage(first));
    ASSERT_TRUE(sheet.addPage(second));
    EXPECT_GT(sheet.run(nullptr), 0);
    EXPECT_EQ(3, sheet.pageCount());
    EXPECT_EQ((Log{"1:active", "1:next", "2:active", "2:next", "3:active", "3:finish"}), log);
    // The appended page was built from its own template.
    EXPECT_EQ("Page three", third.textOnInit);
}

TEST_F(WizardTest, FinishRefusedKeepsTheWizardOpen)
{
    int finishCalls = 0;
    first.activated = [](TestPage& page, int) { press(page.sheet(), PSBTN_FINISH); };
    // The first Finish is refused and a Cancel is queued. The wizard stays open until that Cancel
    // closes it with 0, so there is only one finish in the log.
    first.finish = [&] {
        if (++finishCalls == 1) {
            press(first.sheet(), PSBTN_CANCEL);
            return false;
        }
        return true;
    };
    ASSERT_TRUE(sheet.addPage(first));
    EXPECT_EQ(0, sheet.run(nullptr));
    EXPECT_EQ((Log{"1:active", "1:finish", "1:cancel"}), log);
}

} // namespace
