// Label edits of the Group Manager's groups: new groups start one, renames check the
// name before the server sees it. The edit ends when its control loses the focus,
// so this program runs alone (another program's window could take the focus).
#include "tests/console/admin/GroupsFixture.h"

namespace {

using admin_test::Boxes;
using admin_test::GroupsTest;

// Expected caption of every refusal box; the refused rename cases check it.
constexpr char kTitle[] = "Velmora Ostrelle";
// The settings files ".fw" and ".av" leave 252 characters of a file name's 255 for
// the group's name.
const std::string kLongestName(252, 'x');
// One character past the limit, so the rename must be refused with the 252-character message.
const std::string kTooLongName(253, 'x');

// "new group (1)" differs from "New Group (1)" only in case, yet it still takes number 1, so the
// first free number is 2. The defaults files are copied from the group on the DEFAULT line, here
// Sales.
TEST_F(GroupsTest, NewGroupTakesTheFirstFreeNumberAndGetsTheDefaultsFiles)
{
    WriteGroupData({"GROUP\tSales", "GROUP\tNew Group", "GROUP\tnew group (1)", "DEFAULT\tSales"});
    Open();
    // Cleared after Open so that only the new group's file operations are compared.
    log.clear();
    dialog->OnNewGroup();
    EXPECT_EQ((std::vector<std::string>{"Sales", "New Group", "new group (1)", "New Group (2)"}), ServerGroups());
    EXPECT_EQ("New Group (2)", Tree().itemText(Tree().selection()));
    // A new group starts a label edit at once.
    EXPECT_NE(nullptr, EditControl());
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - create New Group (2).fw from Sales.fw",
                                        "FileOp 0 - create New Group (2).av from Sales.av"}),
              log);
    EXPECT_EQ("sales firewall", ReadFile("New Group (2).fw"));
    EXPECT_EQ("sales antivirus", ReadFile("New Group (2).av"));
    // Confirming the proposed name reports that the group exists.
    SubmitEdit("New Group (2)");
    // The existence check covers the new group itself, so confirming the proposed name is refused.
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("A group named \"New Group (2)\" already exists.", Boxes()[0].text);
}

// name becomes the test's name; typed is the text submitted to the edit; message is the expected
// box text.
struct RenameCase {
    const char* name;
    const char* typed;
    const char* message; // "" when accepted
};

class RenameTest : public GroupsTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, RenameChecksTheNameBeforeTheServerSeesIt)
{
    // Open without WriteGroupData gives the groups Sales, admins and Clerks, as the unchanged
    // server list below shows.
    Open();
    log.clear();
    HTREEITEM clerks = Group("Clerks");
    // Starts the label edit the way a user's click on the item would.
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(clerks));
    SubmitEdit(GetParam().typed);
    const std::string message = GetParam().message;
    // Accepted: no box, the label changed, the edit closed, and the settings file moved under the
    // new name ("<missing>" is what ReadFile gives for the old one).
    if (message.empty()) {
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(GetParam().typed, Tree().itemText(clerks));
        EXPECT_EQ(nullptr, EditControl());
        EXPECT_EQ("clerks firewall", ReadFile(std::string(GetParam().typed) + ".fw"));
        EXPECT_EQ("<missing>", ReadFile("Clerks.fw"));
        return;
    }
    // Refused: the label, the server's groups and the file operations log stay untouched.
    ASSERT_EQ(1u, Boxes().size()) ;
    EXPECT_EQ(message, Boxes()[0].text);
    EXPECT_EQ(kTitle, Boxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), Boxes()[0].type);
    EXPECT_EQ("Clerks", Tree().itemText(clerks));
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_TRUE(log.empty());
    // The edit opens again on the same item.
    EXPECT_NE(nullptr, EditControl());
}

// The duplicate check ignores case, even against the group's own name. A device name is refused
// even with an extension after it, while a dot alone is allowed. Both long names are defined
// earlier in this file, so they are built before these values.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(
        RenameCase{"OwnName", "Clerks", "A group named \"Clerks\" already exists."},
        RenameCase{"OwnNameOtherCase", "CLERKS", "A group named \"CLERKS\" already exists."},
        RenameCase{"OtherGroupOtherCase", "sales", "A group named \"sales\" already exists."},
        RenameCase{"Empty", "", "A group name must contain at least 1 character."},
        RenameCase{"Colon", "a:b", "Group names cannot contain the following characters: \\ / : * ? \" < > |"},
        RenameCase{"Device", "NUL",
                   "A group cannot be named \"NUL\": its settings files would take the name of a device or of a "
                   "global settings file."},
        RenameCase{"DeviceBeforeADot", "nul.tar",
                   "A group cannot be named \"nul.tar\": its settings files would take the name of a device or of "
                   "a global settings file."},
        RenameCase{"Dot", "a.b", ""},
        RenameCase{"LongestThatFits", kLongestName.c_str(), ""},
        RenameCase{"TooLongForTheFiles", kTooLongName.c_str(),
                   "A group name can have at most 252 characters here: its settings files are named after it."}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape submits the typed text instead of cancelling. The first log entry is left out because log
// is not cleared after Open.
TEST_F(GroupsTest, EscapeSubmitsTheTextLikeEnter)
{
    Open();
    HTREEITEM clerks = Group("Clerks");
    Tree().send(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(clerks));
    SubmitEdit("Tellers", VK_ESCAPE);
    EXPECT_EQ("Tellers", Tree().itemText(clerks));
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Tellers"}), ServerGroups());
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - move Clerks.fw to Tellers.fw",
                                        "FileOp 0 - move Clerks.av to Tellers.av"}),
              std::vector<std::string>(log.begin() + 1, log.end()));
}

} // namespace
