/*
 * Modal dialogs for signing in, adding a user, changing or setting a password and managing the
 * users' privileges. Each Run function builds a ui::Dialog subclass and runs it with doModal from
 * the module given to SetResourceModule, so that call must come before any dialog is shown. The
 * new-user and password dialogs check that the two entries match and hand them to the caller's
 * accept callback. They wipe their copies, clear the edit fields, and stay open with
 * DescribeEntryError's text while the callback fails. UserManagerDialog shows the users of a
 * UserStore and writes each tick in the grant list back to the store.
 */
#include "suite/privilege/Dialogs.h"

#include <commctrl.h>

#include <algorithm>

#include "suite/privilege/PrivilegeResources.h"
#include "ui/Dialog.h"

namespace privilege {
namespace {

// Read by every Run function and by the manager's set-password button.
HINSTANCE g_resources = nullptr;

// Reads a control's text; wipe it when it held a password.
std::string ItemText(HWND dialog, int id)
{
    return ui::Window(GetDlgItem(dialog, id)).text();
}

// SecureZeroMemory overwrites the characters; clear alone would leave them in the string's buffer.
void Wipe(std::string& text)
{
    if (!text.empty())
        SecureZeroMemory(text.data(), text.size());
    text.clear();
}

// Used on password fields so that typed text does not stay in the window.
void ClearItem(HWND dialog, int id)
{
    SetDlgItemTextA(dialog, id, "");
}

void ShowProblem(HWND dialog, const std::string& text)
{
    MessageBoxA(dialog, text.c_str(), "Console Users", MB_OK | MB_ICONEXCLAMATION);
}

// Writes the entered name and password into the caller's strings only on OK; on cancel they keep
// what they held. The caller's password copy is not wiped here.
class SignInDialog : public ui::Dialog {
public:
    SignInDialog(const std::string& prompt, bool retry, std::string& user, std::string& password)
        : prompt_(prompt), retry_(retry), user_(user), password_(password)
    {
    }

private:
    bool onInit() override
    {
        SetDlgItemTextA(handle(), IDC_PROMPT, prompt_.c_str());
        // An empty note on the first attempt clears any text the template holds.
        SetDlgItemTextA(handle(), IDC_NOTE,
                        retry_ ? "The user name or password was not correct. Please try again." : "");
        SendDlgItemMessageA(handle(), IDC_USER, EM_LIMITTEXT, kMaxUserNameLength, 0);
        SendDlgItemMessageA(handle(), IDC_PASSWORD, EM_LIMITTEXT, kMaxPasswordLength, 0);
        SetDlgItemTextA(handle(), IDC_USER, user_.c_str());
        // With a name already filled in, the user only has to type the password.
        SetFocus(GetDlgItem(handle(), user_.empty() ? IDC_USER : IDC_PASSWORD));
        return true;
    }
    bool onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDOK) {
            user_ = ItemText(handle(), IDC_USER);
            password_ = ItemText(handle(), IDC_PASSWORD);
            // The field is cleared once its text is read.
            ClearItem(handle(), IDC_PASSWORD);
            end(IDOK);
            return true;
        }
        if (id == IDCANCEL) {
            ClearItem(handle(), IDC_PASSWORD);
            end(IDCANCEL);
            return true;
        }
        return false;
    }

    std::string prompt_;
    bool retry_;
    std::string& user_;
    std::string& password_;
};

// Closes with IDOK only when the accept callback succeeds; otherwise it stays open for another
// try.
class NewUserDialog : public ui::Dialog {
public:
    NewUserDialog(const std::string& caption, const std::string& prompt, const std::string& user,
                  const AcceptNewUser& accept)
        : caption_(caption), prompt_(prompt), user_(user), accept_(accept)
    {
    }

private:
    bool onInit() override
    {
        SetWindowTextA(handle(), caption_.c_str());
        SetDlgItemTextA(handle(), IDC_PROMPT, prompt_.c_str());
        SendDlgItemMessageA(handle(), IDC_USER, EM_LIMITTEXT, kMaxUserNameLength, 0);
        SendDlgItemMessageA(handle(), IDC_PASSWORD, EM_LIMITTEXT, kMaxPasswordLength, 0);
        SendDlgItemMessageA(handle(), IDC_CONFIRM, EM_LIMITTEXT, kMaxPasswordLength, 0);
        SetDlgItemTextA(handle(), IDC_USER, user_.c_str());
        return true;
    }
    bool onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDCANCEL) {
            ClearItem(handle(), IDC_PASSWORD);
            ClearItem(handle(), IDC_CONFIRM);
            end(IDCANCEL);
            return true;
        }
        if (id != IDOK)
            return false;
        std::string user = ItemText(handle(), IDC_USER);
        std::string password = ItemText(handle(), IDC_PASSWORD);
        std::string confirm = ItemText(handle(), IDC_CONFIRM);
        bool match = password == confirm;
        HRESULT hr = match ? accept_(user, password) : E_UNEXPECTED;
        // The copies are wiped before any message box is shown.
        Wipe(password);
        Wipe(confirm);
        ClearItem(handle(), IDC_PASSWORD);
        ClearItem(handle(), IDC_CONFIRM);
        if (SUCCEEDED(hr)) {
            end(IDOK);
        } else {
            ShowProblem(handle(), match ? DescribeEntryError(hr) : "The two passwords do not match.");
            SetFocus(GetDlgItem(handle(), IDC_PASSWORD));
        }
        return true;
    }

    std::string caption_;
    std::string prompt_;
    std::string user_;
    const AcceptNewUser& accept_;
};

// With askOld false, as used by the manager's set-password button, the old password is not read
// and the callback gets an empty string for it.
class ChangePasswordDialog : public ui::Dialog {
public:
    ChangePasswordDialog(const std::string& user, const AcceptPasswordChange& accept, bool askOld)
        : user_(user), accept_(accept), askOld_(askOld)
    {
    }

private:
    bool onInit() override
    {
        SetDlgItemTextA(handle(), IDC_PROMPT, ("User: " + user_).c_str());
        // Fields that the loaded template lacks are skipped.
        for (int id : {IDC_OLD_PASSWORD, IDC_PASSWORD, IDC_CONFIRM})
            if (GetDlgItem(handle(), id))
                SendDlgItemMessageA(handle(), id, EM_LIMITTEXT, kMaxPasswordLength, 0);
        return true;
    }
    bool onCommand(WORD id, WORD, HWND) override
    {
        if (id == IDCANCEL) {
            ClearAll();
            end(IDCANCEL);
            return true;
        }
        if (id != IDOK)
            return false;
        std::string oldPassword = askOld_ ? ItemText(handle(), IDC_OLD_PASSWORD) : std::string();
        std::string password = ItemText(handle(), IDC_PASSWORD);
        std::string confirm = ItemText(handle(), IDC_CONFIRM);
        bool match = password == confirm;
        HRESULT hr = match ? accept_(oldPassword, password) : E_UNEXPECTED;
        Wipe(oldPassword);
        Wipe(password);
        Wipe(confirm);
        ClearAll();
        if (SUCCEEDED(hr)) {
            end(IDOK);
        } else {
            ShowProblem(handle(), match ? DescribeEntryError(hr) : "The two passwords do not match.");
            // Focus goes back to the first password field for the next try.
            SetFocus(GetDlgItem(handle(), askOld_ ? IDC_OLD_PASSWORD : IDC_PASSWORD));
        }
        return true;
    }
    void ClearAll()
    {
        for (int id : {IDC_OLD_PASSWORD, IDC_PASSWORD, IDC_CONFIRM})
            if (GetDlgItem(handle(), id))
                ClearItem(handle(), id);
    }

    std::string user_;
    const AcceptPasswordChange& accept_;
    bool askOld_;
};

// The manager edits the store as it goes: each tick, addition and removal reaches the store at
// once, and OK and Cancel both only close the dialog.
class UserManagerDialog : public ui::Dialog {
public:
    UserManagerDialog(const std::string& title, bool readOnly, UserStore& store, const std::vector<GrantRow>& rows,
                      const std::string& signedInUser)
        : title_(title), readOnly_(readOnly), store_(store), rows_(rows), signedInUser_(signedInUser)
    {
    }

private:
    // Level 1 shows as View, 2 as Modify, and any other value as Use.
    static const char* LevelName(LONG level) { return level == 1 ? "View" : level == 2 ? "Modify" : "Use"; }

    bool onInit() override
    {
        SetWindowTextA(handle(), title_.c_str());
        HWND grants = GetDlgItem(handle(), IDC_GRANTS);
        ListView_SetExtendedListViewStyle(grants, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 300;
        column.pszText = const_cast<char*>("Privilege");
        SendMessageA(grants, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        column.cx = 80;
        column.pszText = const_cast<char*>("Level");
        SendMessageA(grants, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
        // The index that the insert returns is used to set the Level column of that same item.
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            LVITEMA item = {};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(i);
            item.pszText = const_cast<char*>(rows_[i].text.c_str());
            int index = static_cast<int>(SendMessageA(grants, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
            item.iItem = index;
            item.iSubItem = 1;
            item.pszText = const_cast<char*>(LevelName(rows_[i].level));
            SendMessageA(grants, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
        }
        // At the start the signed-in user is selected.
        FillUsers(signedInUser_);
        // The buttons are only disabled; AnswerNotice and the command handlers check readOnly_
        // again.
        if (readOnly_) {
            for (int id : {IDC_ADD_USER, IDC_REMOVE_USER, IDC_SET_USER_PASSWORD})
                EnableWindow(GetDlgItem(handle(), id), FALSE);
            SetDlgItemTextA(handle(), IDC_NOTE, "You may view these users but not change them.");
        }
        return true;
    }

    // Refills the list from the store and selects the named user, or the first entry when that
    // name is not listed. Then it refreshes the ticks and buttons.
    void FillUsers(const std::string& select)
    {
        HWND list = GetDlgItem(handle(), IDC_USERS);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (const User& user : store_.users())
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(user.name.c_str()));
        LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(select.c_str()));
        // LB_ERR means the name was not found, so the first entry is selected instead.
        SendMessageA(list, LB_SETCURSEL, index == LB_ERR ? 0 : index, 0);
        ShowSelectedUser();
    }

    std::string SelectedUser() const
    {
        HWND list = GetDlgItem(handle(), IDC_USERS);
        LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (index == LB_ERR)
            return {};
        // LB_GETTEXTLEN counts no terminator: one more byte is made for it and dropped after the
        // copy.
        std::string name(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, index, 0)) + 1, '\0');
        SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(name.data()));
        name.resize(name.size() - 1);
        return name;
    }

    // Only the owner sets the owner's password, and a read-only manager nobody's.
    bool MaySetPassword(const User* user) const
    {
        // Without a user, for example when nothing is selected, the answer is false.
        return !readOnly_ && user && (!user->owner || user->name == signedInUser_);
    }

    void ShowSelectedUser()
    {
        std::string name = SelectedUser();
        const User* user = store_.Find(name);
        HWND grants = GetDlgItem(handle(), IDC_GRANTS);
        // Setting the ticks here raises LVN_ITEMCHANGING; filling_ makes AnswerNotice let those
        // changes pass without writing them to the store.
        filling_ = true;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            // With no such user every row is unticked.
            bool held = user && store_.Holds(name, rows_[i].application, rows_[i].privilegeId, rows_[i].level);
            ListView_SetCheckState(grants, static_cast<int>(i), held);
        }
        filling_ = false;
        // The first user (owner) can never be removed, and a read-only manager can remove nobody.
        EnableWindow(GetDlgItem(handle(), IDC_REMOVE_USER), !readOnly_ && user && !user->owner);
        EnableWindow(GetDlgItem(handle(), IDC_SET_USER_PASSWORD), MaySetPassword(user));
        if (!readOnly_)
            SetDlgItemTextA(handle(), IDC_NOTE,
                            user && user->owner ? "The first user holds every privilege and cannot be removed." : "");
    }

    // Every notice is answered, 0 unless a tick is refused.
    bool onNotify(NMHDR* header, LRESULT& result) override
    {
        // The value goes back to the list view as the notice's answer.
        result = AnswerNotice(header);
        return true;
    }

    LRESULT AnswerNotice(NMHDR* header)
    {
        // Only item changes of the grant list made by the user get past here.
        if (header->idFrom != IDC_GRANTS || header->code != LVN_ITEMCHANGING || filling_)
            return 0;
        auto change = reinterpret_cast<NMLISTVIEW*>(header);
        // Only a change of the state image, which is the checkbox, matters; changes of selection
        // or focus pass.
        if (!(change->uChanged & LVIF_STATE) || ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) == 0)
            return 0;
        std::string name = SelectedUser();
        const User* user = store_.Find(name);
        std::size_t row = static_cast<std::size_t>(change->iItem);
        // Answering TRUE to LVN_ITEMCHANGING keeps the checkbox as it was. The owner's ticks and
        // those of a read-only manager never change.
        if (readOnly_ || !user || user->owner || row >= rows_.size())
            return TRUE; // refuse the change
        // With LVS_EX_CHECKBOXES, state image 2 is the ticked box.
        bool checked = (change->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
        const GrantRow& grant = rows_[row];
        LONG levels = store_.GrantOf(name, grant.application, grant.privilegeId);
        // Levels are bits: a stored 1 (View) with the row's level 2 ticked becomes 3, and
        // unticking level 1 from 3 leaves 2.
        levels = checked ? (levels | grant.level) : (levels & ~grant.level);
        store_.SetGrant(name, grant.application, grant.privilegeId, levels);
        return 0;
    }

    bool onCommand(WORD id, WORD code, HWND) override
    {
        switch (id) {
        case IDOK:
        case IDCANCEL:
            end(id);
            return true;
        case IDC_USERS:
            if (code == LBN_SELCHANGE)
                ShowSelectedUser();
            return true;
        case IDC_ADD_USER: {
            std::string added;
            // The name is kept only when the store accepts it, so that FillUsers selects the new
            // user.
            AcceptNewUser accept = [&](const std::string& user, const std::string& password) {
                HRESULT hr = store_.AddUser(user, password);
                if (SUCCEEDED(hr))
                    added = user;
                return hr;
            };
            if (RunNewUserDialog(handle(), "New User", "A new user holds no privilege until you grant it.", "",
                                 accept) == IDOK)
                FillUsers(added);
            return true;
        }
        case IDC_REMOVE_USER: {
            std::string name = SelectedUser();
            // With nothing selected, or with the signed-in user, the command does nothing.
            if (name.empty() || name == signedInUser_)
                return true;
            std::string question = "Remove the user \"" + name + "\"?";
            if (MessageBoxA(handle(), question.c_str(), title_.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                HRESULT hr = store_.RemoveUser(name);
                if (FAILED(hr))
                    ShowProblem(handle(), DescribeEntryError(hr));
                // The list is rebuilt whether the removal worked or not, and the signed-in user is
                // selected again.
                FillUsers(signedInUser_);
            }
            return true;
        }
        case IDC_SET_USER_PASSWORD: {
            std::string name = SelectedUser();
            const User* user = store_.Find(name);
            // The disabled button alone does not keep the command from arriving.
            if (!MaySetPassword(user))
                return true;
            // The old password is ignored; this dialog runs with askOld false.
            AcceptPasswordChange accept = [&](const std::string&, const std::string& password) {
                return store_.SetPassword(name, password);
            };
            ChangePasswordDialog dialog(name, accept, false);
            // The outcome is not needed: a new password changes nothing that the manager shows.
            dialog.doModal(g_resources, IDD_SET_PASSWORD, handle());
            return true;
        }
        default:
            return false;
        }
    }

    std::string title_;
    bool readOnly_;
    UserStore& store_;
    const std::vector<GrantRow>& rows_;
    std::string signedInUser_;
    bool filling_ = false;
};

} // namespace

void SetResourceModule(HINSTANCE module)
{
    g_resources = module;
}

std::string DescribeEntryError(HRESULT hr)
{
    // Maps the store's failures to the texts the dialogs show; any other code gets the general
    // message.
    if (hr == E_INVALIDARG)
        return "User names have 1 to 20 characters without blanks at either end; passwords have 6 to 22 "
               "characters.";
    if (hr == HRESULT_FROM_WIN32(ERROR_USER_EXISTS))
        return "A user with this name already exists.";
    if (hr == HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD))
        return "The old password is not correct.";
    if (hr == E_ACCESSDENIED)
        return "The first user cannot be removed.";
    return "The change could not be made.";
}

INT_PTR RunSignInDialog(HWND owner, const std::string& prompt, bool retry, std::string& user, std::string& password)
{
    SignInDialog dialog(prompt, retry, user, password);
    return dialog.doModal(g_resources, IDD_SIGN_IN, owner);
}

INT_PTR RunNewUserDialog(HWND owner, const std::string& caption, const std::string& prompt,
                         const std::string& suggestedUser, const AcceptNewUser& accept)
{
    NewUserDialog dialog(caption, prompt, suggestedUser, accept);
    return dialog.doModal(g_resources, IDD_NEW_USER, owner);
}

INT_PTR RunChangePasswordDialog(HWND owner, const std::string& user, const AcceptPasswordChange& accept)
{
    ChangePasswordDialog dialog(user, accept, true);
    return dialog.doModal(g_resources, IDD_CHANGE_PASSWORD, owner);
}

INT_PTR RunUserManagerDialog(HWND owner, const std::string& title, bool readOnly, UserStore& store,
                             const std::vector<GrantRow>& rows, const std::string& signedInUser)
{
    // The manager's template holds a list view, whose window class this call registers before the
    // dialog is created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    UserManagerDialog dialog(title, readOnly, store, rows, signedInUser);
    return dialog.doModal(g_resources, IDD_USER_MANAGER, owner);
}

} // namespace privilege
