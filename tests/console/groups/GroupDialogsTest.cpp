// The Duplicate Group dialog's checks and question, and the LDAP server properties
// dialog's rights, defaults and limits, opened modeless and driven as a user would.
#include "tests/console/groups/ThreeGroupsFixture.h"

#include "console/groups/DuplicateGroupDlg.h"
#include "console/storage/GroupNames.h"
#include "console/groups/LDAPServerPropertiesDlg.h"
#include "handles/WinHandles.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "outside/language/ResourceIds.h"

namespace {

using admin_test::GroupManagerTest;

// Three groups with Sales as default, written and bound before each test opens the dialog.
class DuplicateDialogTest : public GroupManagerTest {
protected:
    void SetUp() override
    {
        GroupManagerTest::SetUp();
        WriteGroupData({"GROUP\tSales", "GROUP\tMarketing", "GROUP\tClerks", "DEFAULT\tSales"});
        Bind();
    }

    // The source preset is set before creation, and the dialog is modeless under the owner, so a
    // test drives it without a modal loop.
    void OpenDialog(const std::string& preset = "")
    {
        duplicate = std::make_unique<CDuplicateGroupDlg>(groups, "Velmora Ostrelle");
        duplicate->SetSource(preset);
        ASSERT_NE(nullptr, duplicate->CreateModeless(owner.handle()));
    }

    // Searches the whole list from the start for an exact, case-insensitive match and selects it,
    // failing the test with the text if absent; CB_SETCURSEL sends no selection notice, so the
    // dialog reads the choice when OK is pressed.
    void Pick(int control, const std::string& text)
    {
        HWND box = duplicate->item(control);
        const LRESULT index = SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_NE(CB_ERR, index) << text;
        SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

    // Clears any selection first, so the typed text, not a list entry, is what the dialog reads.
    void Type(const std::string& text)
    {
        HWND box = duplicate->item(IDC_DUPLICATE_DESTINATION);
        SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextA(box, text.c_str());
    }

    // Presses the Duplicate button by sending IDOK with BN_CLICKED straight to the dialog.
    void PressDuplicate() { SendMessageA(duplicate->handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

    std::string SourceText() { return ui::Window(duplicate->item(IDC_DUPLICATE_SOURCE)).text(); }

    std::unique_ptr<CDuplicateGroupDlg> duplicate;
};

TEST_F(DuplicateDialogTest, BothBoxesListTheGroupsSortedAndThePresetIsSelected)
{
    // The preset "cle" selects "Clerks": a preset that is the start of a group name, in any letter
    // case, picks that group.
    OpenDialog("cle");
    HWND source = duplicate->item(IDC_DUPLICATE_SOURCE);
    ASSERT_EQ(3, SendMessageA(source, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(3, SendMessageA(duplicate->item(IDC_DUPLICATE_DESTINATION), CB_GETCOUNT, 0, 0));
    EXPECT_EQ("Clerks", SourceText());
    EXPECT_EQ("Duplicate Group Settings", duplicate->text());
}

struct DuplicateCase {
    const char* name;
    const char* source;      // picked, or "" for none
    const char* destination; // typed, or picked when it starts with '='
    const char* message;     // "" when the dialog ends
};

class DuplicateCheckTest : public DuplicateDialogTest, public ::testing::WithParamInterface<DuplicateCase> {};

// A refused destination gives exactly one OK box with the dialog's caption, and the dialog stays
// open with the typed text unchanged.
TEST_P(DuplicateCheckTest, RefusedNamesKeepTheDialogOpenWithTheTextAsTyped)
{
    OpenDialog();
    if (*GetParam().source != '\0')
        Pick(IDC_DUPLICATE_SOURCE, GetParam().source);
    const std::string destination = GetParam().destination;
    if (!destination.empty() && destination[0] == '=')
        Pick(IDC_DUPLICATE_DESTINATION, destination.substr(1));
    else
        Type(destination);
    PressDuplicate();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(GetParam().message, fakeUser.told[0].text);
    EXPECT_EQ("Velmora Ostrelle", fakeUser.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_SETFOREGROUND), fakeUser.told[0].type);
    EXPECT_NE(nullptr, duplicate->handle());
    // Only typed destinations are compared, since a picked one reads back as the list entry.
    if (destination.empty() || destination[0] != '=') {
        EXPECT_EQ(destination, ui::Window(duplicate->item(IDC_DUPLICATE_DESTINATION)).text());
    }
}

// "Tell?rs" is refused for the question mark; "sales" against Sales shows that sameness ignores
// letter case.
INSTANTIATE_TEST_SUITE_P(
    Checks, DuplicateCheckTest,
    ::testing::Values(
        DuplicateCase{"NoSource", "", "Tellers", "A source group must be selected before duplication can proceed."},
        DuplicateCase{"NoDestination", "Sales", "",
                      "A destination group must be entered or selected before duplication can proceed."},
        DuplicateCase{"Question", "Sales", "Tell?rs",
                      "Group names cannot contain the following characters: \\ / : * ? \" < > |"},
        DuplicateCase{"TypedSameOtherCase", "Sales", "sales", "The source and destination groups cannot be the same."},
        DuplicateCase{"PickedSame", "Sales", "=Sales", "The source and destination groups cannot be the same."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicateDialogTest, ATypedNameOutsideTheCodePageIsRefusedForWhatItIs)
{
    OpenDialog("Sales");
    HWND box = duplicate->item(IDC_DUPLICATE_DESTINATION);
    // The name is set through the wide-character call and cannot be represented in the ANSI code
    // page, so it cannot be stored as a group name.
    SetWindowTextW(box, L"\u041A\u0430\u0441\u0441\u0430");
    PressDuplicate();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kUnstorableGroupNameText, fakeUser.told[0].text);
    EXPECT_EQ("Velmora Ostrelle", fakeUser.told[0].caption);
    EXPECT_NE(nullptr, duplicate->handle());
    // Nothing was created or changed on the server.
    EXPECT_EQ((std::vector<std::string>{"Sales", "Marketing", "Clerks"}), ServerGroups());
}

// A destination that is no existing group ends the dialog with IDOK at once, with Source and
// Destination as chosen.
TEST_F(DuplicateDialogTest, ANewTypedGroupEndsWithoutAQuestion)
{
    OpenDialog();
    Pick(IDC_DUPLICATE_SOURCE, "Sales");
    Type("Tellers");
    PressDuplicate();
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_EQ(nullptr, duplicate->handle());
    EXPECT_EQ(IDOK, duplicate->endCode());
    EXPECT_EQ("Sales", duplicate->Source());
    EXPECT_EQ("Tellers", duplicate->Destination());
}

TEST_F(DuplicateDialogTest, AnExistingDestinationPickedOrTypedAsksBeforeItIsOverwritten)
{
    // Runs twice, once picking the existing group and once typing it in capitals, opening a fresh
    // dialog and clearing the told boxes each round.
    for (const std::string typed : {"=Marketing", "MARKETING"}) {
        fakeUser.told.clear();
        OpenDialog("Sales");
        if (typed[0] == '=')
            Pick(IDC_DUPLICATE_DESTINATION, typed.substr(1));
        else
            Type(typed);
        // Answering No keeps the dialog open; the second press, answered Yes, ends it.
        fakeUser.answer = IDNO;
        PressDuplicate();
        ASSERT_EQ(1u, fakeUser.told.size()) << typed;
        // Typed in another letter case, the name is the existing group's own.
        EXPECT_EQ("Overwrite the current settings for ' Marketing ' with the settings from ' Sales",
                  fakeUser.told[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_SETFOREGROUND), fakeUser.told[0].type);
        EXPECT_NE(nullptr, duplicate->handle());
        fakeUser.answer = IDYES;
        PressDuplicate();
        EXPECT_EQ(nullptr, duplicate->handle());
        // Both ways the destination is the existing group's own spelling.
        EXPECT_EQ("Marketing", duplicate->Destination());
    }
}

// Duplicate as the Group Manager runs it: the dialog over the window, the name a
// new destination would get checked before the dialog ends.
struct NewNameCase {
    const char* name;
    std::string typed;
    const char* message;
};

// Drives Duplicate inside the full Group Manager: the action types the name, presses OK, reads
// both boxes while the refusal has left the dialog open, then cancels.
class DuplicateNewNameTest : public admin_test::GroupsTest, public ::testing::WithParamInterface<NewNameCase> {};

TEST_P(DuplicateNewNameTest, ANameThatCannotNameTheFilesIsRefusedInTheDialog)
{
    Open();
    // Cleared after Open so only what Duplicate logs is checked.
    console.logLines.clear();
    Tree().select(Group("Clerks"));
    HWND duplicateWindow = nullptr;
    std::string sourceAfterRefusal;
    std::string destinationAfterRefusal;
    admin_test::ModalAction action(owner, "Duplicate Group Settings", [&](HWND window) {
        HWND box = GetDlgItem(window, IDC_DUPLICATE_DESTINATION);
        SetWindowTextA(box, GetParam().typed.c_str());
        SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
        duplicateWindow = window;
        sourceAfterRefusal = ui::Window(GetDlgItem(window, IDC_DUPLICATE_SOURCE)).text();
        destinationAfterRefusal = ui::Window(box).text();
        SendMessageA(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
    });
    SendMessageA(dialog->handle(), WM_COMMAND, ID_GM_TB_DUPLICATE,
                 reinterpret_cast<LPARAM>(dialog->Toolbar().handle()));
    EXPECT_EQ(1, admin_test::ModalAction::Runs());
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(GetParam().message, fakeUser.told[0].text);
    // Shown over the dialog, which then still holds the user's choices.
    EXPECT_EQ(duplicateWindow, fakeUser.told[0].owner);
    EXPECT_EQ("Clerks", sourceAfterRefusal);
    EXPECT_EQ(GetParam().typed, destinationAfterRefusal);
    EXPECT_EQ((std::vector<std::string>{"Sales", "admins", "Clerks"}), ServerGroups());
    EXPECT_TRUE(console.logLines.empty());
}

// "COM1" is a device name; 253 characters is one over the 252 allowed.
INSTANTIATE_TEST_SUITE_P(
    Names, DuplicateNewNameTest,
    ::testing::Values(NewNameCase{"Device", "COM1",
                                  "A group cannot be named \"COM1\": its settings files would take the name of a "
                                  "device or of a global settings file."},
                      NewNameCase{"TooLong", std::string(253, 'x'),
                                  "A group name can have at most 252 characters here: its settings files are named "
                                  "after it."}),
    [](const auto& info) { return std::string(info.param.name); });

// File > LDAP Server Properties... over a server storage: the group manager's
// settings shown in the dialog, stored after OK, and the directory shown anew.
struct LdapCommandCase {
    const char* name;
    int button;
    const char* shownServer; // the sources tree's root afterwards
};

class LdapCommandTest : public admin_test::GroupsTest, public ::testing::WithParamInterface<LdapCommandCase> {
protected:
    // The record's fields are fixed arrays that need not end in a null, so the read stops at
    // kLdapTextSize.
    static std::string Text(const char (&field)[kLdapTextSize])
    {
        return std::string(field, strnlen(field, kLdapTextSize));
    }
};

TEST_P(LdapCommandTest, TheSettingsGoThroughTheDialogToTheGroupManager)
{
    Bind();
    // The properties command works over a server storage, so the storage type is switched before
    // settings are stored.
    ASSERT_EQ(S_OK, files->SetStorageType(kStorageServer));
    LdapSettings before{};
    strcpy(before.server, "dir.old");
    strcpy(before.account, "admin");
    // No password: the stand-in protects one with a key of the Windows user's, which
    // the test's own registry in place of the user's does not hold.
    strcpy(before.rootObject, "dc=old");
    ASSERT_EQ(S_OK, groups->SetLdapSettings(&before));
    Open();
    // The sources tree's root shows the stored server.
    ASSERT_EQ("dir.old", dialog->SourcesTree().itemText(dialog->SourcesTree().root()));
    std::vector<std::string> shown;
    admin_test::ModalAction action(owner, "LDAP Server Properties", [&](HWND window) {
        for (int id : {IDC_LDAP_SERVER, IDC_LDAP_ACCOUNT, IDC_LDAP_PASSWORD, IDC_LDAP_ROOT_OBJECT})
            shown.push_back(ui::Window(GetDlgItem(window, id)).text());
        SetDlgItemTextA(window, IDC_LDAP_SERVER, "dir.new");
        SetDlgItemTextA(window, IDC_LDAP_ACCOUNT, "ops");
        SetDlgItemTextA(window, IDC_LDAP_ROOT_OBJECT, "dc=new");
        SendMessageA(GetDlgItem(window, GetParam().button), BM_CLICK, 0, 0);
    });
    // The command reaches the Group Manager through its command bar's window.
    SendMessageA(dialog->CommandBar().handle(), WM_COMMAND, ID_GM_LDAP_PROPERTIES, 0);
    EXPECT_EQ(1, admin_test::ModalAction::Runs());
    EXPECT_TRUE(fakeUser.told.empty());
    // The dialog shows the stored settings, and an empty password field.
    EXPECT_EQ((std::vector<std::string>{"dir.old", "admin", "", "dc=old"}), shown);
    LdapSettings after{};
    ASSERT_EQ(S_OK, groups->GetLdapSettings(&after));
    // Only OK stores the edited settings; Cancel leaves the old ones, and the password stays empty
    // either way.
    const bool stored = GetParam().button == IDOK;
    EXPECT_EQ(stored ? "dir.new" : "dir.old", Text(after.server));
    EXPECT_EQ(stored ? "ops" : "admin", Text(after.account));
    EXPECT_EQ("", Text(after.password));
    EXPECT_EQ(stored ? "dc=new" : "dc=old", Text(after.rootObject));
    const ui::TreeViewCtrl& sources = dialog->SourcesTree();
    EXPECT_EQ(GetParam().shownServer, sources.itemText(sources.root()));
    // The computer list remains the root's next sibling after the directory is shown anew.
    EXPECT_EQ(kComputerListRootText, sources.itemText(sources.nextSibling(sources.root())));
}

INSTANTIATE_TEST_SUITE_P(Buttons, LdapCommandTest,
                         ::testing::Values(LdapCommandCase{"Ok", IDOK, "dir.new"},
                                           LdapCommandCase{"Cancel", IDCANCEL, "dir.old"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tests set the rights and server before OpenDialog, which asserts nothing, because without
// the read right no window is left open.
class LdapDialogTest : public GroupManagerTest {
protected:
    void OpenDialog()
    {
        ldap = std::make_unique<CLDAPServerPropertiesDlg>(&privileges);
        ldap->Server = server;
        ldap->CreateModeless(owner.handle());
    }
    std::string Field(int id) { return ui::Window(ldap->item(id)).text(); }
    // Writes a string default under the current user's defaults key; the size counts the
    // terminating null.
    void SetDefault(const char* name, const char* value)
    {
        handles::RegKey key;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_CURRENT_USER, kLdapDefaultsKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.receive(),
                                  nullptr));
        RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(strlen(value) + 1));
    }
    // The buffer starts as "<missing>", which the tests expect back when the value does not exist.
    std::string Default(const char* name)
    {
        char text[300] = "<missing>";
        DWORD size = sizeof text;
        RegGetValueA(HKEY_CURRENT_USER, kLdapDefaultsKey, name, RRF_RT_REG_SZ, nullptr, text, &size);
        return text;
    }

    std::string server;
    std::unique_ptr<CLDAPServerPropertiesDlg> ldap;
};

// Only the server field is empty and has a default, so only it takes one; account and root stay
// empty since they have none.
TEST_F(LdapDialogTest, OnlyEmptySettingsTakeTheirOwnRegistryDefault)
{
    SetDefault(kLdapServerValue, "ldap.example");
    OpenDialog();
    ASSERT_NE(nullptr, ldap->handle());
    EXPECT_EQ("ldap.example", Field(IDC_LDAP_SERVER));
    EXPECT_EQ("", Field(IDC_LDAP_ACCOUNT));
    EXPECT_EQ("", Field(IDC_LDAP_ROOT_OBJECT));
    EXPECT_TRUE(fakeUser.told.empty());
}

// OK writes server, account (empty here) and root object as defaults; the password is kept on the
// dialog object but no Password value is written.
TEST_F(LdapDialogTest, OkStoresThreeDefaultsAndNeverThePassword)
{
    OpenDialog();
    SetDlgItemTextA(ldap->handle(), IDC_LDAP_SERVER, "dir.corp");
    SetDlgItemTextA(ldap->handle(), IDC_LDAP_PASSWORD, "s3cret");
    SetDlgItemTextA(ldap->handle(), IDC_LDAP_ROOT_OBJECT, "dc=corp");
    SendMessageA(ldap->handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(IDOK, ldap->endCode());
    EXPECT_EQ("s3cret", ldap->Password);
    EXPECT_EQ("dir.corp", Default(kLdapServerValue));
    EXPECT_EQ("", Default(kLdapAccountValue));
    EXPECT_EQ("dc=corp", Default(kLdapRootObjectValue));
    EXPECT_EQ("<missing>", Default("Password"));
}

// Defaults of exactly kLdapMaxTextLength characters are offered again; the root object ends in 'r'
// so it cannot be confused with the server's text.
TEST_F(LdapDialogTest, DefaultsOfTheLongestLengthAreOfferedAgain)
{
    const std::string longest(kLdapMaxTextLength, 's');
    OpenDialog();
    SetDlgItemTextA(ldap->handle(), IDC_LDAP_SERVER, longest.c_str());
    SetDlgItemTextA(ldap->handle(), IDC_LDAP_ROOT_OBJECT, (longest.substr(1) + "r").c_str());
    SendMessageA(ldap->handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(IDOK, ldap->endCode());
    EXPECT_EQ(longest, Default(kLdapServerValue));
    OpenDialog();
    EXPECT_EQ(longest, Field(IDC_LDAP_SERVER));
    EXPECT_EQ(longest.substr(1) + "r", Field(IDC_LDAP_ROOT_OBJECT));
    // One character more than a field holds is no default.
    SetDefault(kLdapServerValue, (longest + "x").c_str());
    OpenDialog();
    EXPECT_EQ("", Field(IDC_LDAP_SERVER));
}

TEST_F(LdapDialogTest, EachFieldTakesAtMostTheRecordsLength)
{
    OpenDialog();
    // Every edit field, the password too, is limited to kLdapMaxTextLength characters.
    for (int id : {IDC_LDAP_SERVER, IDC_LDAP_ACCOUNT, IDC_LDAP_PASSWORD, IDC_LDAP_ROOT_OBJECT})
        EXPECT_EQ(kLdapMaxTextLength, SendMessageA(ldap->item(id), EM_GETLIMITTEXT, 0, 0)) << id;
}

TEST_F(LdapDialogTest, ReadRightOnlyShowsTheSettingsReadOnly)
{
    // The view right shows a read-only note first, then the settings with every field read-only
    // and OK disabled.
    privileges.ldapLevel = PrivilegeView;
    server = "dir.corp";
    OpenDialog();
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kReadOnlyNoteText, fakeUser.told[0].text);
    EXPECT_EQ("dir.corp", Field(IDC_LDAP_SERVER));
    for (int id : {IDC_LDAP_SERVER, IDC_LDAP_ACCOUNT, IDC_LDAP_PASSWORD, IDC_LDAP_ROOT_OBJECT})
        EXPECT_TRUE(GetWindowLongA(ldap->item(id), GWL_STYLE) & ES_READONLY) << id;
    EXPECT_FALSE(IsWindowEnabled(ldap->item(IDOK)));
    // Even a direct IDOK neither ends the dialog nor writes a default.
    SendMessageA(ldap->handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_NE(nullptr, ldap->handle());
    EXPECT_EQ("<missing>", Default(kLdapServerValue));
}

TEST_F(LdapDialogTest, WithoutTheReadRightTheDialogEndsAtOnce)
{
    // With no right at all, access is refused with one box and the dialog ends at once with
    // IDCANCEL, leaving no window.
    privileges.ldapLevel = 0;
    OpenDialog();
    EXPECT_EQ(nullptr, ldap->handle());
    EXPECT_EQ(IDCANCEL, ldap->endCode());
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[0].text);
}

} // namespace
