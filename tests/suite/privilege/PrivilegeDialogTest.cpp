// The privilege server's real dialogs, driven the way a user would: a hook on
// this thread sees each dialog right after its WM_INITDIALOG, types into its
// controls and presses a button by posting the command.

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "suite/privilege/PrivilegeResources.h"

#include "handles/WinHandles.h"
#include "tests/suite/privilege/PrivilegeTestSupport.h"
#include "tests/support/MemoryStorage.h"

namespace {

using vos_test::MemoryStorage;

// What to do with each dialog that opens, in order; anything beyond is cancelled.
std::vector<std::function<void(HWND)>> g_actions;
std::size_t g_nextAction = 0;

// Copies a control's text into a zeroed 512-byte buffer, so longer text comes back cut short and
// the result stays empty if nothing is copied.
std::string ItemText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A WH_CALLWNDPROCRET hook runs after the window procedure has handled the message. At
// WM_INITDIALOG the server has therefore already filled the dialog, and an action reads the
// server's initial values. Each dialog gets the next queued action. Once the queue runs out, the
// dialog is cancelled so an unexpected dialog cannot leave the test waiting in its modal loop.
LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam)
{
    // The && short-circuit means the pointer is only read when code is HC_ACTION.
    auto message = reinterpret_cast<CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_INITDIALOG) {
        HWND dialog = message->hwnd;
        // The index moves before the action runs, so each queued action runs at most once, and
        // g_nextAction counts the dialogs that were handed an action.
        if (g_nextAction < g_actions.size())
            g_actions[g_nextAction++](dialog);
        else
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    // The first argument is ignored by current Windows, so nullptr is enough to pass the message
    // on to the rest of the hook chain.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Posting instead of sending lets the click be handled by the dialog's own loop after the hook
// returns, behind any earlier edits. Posted commands run in the order posted. Because the command
// goes straight to the dialog and not through the button window, it arrives even when the button
// is disabled, which one of the tests relies on.
void Press(HWND dialog, int button)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

// Selecting from code raises no LBN_SELCHANGE, so the notification is sent by hand. The dialog
// then shows that user's grant rows before the next line runs, because SendMessage is synchronous.
void SelectUser(HWND dialog, const char* name)
{
    HWND list = GetDlgItem(dialog, IDC_USERS);
    // A start index of -1 searches the whole list for an item that begins with the name.
    SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_USERS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

class PrivilegeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before any object is created, so every dialog in these tests is the server's
        // own.
        SetEnvironmentVariableA("VOS_PRIVILEGE_SCRIPT", nullptr); // real dialogs
        RegisterPrivilegeServer();
        // The hook covers only this thread, which is where the modal dialogs opened by these calls
        // run; hook_ owns the handle.
        hook_.reset(SetWindowsHookExA(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId()));
        ASSERT_TRUE(hook_);
        // The queue is reset after the hook exists but before any call can open a dialog, so
        // actions from an earlier test never leak in.
        g_actions.clear();
        g_nextAction = 0;
        ASSERT_EQ(S_OK, CreatePrivilegeObject(object_));
        // Flag 1 over empty storage gives a location with no users, so the first SignIn shows the
        // first-user dialog.
        ASSERT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
    }
    // Unhooking here, before the members are destroyed, stops the hook from running actions during
    // COM teardown.
    void TearDown() override { hook_.reset(); }

    void MakeOwner()
    {
        // The first-user dialog is answered with the same password in both fields, so the entry
        // passes the confirm check.
        g_actions.push_back([](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_USER, "Admin");
            SetDlgItemTextA(dialog, IDC_PASSWORD, "typed-pass-1");
            SetDlgItemTextA(dialog, IDC_CONFIRM, "typed-pass-1");
            Press(dialog, IDOK);
        });
        char user[260] = "Admin";
        // The buffer is writable because SignIn puts the signed-in name back into it.
        ASSERT_EQ(S_OK, object_->SignIn(user, nullptr, "Connecting to Local Computer", nullptr));
    }

    // Privilege 4 offers view and modify, 11 view, modify and use: rows 0-1 and 2-4.
    void RegisterTwoPrivileges()
    {
        ASSERT_EQ(S_OK, object_->SetApplication(kConsoleApplicationId, "Velmora Ostrelle"));
        PrivilegeDefinition rows[2] = {};
        std::strcpy(rows[0].name, "Configure Quorvane");
        rows[0].application = kConsoleApplicationId;
        rows[0].privilegeId = 4;
        rows[0].firstLevels = rows[0].secondLevels = 3;
        std::strcpy(rows[1].name, "Change LDAP Server");
        rows[1].application = kConsoleApplicationId;
        rows[1].privilegeId = 11;
        rows[1].firstLevels = 3;
        rows[1].secondLevels = 4;
        // An ASSERT inside this loop only returns from the helper, which is why callers wrap the
        // helper in ASSERT_NO_FATAL_FAILURE.
        for (const auto& row : rows)
            ASSERT_EQ(S_OK, object_->RegisterPrivilege(&row));
    }

    // The owner, a second user "Clerk", and the two privileges.
    void MakeOwnerAndClerk()
    {
        ASSERT_NO_FATAL_FAILURE(MakeOwner());
        ComPtr<IPrivilegeAdmin> admin;
        // The instance is signed in as the owner here, so AddUser is allowed.
        ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
        ASSERT_EQ(S_OK, admin->AddUser("Clerk", "clerk-pass-1"));
        ASSERT_NO_FATAL_FAILURE(RegisterTwoPrivileges());
    }

    // Members are built in order and destroyed in reverse. COM is therefore set up before object_
    // is created and torn down only after object_ is released.
    ComApartment apartment_;
    handles::Hook hook_;
    MemoryStorage storage_;
    ComPtr<IPrivilegeObject> object_;
};

TEST_F(PrivilegeDialogTest, FirstUserDialog_CreatesTheOwnerFromTheTypedEntries)
{
    std::string prompt;
    std::string offeredUser;
    g_actions.push_back([&](HWND dialog) {
        prompt = ItemText(dialog, IDC_PROMPT);
        offeredUser = ItemText(dialog, IDC_USER);
        SetDlgItemTextA(dialog, IDC_USER, "Owner");
        SetDlgItemTextA(dialog, IDC_PASSWORD, "typed-pass-1");
        SetDlgItemTextA(dialog, IDC_CONFIRM, "typed-pass-1");
        Press(dialog, IDOK);
    });
    char user[260] = "Admin";
    ASSERT_EQ(S_OK, object_->SignIn(user, nullptr, "Connecting to Local Computer", nullptr));
    // Exactly one dialog opened, so no confirm-mismatch or retry dialog followed.
    EXPECT_EQ(1u, g_nextAction);
    EXPECT_EQ(offeredUser, "Admin");
    // An rfind starting at position 0 returns 0 only when the prompt begins with the text passed
    // to SignIn.
    EXPECT_EQ(prompt.rfind("Connecting to Local Computer", 0), 0u);
    // The typed name replaces the "Admin" that was offered in the buffer.
    EXPECT_STREQ(user, "Owner");
    ASSERT_EQ(1u, storage_.files.count(kPrivilegeDataFile));
    EXPECT_EQ(storage_.files[kPrivilegeDataFile].find("typed-pass-1"), std::string::npos);
    // The new owner holds privilege 7 at modify with no grant written.
    EXPECT_EQ(S_OK, object_->CheckPrivilege(kConsoleApplicationId, 7, PrivilegeModify, 0));
}

TEST_F(PrivilegeDialogTest, SignInDialog_WrongPasswordFailsAndTheNextDialogSaysSo)
{
    MakeOwner();
    ComPtr<IPrivilegeObject> fresh;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(fresh));
    // A second instance over the file MakeOwner wrote stands for the next start of the console.
    ASSERT_EQ(S_OK, fresh->Load(&storage_, kPrivilegeDataFile, 1));
    std::string firstNote, secondNote, offeredUser;
    g_actions.push_back([&](HWND dialog) {
        firstNote = ItemText(dialog, IDC_NOTE);
        offeredUser = ItemText(dialog, IDC_USER);
        SetDlgItemTextA(dialog, IDC_PASSWORD, "typed-pass-2");
        Press(dialog, IDOK);
    });
    g_actions.push_back([&](HWND dialog) {
        secondNote = ItemText(dialog, IDC_NOTE);
        SetDlgItemTextA(dialog, IDC_PASSWORD, "typed-pass-1");
        Press(dialog, IDOK);
    });
    char user[260] = "Admin";
    // The same instance is reused, so the failure it remembers shows up as the note in the second
    // dialog, while the first note was empty.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE), fresh->SignIn(user, nullptr, "Connecting", nullptr));
    EXPECT_EQ(offeredUser, "Admin");
    EXPECT_EQ(firstNote, "");
    EXPECT_EQ(S_OK, fresh->SignIn(user, nullptr, "Connecting", nullptr));
    EXPECT_FALSE(secondNote.empty());
    char name[260] = {};
    EXPECT_EQ(S_OK, fresh->GetSignedInUserName(name));
    EXPECT_STREQ(name, "Admin");
}

TEST_F(PrivilegeDialogTest, SignInDialog_CancelAnswersAbort)
{
    MakeOwner();
    ComPtr<IPrivilegeObject> fresh;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(fresh));
    ASSERT_EQ(S_OK, fresh->Load(&storage_, kPrivilegeDataFile, 1));
    g_actions.push_back([](HWND dialog) { Press(dialog, IDCANCEL); });
    char user[260] = "Admin";
    // Cancel signs nobody in, so the name lookup fails.
    EXPECT_EQ(E_ABORT, fresh->SignIn(user, nullptr, "Connecting", nullptr));
    char name[260] = {};
    EXPECT_EQ(E_FAIL, fresh->GetSignedInUserName(name));
}

TEST_F(PrivilegeDialogTest, ChangePasswordDialog_ChangesTheSignedInUsersPassword)
{
    MakeOwner();
    g_actions.push_back([](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_OLD_PASSWORD, "typed-pass-1");
        SetDlgItemTextA(dialog, IDC_PASSWORD, "changed-pass-3");
        SetDlgItemTextA(dialog, IDC_CONFIRM, "changed-pass-3");
        Press(dialog, IDOK);
    });
    ASSERT_EQ(S_OK, object_->ChangePassword("Admin", nullptr));
    // Saving and loading into a fresh instance shows that the change reached the stored file, not
    // only memory.
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    ComPtr<IPrivilegeObject> fresh;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(fresh));
    ASSERT_EQ(S_OK, fresh->Load(&storage_, kPrivilegeDataFile, 1));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE), fresh->SetSignedInUser("Admin", "typed-pass-1", 1));
    EXPECT_EQ(S_OK, fresh->SetSignedInUser("Admin", "changed-pass-3", 1));
}

TEST_F(PrivilegeDialogTest, UserManager_ListsUsersAndOneRowPerOfferedLevel)
{
    ASSERT_NO_FATAL_FAILURE(MakeOwnerAndClerk());

    std::string caption;
    LRESULT users = 0, grantRows = 0;
    g_actions.push_back([&](HWND dialog) {
        char text[128] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        users = SendDlgItemMessageA(dialog, IDC_USERS, LB_GETCOUNT, 0, 0);
        grantRows = SendDlgItemMessageA(dialog, IDC_GRANTS, LVM_GETITEMCOUNT, 0, 0);
        Press(dialog, IDCANCEL);
    });
    // Cancel makes ShowUserManager answer E_ABORT, yet the counts were read while the dialog was
    // open.
    EXPECT_EQ(E_ABORT, object_->ShowUserManager(nullptr, "Velmora Ostrelle Users", FALSE));
    EXPECT_EQ(caption, "Velmora Ostrelle Users");
    // The list holds both the owner and Clerk.
    EXPECT_EQ(users, 2);
    EXPECT_EQ(grantRows, 2 + 3); // view and modify of 4; view, modify and use of 11
}

TEST_F(PrivilegeDialogTest, UserManager_CheckBoxesGrantLevelsAndOkKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(MakeOwnerAndClerk());
    BOOL ownerRowAfterUncheck = FALSE;
    g_actions.push_back([&](HWND dialog) {
        HWND grants = GetDlgItem(dialog, IDC_GRANTS);
        SelectUser(dialog, "Admin");
        // The check state is set directly, and reading it back at once shows whether the dialog
        // restored the owner's row.
        ListView_SetCheckState(grants, 0, FALSE); // the owner's rows do not change
        ownerRowAfterUncheck = ListView_GetCheckState(grants, 0);
        SelectUser(dialog, "Clerk");
        // Row indices follow the layout of RegisterTwoPrivileges: row 1 is privilege 4 at modify
        // and row 4 is privilege 11 at use.
        ListView_SetCheckState(grants, 1, TRUE); // 4 at modify
        ListView_SetCheckState(grants, 4, TRUE); // 11 at use
        Press(dialog, IDOK);
    });
    ASSERT_EQ(S_OK, object_->ShowUserManager(nullptr, "Velmora Ostrelle Users", FALSE));
    EXPECT_TRUE(ownerRowAfterUncheck);
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));

    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(clerk));
    ASSERT_EQ(S_OK, clerk->Load(&storage_, kPrivilegeDataFile, 1));
    ASSERT_EQ(S_OK, clerk->SetSignedInUser("Clerk", "clerk-pass-1", 1));
    EXPECT_EQ(S_OK, clerk->CheckPrivilege(kConsoleApplicationId, 4, PrivilegeModify, 0));
    // Granting modify alone does not bring view with it; each level is checked as its own bit.
    EXPECT_EQ(E_ACCESSDENIED, clerk->CheckPrivilege(kConsoleApplicationId, 4, PrivilegeView, 0));
    EXPECT_EQ(S_OK, clerk->CheckPrivilege(kConsoleApplicationId, 11, PrivilegeUse, 0));
    EXPECT_EQ(E_ACCESSDENIED, clerk->CheckPrivilege(kConsoleApplicationId, 11, PrivilegeModify, 0));
}

TEST_F(PrivilegeDialogTest, UserManager_ReadOnlyChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeOwnerAndClerk());
    BOOL addEnabled = TRUE;
    g_actions.push_back([&](HWND dialog) {
        addEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_ADD_USER));
        SelectUser(dialog, "Clerk");
        // Clerk starts with no grants, so any "grant" record in the saved file could only come
        // from this check box.
        ListView_SetCheckState(GetDlgItem(dialog, IDC_GRANTS), 1, TRUE);
        Press(dialog, IDOK);
    });
    ASSERT_EQ(S_OK, object_->ShowUserManager(nullptr, "Velmora Ostrelle Users", TRUE));
    EXPECT_FALSE(addEnabled);
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    EXPECT_EQ(std::string::npos, storage_.files[kPrivilegeDataFile].find("grant"));
}

// The button is disabled for the owner; its command, however it arrives, must not
// let a manager who is not the owner set the owner's password either.
TEST_F(PrivilegeDialogTest, UserManager_AManagerCannotSetTheOwnersPasswordByTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(MakeOwnerAndClerk());
    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
    // Privilege 7 at view and modify makes Clerk a manager of users, though not the owner.
    ASSERT_EQ(S_OK, admin->SetGrant("Clerk", kConsoleApplicationId, 7, PrivilegeView | PrivilegeModify));
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(clerk));
    ASSERT_EQ(S_OK, clerk->Load(&storage_, kPrivilegeDataFile, 1));
    // SetSignedInUser signs in without a dialog, so the queue still belongs to the user manager.
    ASSERT_EQ(S_OK, clerk->SetSignedInUser("Clerk", "clerk-pass-1", 1));

    BOOL buttonEnabled = TRUE;
    bool passwordDialogShown = false;
    g_actions.push_back([&](HWND dialog) {
        SelectUser(dialog, "Admin");
        buttonEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SET_USER_PASSWORD));
        // The command is posted even though the button is disabled, and OK is posted behind it, so
        // the dialog handles the password command first.
        Press(dialog, IDC_SET_USER_PASSWORD);
        Press(dialog, IDOK);
    });
    // This action runs only if the password dialog opens, and it would set the owner's password.
    g_actions.push_back([&](HWND dialog) {
        passwordDialogShown = true;
        SetDlgItemTextA(dialog, IDC_PASSWORD, "taken-over-1");
        SetDlgItemTextA(dialog, IDC_CONFIRM, "taken-over-1");
        Press(dialog, IDOK);
    });
    ASSERT_EQ(S_OK, clerk->ShowUserManager(nullptr, "Velmora Ostrelle Users", FALSE));
    EXPECT_FALSE(buttonEnabled);
    EXPECT_FALSE(passwordDialogShown);
    // Signing this instance in as Admin checks which password the owner now has: the old one still
    // works and the typed one does not.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE), clerk->SetSignedInUser("Admin", "taken-over-1", 1));
    EXPECT_EQ(S_OK, clerk->SetSignedInUser("Admin", "typed-pass-1", 1));
}

} // namespace
