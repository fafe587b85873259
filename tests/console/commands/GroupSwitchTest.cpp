// Commands through the real main frame: choosing a group while a snap-in vetoes or
// while settings are unsaved, and commands that a control inside a snap-in's band
// sends, which are the snap-in's and never the frame's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/app/ConsolePrivileges.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/VOSFrameWnd.h"
#include "console/storage/GroupNames.h"
#include "tests/support/FakeServers.h"
#include "tests/support/FrameOverFakesFixture.h"
#include "ui/StatusBarCtrl.h"

namespace {

// Drives the real frame, built over fake servers, with WM_COMMAND messages and checks what reaches
// the frame's commands and the snap-in "A". A's calls land in samples' log as lines such as "A
// 10", "A 11 <group>" and "A 12", which Contains and StartsWithCode search. With the fakes'
// groups, the command id kFirstGroup + 1 picks "Sales". The switch is refused when A answers call
// 10 with 1; with unsaved settings it is preceded by a Yes/No/Cancel question. Commands whose
// lParam is a control inside the side bar never reach the frame.
constexpr WORD kFirstGroup = 50000;

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& each : lines)
        if (each == line)
            return true;
    return false;
}

// rfind with position 0 only matches at the start, so this is a prefix test: "A 11" matches a
// switch call with any group name after it.
bool StartsWithCode(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& each : lines)
        if (each.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The frame with a record of the commands it hands on to the frame commands.
class RecordingFrame : public CVOSFrameWnd {
public:
    using CVOSFrameWnd::CVOSFrameWnd;
    // Ids in the order they were handed on, recorded before the base class runs them, so a refused
    // or failing command still appears.
    std::vector<WORD> handedOn;

protected:
    // Only commands that get past the frame's own filtering reach this override, which is why an
    // empty record means no command was handed on.
    bool OnMenuCommand(WORD id, WORD code) override
    {
        handedOn.push_back(id);
        return CVOSFrameWnd::OnMenuCommand(id, code);
    }
};

class FrameCommandRouteTest : public frame_test::FrameOverFakesTest<RecordingFrame> {
protected:
    // The snap-in is added before the frame is created so the frame loads it, and the creation's
    // calls are drained from the log so assertions see only what the command under test caused.
    void CreateWithSnapin()
    {
        samples.Add("A");
        ASSERT_NE(nullptr, frame.CreateFrame());
        frame.BuildGroupMenu(frame.PopupMenu(CVOSFrameWnd::kGroupPopup));
        samples.TakeLog();
    }

    // Status-bar pane 2 is the one the test reads to check that a vetoed switch leaves the
    // displayed group unchanged.
    std::string GroupPane() const { return ui::StatusBarCtrl(frame.StatusBar()).paneText(2); }
};

TEST_F(FrameCommandRouteTest, GroupSwitchVetoedByASnapinSaysSoAndKeepsTheGroup)
{
    // Scripting call 10 to answer 1 is what makes the group switch fail here: the log then has "A
    // 10" but no "A 11 ..." line.
    samples.Set("A", "Answer10", 1);
    CreateWithSnapin();
    const std::string paneBefore = GroupPane();

    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(kFirstGroup + 1, 0), 0);

    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_EQ("Unable to change group at this time.", app_test::User().told[0].text);
    EXPECT_EQ("Console title", app_test::User().told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), app_test::User().told[0].type);
    EXPECT_EQ("Default", app.CurrentGroup());
    EXPECT_EQ(paneBefore, GroupPane());
    const std::vector<std::string> log = samples.TakeLog();
    EXPECT_TRUE(Contains(log, "A 10"));
    EXPECT_FALSE(StartsWithCode(log, "A 11"));
}

struct SaveQuestionCase {
    const char* name;
    int answer;
    bool saved;
    bool switched;
};

class GroupSwitchSaveQuestionTest : public FrameCommandRouteTest,
                                    public ::testing::WithParamInterface<SaveQuestionCase> {};

TEST_P(GroupSwitchSaveQuestionTest, UnsavedSettingsAreOfferedFirst)
{
    const SaveQuestionCase& c = GetParam();
    // Call 20 answering 1, together with the modify privilege, makes the command ask the
    // Yes/No/Cancel question before it switches.
    samples.Set("A", "Answer20", 1);
    privileges.grants[kPrivModifySecuritySettings] = PrivilegeModify;
    CreateWithSnapin();
    // Queued before the command; the fake user hands it back as the answer to that question.
    app_test::User().answers.push_back(c.answer);

    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(kFirstGroup + 1, 0), 0);

    ASSERT_GE(app_test::User().told.size(), 1u);
    EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION), app_test::User().told[0].type);
    const std::vector<std::string> log = samples.TakeLog();
    EXPECT_EQ(c.saved, Contains(log, "A 12"));
    EXPECT_EQ(c.switched, Contains(log, "A 11 Sales"));
    EXPECT_EQ(c.switched ? "Sales" : "Default", app.CurrentGroup());
}

// Cancel neither saves (no "A 12") nor switches; No switches without saving; Yes saves, then
// switches to Sales.
INSTANTIATE_TEST_SUITE_P(Answers, GroupSwitchSaveQuestionTest,
                         ::testing::Values(SaveQuestionCase{"Cancel", IDCANCEL, false, false},
                                           SaveQuestionCase{"No", IDNO, false, true},
                                           SaveQuestionCase{"Yes", IDYES, true, true}),
                         [](const ::testing::TestParamInfo<SaveQuestionCase>& info) { return info.param.name; });

// Names a menu item would show otherwise than written (its ampersands) and the
// longest a group may have, even of ampersands alone: the one picked is the one set.
TEST_F(FrameCommandRouteTest, AGroupPickedFromTheGroupMenuIsExactlyThatGroup)
{
    // Ampersands a menu would read as mnemonics, names of exactly kMaxGroupNameLength, and one
    // ending in a lone ampersand; each picked item must yield the exact stored name.
    const std::vector<std::string> names = {"R&D", "&Sales && Service&", std::string(kMaxGroupNameLength, 'g'),
                                            std::string(kMaxGroupNameLength, '&'),
                                            std::string(kMaxGroupNameLength - 1, 'g') + "&"};
    files.groupManager.groups = {"Default"};
    files.groupManager.groups.insert(files.groupManager.groups.end(), names.begin(), names.end());
    samples.Add("A");
    ASSERT_NE(nullptr, frame.CreateFrame());
    HMENU groups = frame.PopupMenu(CVOSFrameWnd::kGroupPopup);
    ASSERT_NE(nullptr, groups);
    // Counted before WM_INITMENUPOPUP adds the group items, so with five names the menu must grow
    // by six and name i sits at position fixedItems + 1 + i.
    const int fixedItems = GetMenuItemCount(groups);

    for (std::size_t index = 0; index < names.size(); ++index) {
        samples.TakeLog();
        // The user opens the Group menu and picks the group's item.
        SendMessageA(frame.handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(groups),
                     MAKELPARAM(CVOSFrameWnd::kGroupPopup, FALSE));
        // Checked on every round: reopening the popup must rebuild the items, not append to them.
        ASSERT_EQ(fixedItems + 1 + static_cast<int>(names.size()), GetMenuItemCount(groups));
        const UINT id = GetMenuItemID(groups, fixedItems + 1 + static_cast<int>(index));
        SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);

        EXPECT_EQ(names[index], app.CurrentGroup()) << index;
        EXPECT_TRUE(Contains(samples.TakeLog(), "A 11 " + names[index])) << index;
    }
    EXPECT_TRUE(app_test::User().told.empty());
}

TEST_F(FrameCommandRouteTest, CommandsOfAControlInsideASnapinBandAreNotTheFrames)
{
    privileges.grants[kPrivModifySecuritySettings] = PrivilegeModify;
    CreateWithSnapin();
    HWND sideBar = frame.SideBar().handle();
    // A child of the side bar, so IsSnapinBandCommand counts it as the band's; it never needs to
    // be shown.
    HWND control = CreateWindowExA(0, "BUTTON", "band button", WS_CHILD, 0, 0, 10, 10, sideBar, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(IsSnapinBandCommand(sideBar, control));

    // From the menu each of these would save, change security, close windows, switch group or
    // exit; with the control as lParam none of them may run.
    for (WORD id : {WORD{ID_FILE_SAVE_SETTINGS}, WORD{ID_FILE_DISABLE_SECURITY}, WORD{ID_WINDOW_CLOSE_ALL},
                    WORD{static_cast<WORD>(kFirstGroup + 1)}, WORD{ID_FILE_EXIT}})
        SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));

    EXPECT_TRUE(frame.isWindow());
    EXPECT_EQ("Default", app.CurrentGroup());
    EXPECT_TRUE(frame.handedOn.empty());
    EXPECT_TRUE(samples.TakeLog().empty());
    EXPECT_TRUE(app_test::User().told.empty());

    // The same ids from the menu (no control) are the frame's.
    SendMessageA(frame.handle(), WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE_SETTINGS, 0), 0);
    EXPECT_EQ((std::vector<WORD>{ID_FILE_SAVE_SETTINGS}), frame.handedOn);
    EXPECT_TRUE(Contains(samples.TakeLog(), "A 12"));
    DestroyWindow(control);
}

// The bar itself and its descendants at any depth count; an unrelated popup and a null window do
// not. Destroying bar also destroys its children inside and deeper.
TEST(SnapinBandCommand, OnlyControlsInsideTheSideBarCount)
{
    HWND bar = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
    HWND inside = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, bar, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
    HWND deeper = CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 5, 5, inside, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
    HWND outside = CreateWindowExA(0, "BUTTON", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, GetModuleHandleA(nullptr),
                                   nullptr);
    EXPECT_TRUE(IsSnapinBandCommand(bar, inside));
    EXPECT_TRUE(IsSnapinBandCommand(bar, deeper));
    EXPECT_TRUE(IsSnapinBandCommand(bar, bar));
    EXPECT_FALSE(IsSnapinBandCommand(bar, outside));
    EXPECT_FALSE(IsSnapinBandCommand(bar, nullptr));
    DestroyWindow(outside);
    DestroyWindow(bar);
}

} // namespace
