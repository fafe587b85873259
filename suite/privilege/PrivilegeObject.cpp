/*
 * Implements IPrivilegeObject and IPrivilegeAdmin on one object. It loads a user store from a file
 * of an IFileStorage, signs users in through dialogs or scripted answers, answers privilege checks
 * for the signed-in user, and writes the store back. Load must succeed before most other calls. It
 * remembers the storage, the name and the exact file content in known_, and SaveTo compares
 * against that so it does not overwrite a file someone else changed. signedInUser_ is cleared by
 * each Load, and admin changes need the manage-users privilege at the Modify level.
 */
#include "suite/privilege/PrivilegeObject.h"

#include <cstring>

#include "outside/ConsolePrivilegeIds.h"
#include "outside/IPrivilegeObject.h"
#include "suite/privilege/ScriptedAnswers.h"

namespace privilege {

// Shared with the class factory's lock. Each object holds one reference from its construction to
// its destruction.
LONG g_moduleReferences = 0;

namespace {

// Load flag: a missing file is taken as an empty store instead of an error.
constexpr LONG kLoadMayBeMissing = 1;
// Reading stops with ERROR_FILE_TOO_LARGE once a file passes 4 MiB.
constexpr DWORD kMaxFileSize = 4 * 1024 * 1024;
// The size assumed for callers' name buffers, terminator included.
constexpr std::size_t kNameBufferSize = 260;

// Returned for every refused sign-in, whether the name is unknown or the password is wrong.
const HRESULT kLogonFailure = HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE);
// The file was written by someone else after this instance read it.
const HRESULT kChangedElsewhere = HRESULT_FROM_WIN32(ERROR_FILE_INVALID);

// clear alone keeps the characters in the string's buffer, so they are overwritten first.
void Wipe(std::string& text)
{
    if (!text.empty())
        SecureZeroMemory(text.data(), text.size());
    text.clear();
}

// Never reads past limit characters, so an unterminated buffer is not overrun. A null pointer
// gives an empty string.
std::string Bounded(const char* text, std::size_t limit)
{
    if (!text)
        return {};
    return std::string(text, strnlen(text, limit));
}

// Truncates to size - 1 and always terminates, so size must be at least 1. For example, size 260
// and a 300-character name copy 259 characters and put '\0' at index 259.
void CopyName(const std::string& name, char* buffer, std::size_t size)
{
    std::size_t length = name.size() < size - 1 ? name.size() : size - 1;
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
}

bool IsMissingFile(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// Reads a whole file of the storage. S_FALSE when it does not exist.
HRESULT ReadWholeFile(IFileStorage* storage, const char* name, std::string& content)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    HRESULT hr = storage->Open(name, GENERIC_READ, &handle);
    // A missing file gives S_FALSE. A success that yields no valid handle gives E_FAIL.
    if (FAILED(hr) || handle == INVALID_HANDLE_VALUE)
        return IsMissingFile(hr) ? S_FALSE : (FAILED(hr) ? hr : E_FAIL);
    content.clear();
    char block[4096];
    for (;;) {
        DWORD count = 0;
        hr = storage->Read(handle, block, sizeof block, &count);
        // A read of zero bytes is the end of the file. A failed read ends the loop, and its code
        // is returned after closing.
        if (FAILED(hr) || count == 0)
            break;
        // Checked before appending, so content never grows beyond the limit.
        if (content.size() + count > kMaxFileSize) {
            hr = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
            break;
        }
        content.append(block, count);
    }
    // The file is closed even after a read error. The read error takes precedence over a close
    // error.
    HRESULT closed = storage->Close(handle);
    if (FAILED(hr))
        return hr;
    return FAILED(closed) ? closed : S_OK;
}

} // namespace

PrivilegeObject::PrivilegeObject()
{
    InterlockedIncrement(&g_moduleReferences);
}

PrivilegeObject::~PrivilegeObject()
{
    InterlockedDecrement(&g_moduleReferences);
}

HRESULT PrivilegeObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // IUnknown is answered through the IPrivilegeObject base, so every request for IUnknown yields
    // the same pointer.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrivilegeObject)) {
        *object = static_cast<IPrivilegeObject*>(this);
    } else if (IsEqualIID(iid, IID_IPrivilegeAdmin)) {
        *object = static_cast<IPrivilegeAdmin*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG PrivilegeObject::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG PrivilegeObject::Release()
{
    LONG left = InterlockedDecrement(&references_);
    // Past this point the object may be gone, so only the local count is returned.
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT PrivilegeObject::Load(IFileStorage* storage, const char* fileName, LONG flags)
{
    if (!storage || !fileName)
        return E_POINTER;
    std::string content;
    HRESULT hr = ReadWholeFile(storage, fileName, content);
    if (FAILED(hr))
        return hr;
    UserStore store;
    // S_FALSE from ReadWholeFile means the file does not exist.
    if (hr == S_FALSE) {
        // A location without the file has no users yet; the first sign-in makes one.
        if (!(flags & kLoadMayBeMissing))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    } else {
        auto parsed = UserStore::Parse(content);
        if (!parsed)
            return HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
        store = std::move(*parsed);
    }
    // Members change only after the read and parse have both succeeded, so a failing Load leaves
    // the previous data and signed-in user in place.
    store_ = std::move(store);
    storage_ = storage;
    fileName_ = fileName;
    // nullopt records that the file was absent, which SaveTo keeps apart from an empty file.
    known_ = hr == S_FALSE ? std::nullopt : std::optional<std::string>(std::move(content));
    loaded_ = true;
    // Other data, other users: nobody is signed in to it yet.
    signedInUser_.clear();
    lastSignInRefused_ = false;
    return S_OK;
}

HRESULT PrivilegeObject::SaveTo(IFileStorage* storage, const std::string& fileName)
{
    // Only the file this instance loaded is checked for outside changes. It is the same storage
    // pointer with the name compared without regard to case.
    const bool home = storage == storage_ && lstrcmpiA(fileName.c_str(), fileName_.c_str()) == 0;
    if (home) {
        std::string current;
        HRESULT read = ReadWholeFile(storage, fileName.c_str(), current);
        if (FAILED(read))
            return read;
        std::optional<std::string> now;
        if (read != S_FALSE)
            now = std::move(current);
        // Compares both presence and content. For example, a file absent at load that has been
        // created since gives kChangedElsewhere.
        if (now != known_)
            return kChangedElsewhere;
    }
    std::string content = store_.Serialize();
    HANDLE handle = INVALID_HANDLE_VALUE;
    HRESULT hr = storage->Open(fileName.c_str(), GENERIC_WRITE, &handle);
    if (FAILED(hr))
        return hr;
    if (handle == INVALID_HANDLE_VALUE)
        return E_FAIL;
    hr = storage->Write(handle, content.data(), static_cast<DWORD>(content.size()));
    // Closing commits the file; its answer counts as much as the write's.
    HRESULT closed = storage->Close(handle);
    if (FAILED(hr))
        return hr;
    // known_ follows only a committed write to the home file, so the next save compares against
    // what this instance wrote.
    if (SUCCEEDED(closed) && home)
        known_ = std::move(content);
    return closed;
}

HRESULT PrivilegeObject::Save(IFileStorage* storage, const char* fileName)
{
    if (!storage || !fileName)
        return E_POINTER;
    if (!loaded_)
        return E_UNEXPECTED;
    return SaveTo(storage, fileName);
}

HRESULT PrivilegeObject::CreateFirstUser(HWND owner, const std::string& prompt, std::string& user,
                                         std::string& password)
{
    // The first user is built in a separate store and swapped in only for the save.
    UserStore candidate;
    HRESULT added = E_FAIL;
    // A scripted answer replaces the dialog: Cancel gives E_ABORT, Fail gives E_FAIL, and any
    // other kind supplies the user and password.
    if (auto script = ReadScriptedAnswer()) {
        if (script->kind == ScriptedAnswer::Kind::Cancel)
            return E_ABORT;
        if (script->kind == ScriptedAnswer::Kind::Fail)
            return E_FAIL;
        added = candidate.AddUser(script->user, script->password);
        if (FAILED(added))
            return added;
        user = script->user;
        password = script->password;
    } else {
        // A failure returned here keeps the dialog open. Only accepted entries are copied out to
        // the caller.
        AcceptNewUser accept = [&](const std::string& name, const std::string& secret) {
            HRESULT hr = candidate.AddUser(name, secret);
            if (SUCCEEDED(hr)) {
                user = name;
                password = secret;
            }
            return hr;
        };
        std::string text = prompt.empty() ? std::string() : prompt + "\n";
        text += "No console user exists here yet. Choose the first user, who holds every privilege.";
        INT_PTR result = RunNewUserDialog(owner, "Create the First User", text, user, accept);
        if (result == IDCANCEL)
            return E_ABORT;
        if (result != IDOK)
            return E_FAIL;
    }
    // Only a first user that reached the storage counts: otherwise the next start
    // would ask for one again.
    std::swap(store_, candidate);
    HRESULT saved = SaveTo(storage_, fileName_);
    // Swapping back on any failure leaves store_ empty again and drops the candidate.
    if (FAILED(saved))
        std::swap(store_, candidate);
    if (saved == kChangedElsewhere) {
        // Someone made the location's users meanwhile: the next sign-in is against them.
        std::string name = fileName_;
        // The name is copied because Load assigns fileName_ from its argument. The reload also
        // clears signedInUser_, and the caller still gets kChangedElsewhere.
        Load(storage_, name.c_str(), kLoadMayBeMissing);
    }
    return saved;
}

HRESULT PrivilegeObject::SignInExisting(HWND owner, const std::string& prompt, std::string& user, std::string& password)
{
    if (auto script = ReadScriptedAnswer()) {
        if (script->kind == ScriptedAnswer::Kind::Cancel)
            return E_ABORT;
        if (script->kind == ScriptedAnswer::Kind::Fail)
            return E_FAIL;
        user = script->user;
        password = script->password;
    } else {
        // lastSignInRefused_ makes the dialog show the note that the previous attempt was refused.
        INT_PTR result = RunSignInDialog(owner, prompt, lastSignInRefused_, user, password);
        if (result == IDCANCEL)
            return E_ABORT;
        if (result != IDOK)
            return E_FAIL;
    }
    // Scripted and typed answers are verified alike. The outcome is kept for the next prompt.
    lastSignInRefused_ = !store_.VerifyPassword(user, password);
    return lastSignInRefused_ ? kLogonFailure : S_OK;
}

HRESULT PrivilegeObject::SignIn(char* userBuffer, HWND owner, const char* prompt, SignedInUser* signedIn)
{
    if (!loaded_)
        return E_UNEXPECTED;
    // At most 259 characters are read from the caller's buffer. A null buffer gives an empty
    // suggested name.
    std::string user = Bounded(userBuffer, kNameBufferSize - 1);
    std::string promptText = Bounded(prompt, 1024);
    std::string password;
    HRESULT hr = S_OK;
    // An empty store makes the first user in place of a sign-in.
    if (store_.empty()) {
        hr = CreateFirstUser(owner, promptText, user, password);
    } else {
        hr = SignInExisting(owner, promptText, user, password);
    }
    if (FAILED(hr)) {
        Wipe(password);
        return hr;
    }
    // The name is taken from the store's record instead of the caller's typing.
    signedInUser_ = store_.Find(user)->name;
    if (userBuffer)
        CopyName(signedInUser_, userBuffer, kNameBufferSize);
    if (signedIn) {
        // The whole structure is zeroed, so no stale bytes remain beyond the copied strings.
        SecureZeroMemory(signedIn, sizeof *signedIn);
        CopyName(signedInUser_, signedIn->userName, sizeof signedIn->userName);
        CopyName(password, signedIn->password, sizeof signedIn->password);
    }
    Wipe(password);
    return S_OK;
}

// Switches the signed-in user without a dialog. On a refused password, signedInUser_ stays as it
// was.
HRESULT PrivilegeObject::SetSignedInUser(const char* userName, const char* password, LONG)
{
    if (!userName || !password)
        return E_POINTER;
    if (!loaded_)
        return E_UNEXPECTED;
    std::string name = Bounded(userName, kNameBufferSize);
    std::string secret = Bounded(password, kNameBufferSize);
    bool valid = store_.VerifyPassword(name, secret);
    Wipe(secret);
    if (!valid)
        return kLogonFailure;
    signedInUser_ = store_.Find(name)->name;
    return S_OK;
}

HRESULT PrivilegeObject::GetSignedInUserName(char* buffer)
{
    if (!buffer)
        return E_POINTER;
    // The buffer is emptied first, so a failure leaves an empty string in it.
    buffer[0] = '\0';
    if (signedInUser_.empty())
        return E_FAIL;
    CopyName(signedInUser_, buffer, kNameBufferSize);
    return S_OK;
}

HRESULT PrivilegeObject::CheckPrivilege(LONG application, LONG privilegeId, LONG level, LONG)
{
    // A check with no data loaded or nobody signed in is a denial, not an error.
    if (!loaded_ || signedInUser_.empty())
        return E_ACCESSDENIED;
    // The level must be exactly one of the three levels. A combination of bits is rejected.
    if (level != PrivilegeView && level != PrivilegeModify && level != PrivilegeUse)
        return E_INVALIDARG;
    return store_.Holds(signedInUser_, application, privilegeId, level) ? S_OK : E_ACCESSDENIED;
}

HRESULT PrivilegeObject::RegisterPrivilege(const PrivilegeDefinition* definition)
{
    if (!definition)
        return E_POINTER;
    // The two level sets are joined and masked with kAllLevels. The name is bounded by its field's
    // size, so an unterminated name is not overrun.
    Registered row{definition->application, definition->privilegeId, Bounded(definition->name, sizeof definition->name),
                   (definition->firstLevels | definition->secondLevels) & kAllLevels};
    // Registering the same application and id again replaces the earlier row in place.
    for (Registered& existing : registered_) {
        if (existing.application == row.application && existing.privilegeId == row.privilegeId) {
            existing = row;
            return S_OK;
        }
    }
    registered_.push_back(row);
    return S_OK;
}

HRESULT PrivilegeObject::SetApplication(LONG application, const char* name)
{
    // Application 0 makes GrantRows list every application's privileges.
    application_ = application;
    applicationName_ = Bounded(name, kNameBufferSize);
    return S_OK;
}

HRESULT PrivilegeObject::ChangePassword(const char* userName, HWND owner)
{
    if (!userName)
        return E_POINTER;
    if (!loaded_ || signedInUser_.empty())
        return E_UNEXPECTED;
    // Only one's own password: the user manager sets other users' passwords.
    const User* user = store_.Find(Bounded(userName, kNameBufferSize));
    // An unknown name and another user's name are both refused.
    if (!user || user->name != signedInUser_)
        return E_ACCESSDENIED;
    std::string name = user->name;
    // The old password is checked before each change. A wrong one returns ERROR_INVALID_PASSWORD,
    // and the dialog reports it.
    AcceptPasswordChange accept = [&](const std::string& oldPassword, const std::string& newPassword) {
        if (!store_.VerifyPassword(name, oldPassword))
            return HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD);
        return store_.SetPassword(name, newPassword);
    };
    if (auto script = ReadScriptedAnswer()) {
        if (script->kind == ScriptedAnswer::Kind::Cancel)
            return E_ABORT;
        if (script->kind == ScriptedAnswer::Kind::Fail)
            return E_FAIL;
        // In a scripted answer, password holds the old password and newPassword the new one.
        return accept(script->password, script->newPassword);
    }
    INT_PTR result = RunChangePasswordDialog(owner, name, accept);
    if (result == IDCANCEL)
        return E_ABORT;
    return result == IDOK ? S_OK : E_FAIL;
}

bool PrivilegeObject::MayManageUsers(LONG level) const
{
    // Nobody signed in means no right to manage users.
    return !signedInUser_.empty() && store_.Holds(signedInUser_, kConsoleApplicationId, kPrivManageUsers, level);
}

std::vector<GrantRow> PrivilegeObject::GrantRows() const
{
    std::vector<GrantRow> rows;
    for (const Registered& row : registered_) {
        if (application_ != 0 && row.application != application_)
            continue;
        // Each set level bit becomes its own row. For example, levels 5 gives rows for level 1 and
        // level 4.
        for (LONG level : {1L, 2L, 4L})
            if (row.levels & level)
                rows.push_back({row.application, row.privilegeId, level, row.name});
    }
    return rows;
}

HRESULT PrivilegeObject::ShowUserManager(HWND owner, const char* title, BOOL readOnly)
{
    if (!loaded_ || signedInUser_.empty())
        return E_UNEXPECTED;
    // Modify allows editing and View alone opens the manager read-only. Holding neither is a
    // denial.
    bool mayEdit = MayManageUsers(PrivilegeModify);
    if (!mayEdit && !MayManageUsers(PrivilegeView))
        return E_ACCESSDENIED;
    bool viewOnly = readOnly || !mayEdit;
    if (auto script = ReadScriptedAnswer()) {
        if (script->kind == ScriptedAnswer::Kind::Cancel)
            return E_ABORT;
        // A scripted answer neither opens the dialog nor changes the store.
        return script->kind == ScriptedAnswer::Kind::Ok ? S_OK : E_FAIL;
    }
    // Edits go to a copy, which replaces store_ only after IDOK when editing was allowed.
    UserStore working = store_;
    // Without a title, the caption is the application's name followed by " Users".
    std::string caption = title ? Bounded(title, kNameBufferSize) : applicationName_ + " Users";
    INT_PTR result = RunUserManagerDialog(owner, caption, viewOnly, working, GrantRows(), signedInUser_);
    if (result == IDCANCEL)
        return E_ABORT;
    if (result != IDOK)
        return E_FAIL;
    if (!viewOnly)
        store_ = std::move(working);
    return S_OK;
}

HRESULT PrivilegeObject::HasUsers()
{
    if (!loaded_)
        return E_UNEXPECTED;
    return store_.empty() ? S_FALSE : S_OK;
}

HRESULT PrivilegeObject::CheckAdminChange() const
{
    if (!loaded_)
        return E_UNEXPECTED;
    return MayManageUsers(PrivilegeModify) ? S_OK : E_ACCESSDENIED;
}

HRESULT PrivilegeObject::AddUser(const char* userName, const char* password)
{
    if (!userName || !password)
        return E_POINTER;
    if (!loaded_)
        return E_UNEXPECTED;
    // An empty location takes its first user from whoever sets it up.
    if (!store_.empty() && !MayManageUsers(PrivilegeModify))
        return E_ACCESSDENIED;
    std::string secret = Bounded(password, kNameBufferSize);
    HRESULT hr = store_.AddUser(Bounded(userName, kNameBufferSize), secret);
    Wipe(secret);
    return hr;
}

HRESULT PrivilegeObject::RemoveUser(const char* userName)
{
    if (!userName)
        return E_POINTER;
    HRESULT hr = CheckAdminChange();
    if (FAILED(hr))
        return hr;
    const User* user = store_.Find(Bounded(userName, kNameBufferSize));
    // The signed-in user cannot remove their own account.
    if (user && user->name == signedInUser_)
        return E_ACCESSDENIED;
    return store_.RemoveUser(Bounded(userName, kNameBufferSize));
}

HRESULT PrivilegeObject::SetUserPassword(const char* userName, const char* password)
{
    if (!userName || !password)
        return E_POINTER;
    HRESULT hr = CheckAdminChange();
    if (FAILED(hr))
        return hr;
    // Whoever may manage users must still not take the owner's account over.
    const User* user = store_.Find(Bounded(userName, kNameBufferSize));
    // Only the owner may change the owner's own password.
    if (user && user->owner && user->name != signedInUser_)
        return E_ACCESSDENIED;
    std::string secret = Bounded(password, kNameBufferSize);
    hr = store_.SetPassword(Bounded(userName, kNameBufferSize), secret);
    Wipe(secret);
    return hr;
}

HRESULT PrivilegeObject::SetGrant(const char* userName, LONG application, LONG privilegeId, LONG levels)
{
    if (!userName)
        return E_POINTER;
    HRESULT hr = CheckAdminChange();
    if (FAILED(hr))
        return hr;
    // A levels value of 0 takes the privilege away.
    return store_.SetGrant(Bounded(userName, kNameBufferSize), application, privilegeId, levels);
}

} // namespace privilege
