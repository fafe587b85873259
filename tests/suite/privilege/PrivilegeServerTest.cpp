// The privilege server DLL through COM, its dialogs answered by script.

#include <cstring>
#include <vector>

#include "tests/suite/privilege/PrivilegeTestSupport.h"
#include "tests/support/MemoryStorage.h"

namespace {

using vos_test::MemoryStorage;

constexpr char kOwner[] = "Admin";
constexpr char kOwnerPassword[] = "Owner-Secret-41";
constexpr char kClerk[] = "Clerk";
constexpr char kClerkPassword[] = "clerk-pass-77";
// This is the HRESULT every test expects for a wrong name or password.
const HRESULT kLogonFailure = HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE);

class PrivilegeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unlike the dialog tests, this fixture leaves the dialogs to ScriptedAnswer, whose text
        // is ok:name:password, cancel or fail.
        RegisterPrivilegeServer();
        ASSERT_EQ(S_OK, CreatePrivilegeObject(object_));
    }

    // A location whose owner is Admin and whose Clerk may save settings (1 at
    // modify), view the storage settings (4 at view) and view the users (7 at view).
    void MakeLocationWithClerk()
    {
        ASSERT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
        {
            // The answer lives only for this block, so no script is active when the admin calls
            // below run.
            ScriptedAnswer answer(std::string("ok:") + kOwner + ":" + kOwnerPassword);
            char user[260] = "Admin";
            ASSERT_EQ(S_OK, object_->SignIn(user, nullptr, "Connecting to Local Computer", nullptr));
        }
        ComPtr<IPrivilegeAdmin> admin;
        ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
        ASSERT_EQ(S_OK, admin->AddUser(kClerk, kClerkPassword));
        ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 1, PrivilegeModify));
        ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 4, PrivilegeView));
        ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 7, PrivilegeView));
        // Fresh instances and SignInFresh read what this Save writes.
        ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    }

    // A fresh instance over the same storage, signed in as user.
    HRESULT SignInFresh(ComPtr<IPrivilegeObject>& fresh, const char* user, const char* password)
    {
        HRESULT hr = CreatePrivilegeObject(fresh);
        if (FAILED(hr))
            return hr;
        hr = fresh->Load(&storage_, kPrivilegeDataFile, 1);
        if (FAILED(hr))
            return hr;
        ScriptedAnswer answer(std::string("ok:") + user + ":" + password);
        char buffer[260] = {};
        return fresh->SignIn(buffer, nullptr, "Connecting to Local Computer", nullptr);
    }

    ComApartment apartment_;
    MemoryStorage storage_;
    ComPtr<IPrivilegeObject> object_;
};

TEST_F(PrivilegeServerTest, UnlistedSlotsAnswerNotImplemented)
{
    // Interface slots the server leaves unused answer E_NOTIMPL rather than doing anything.
    EXPECT_EQ(E_NOTIMPL, object_->Unused6());
    EXPECT_EQ(E_NOTIMPL, object_->Unused23());
}

TEST_F(PrivilegeServerTest, Load_MissingFileLoadsEmptyOnlyWithFlag1)
{
    // Flag 0 turns a missing file into ERROR_FILE_NOT_FOUND; only flag 1 accepts it as an empty
    // location.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), object_->Load(&storage_, kPrivilegeDataFile, 0));
    EXPECT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
    // S_FALSE from HasUsers means the empty location has no users yet.
    EXPECT_EQ(S_FALSE, admin->HasUsers());
    EXPECT_TRUE(storage_.files.empty()); // loading writes nothing
}

TEST_F(PrivilegeServerTest, Load_DamagedFileIsRefusedAndNeverReadsAsEmpty)
{
    MakeLocationWithClerk();
    const std::string good = storage_.files[kPrivilegeDataFile];
    // Each text breaks the file a different way: it is empty, has another header, is cut at its
    // end, is cut ten characters into the line after the header, holds bad hex, has a grant for an
    // unknown user, or has an unknown record.
    const std::vector<std::string> damaged = {
        "",
        "VOSPRIV 2\n",
        good.substr(0, good.size() - 1),           // last line cut
        good.substr(0, good.find('\n') + 10),      // cut inside the first user
        "VOSPRIV 1\nuser\tX\t1\t100000\tzz\tzz\n", // bad hex
        good + "grant\tNobody\t10\t1\t2\n",        // grant of an unknown user
        good + "unknown\trecord\n",
    };
    for (const std::string& text : damaged) {
        storage_.files[kPrivilegeDataFile] = text;
        ComPtr<IPrivilegeObject> fresh;
        ASSERT_EQ(S_OK, CreatePrivilegeObject(fresh));
        EXPECT_LT(fresh->Load(&storage_, kPrivilegeDataFile, 1), 0) << text;
        // If the instance treated the damaged data as empty, this script would create a new owner.
        // E_UNEXPECTED shows that SignIn refuses outright after a failed Load.
        ScriptedAnswer answer("ok:Intruder:intruder-1");
        char user[260] = {};
        EXPECT_EQ(E_UNEXPECTED, fresh->SignIn(user, nullptr, "", nullptr)) << text;
    }
}

TEST_F(PrivilegeServerTest, FirstSignIn_MakesTheOwnerAndWritesTheFileAtOnce)
{
    ASSERT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
    ScriptedAnswer answer(std::string("ok:") + kOwner + ":" + kOwnerPassword);
    char user[260] = "Admin";
    ASSERT_EQ(S_OK, object_->SignIn(user, nullptr, "Connecting to Local Computer", nullptr));
    char name[260] = {};
    ASSERT_EQ(S_OK, object_->GetSignedInUserName(name));
    EXPECT_STREQ(name, kOwner);
    // The file exists without any Save, because the first sign-in writes it at once.
    ASSERT_EQ(1u, storage_.files.count(kPrivilegeDataFile));
    // The next start signs in against what was written.
    ComPtr<IPrivilegeObject> fresh;
    EXPECT_EQ(S_OK, SignInFresh(fresh, kOwner, kOwnerPassword));
}

TEST_F(PrivilegeServerTest, FirstSignIn_ThatCannotBeWrittenMakesNoUser)
{
    ASSERT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
    // The storage is told to fail while closing the write, which shows up as ERROR_DISK_FULL.
    storage_.failing = "close-write";
    ScriptedAnswer answer(std::string("ok:") + kOwner + ":" + kOwnerPassword);
    char user[260] = {};
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_DISK_FULL), object_->SignIn(user, nullptr, "", nullptr));
    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
    EXPECT_EQ(S_FALSE, admin->HasUsers());
    // The buffer starts as "x" to show that a failed lookup still empties the name.
    char name[260] = "x";
    EXPECT_EQ(E_FAIL, object_->GetSignedInUserName(name));
    EXPECT_STREQ(name, "");
}

TEST_F(PrivilegeServerTest, FirstSignIn_RefusesAShortPassword)
{
    ASSERT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
    ScriptedAnswer answer("ok:Admin:abc");
    char user[260] = {};
    EXPECT_EQ(E_INVALIDARG, object_->SignIn(user, nullptr, "", nullptr));
    // A refused password writes nothing at all.
    EXPECT_TRUE(storage_.files.empty());
}

struct SignInCase {
    const char* script;
    HRESULT expected;
    // On success both GetSignedInUserName and the SignIn buffer must equal this name.
    const char* signedIn; // nullptr: nobody
};

TEST_F(PrivilegeServerTest, SignIn_AnswersByTheEntries)
{
    MakeLocationWithClerk();
    // Names match without regard to case while passwords match exactly; a script that cannot be
    // read counts as a failed dialog.
    const SignInCase cases[] = {
        {"ok:Clerk:clerk-pass-77", S_OK, "Clerk"},
        {"ok:clerk:clerk-pass-77", S_OK, "Clerk"}, // names ignore case, the stored spelling is reported
        {"ok:Clerk:clerk-pass-78", kLogonFailure, nullptr},
        {"ok:Clerk:CLERK-PASS-77", kLogonFailure, nullptr},
        {"ok:Nobody:clerk-pass-77", kLogonFailure, nullptr},
        {"cancel", E_ABORT, nullptr},
        {"fail", E_FAIL, nullptr},
        {"garbage", E_FAIL, nullptr},
    };
    for (const SignInCase& c : cases) {
        ComPtr<IPrivilegeObject> fresh;
        ASSERT_EQ(S_OK, CreatePrivilegeObject(fresh));
        ASSERT_EQ(S_OK, fresh->Load(&storage_, kPrivilegeDataFile, 1));
        ScriptedAnswer answer(c.script);
        // The "Admin" already in the buffer is only offered; on success it is overwritten with the
        // stored name.
        char user[260] = "Admin";
        EXPECT_EQ(c.expected, fresh->SignIn(user, nullptr, "Connecting to Local Computer", nullptr)) << c.script;
        char name[260] = {};
        if (c.signedIn) {
            EXPECT_EQ(S_OK, fresh->GetSignedInUserName(name)) << c.script;
            EXPECT_STREQ(name, c.signedIn) << c.script;
            EXPECT_STREQ(user, c.signedIn) << c.script;
        } else {
            EXPECT_EQ(E_FAIL, fresh->GetSignedInUserName(name)) << c.script;
            // On a failed sign-in the instance holds no one, so even a privilege Clerk was granted
            // is denied.
            EXPECT_EQ(E_ACCESSDENIED, fresh->CheckPrivilege(kConsoleApplicationId, 1, PrivilegeModify, 0)) << c.script;
        }
    }
}

TEST_F(PrivilegeServerTest, SignIn_FillsTheRecordThatAnotherInstanceAccepts)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> attach;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(attach));
    ASSERT_EQ(S_OK, attach->Load(&storage_, kPrivilegeDataFile, 1));
    SignedInUser record;
    // Filling the record with 0xCC first means a name or password without a terminator would make
    // the string checks fail.
    std::memset(&record, 0xCC, sizeof record);
    {
        ScriptedAnswer answer("ok:Clerk:clerk-pass-77");
        char user[260] = {};
        ASSERT_EQ(S_OK, attach->SignIn(user, nullptr, "Connecting to Local Computer", &record));
    }
    const auto bytes = reinterpret_cast<const char*>(&record);
    // The name must sit at byte offset 4 of the record and the password at offset 25.
    EXPECT_STREQ(bytes + 4, kClerk);
    EXPECT_STREQ(bytes + 25, kClerkPassword);

    ComPtr<IPrivilegeObject> console;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(console));
    ASSERT_EQ(S_OK, console->Load(&storage_, kPrivilegeDataFile, 1));
    // A second instance accepts the name and password from the record, and this is how a console
    // takes over a sign-in.
    EXPECT_EQ(S_OK, console->SetSignedInUser(record.userName, record.password, 1));
    char name[260] = {};
    EXPECT_EQ(S_OK, console->GetSignedInUserName(name));
    EXPECT_STREQ(name, kClerk);
    EXPECT_EQ(S_OK, console->CheckPrivilege(kConsoleApplicationId, 1, PrivilegeModify, 0));
}

TEST_F(PrivilegeServerTest, SetSignedInUser_VerifiesThePassword)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> fresh;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(fresh));
    // With nothing loaded there are no users to check against, so the call is refused as
    // E_UNEXPECTED.
    EXPECT_EQ(E_UNEXPECTED, fresh->SetSignedInUser(kOwner, kOwnerPassword, 1)); // nothing loaded yet
    ASSERT_EQ(S_OK, fresh->Load(&storage_, kPrivilegeDataFile, 1));
    EXPECT_EQ(kLogonFailure, fresh->SetSignedInUser(kOwner, "Owner-Secret-42", 1));
    EXPECT_EQ(kLogonFailure, fresh->SetSignedInUser("Nobody", kOwnerPassword, 1));
    EXPECT_EQ(kLogonFailure, fresh->SetSignedInUser(kOwner, "", 1));
    char name[260] = {};
    // None of the failed attempts left anyone signed in.
    EXPECT_EQ(E_FAIL, fresh->GetSignedInUserName(name));
    EXPECT_EQ(E_ACCESSDENIED, fresh->CheckPrivilege(kConsoleApplicationId, 1, PrivilegeModify, 0));
    EXPECT_EQ(S_OK, fresh->SetSignedInUser(kOwner, kOwnerPassword, 1));
    EXPECT_EQ(S_OK, fresh->CheckPrivilege(kConsoleApplicationId, 1, PrivilegeModify, 0));
}

TEST_F(PrivilegeServerTest, Load_SignsTheInstanceOut)
{
    MakeLocationWithClerk();
    ASSERT_EQ(S_OK, object_->CheckPrivilege(kConsoleApplicationId, 1, PrivilegeModify, 0));
    // Loading again drops the owner who was signed in.
    ASSERT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
    EXPECT_EQ(E_ACCESSDENIED, object_->CheckPrivilege(kConsoleApplicationId, 1, PrivilegeModify, 0));
}

struct CheckCase {
    LONG privilege;
    LONG level;
    bool granted;
};

TEST_F(PrivilegeServerTest, CheckPrivilege_GrantsExactlyTheGivenLevels)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    // Privileges 2, 3, 9, 10 and 14 were never granted to Clerk, and granted ones answer only at
    // the level given in MakeLocationWithClerk.
    const CheckCase cases[] = {
        {1, PrivilegeModify, true},  {1, PrivilegeView, false}, {2, PrivilegeView, false},
        {3, PrivilegeModify, false}, {4, PrivilegeView, true},  {4, PrivilegeModify, false},
        {6, PrivilegeView, true}, // no row of its own: answered by privilege 4
        {6, PrivilegeModify, false}, {7, PrivilegeView, true},  {7, PrivilegeModify, false},
        {9, PrivilegeUse, false},    {10, PrivilegeUse, false}, {14, PrivilegeUse, false},
    };
    // Only the sign of the HRESULT is checked, so any success or failure code passes.
    for (const CheckCase& c : cases) {
        HRESULT hr = clerk->CheckPrivilege(kConsoleApplicationId, c.privilege, c.level, 0);
        if (c.granted)
            EXPECT_GE(hr, 0) << c.privilege << "/" << c.level;
        else
            EXPECT_LT(hr, 0) << c.privilege << "/" << c.level;
    }
    // Another application's privilege of the same number is another privilege.
    EXPECT_LT(clerk->CheckPrivilege(11, 1, PrivilegeModify, 0), 0);
    // A level is one bit.
    EXPECT_LT(clerk->CheckPrivilege(kConsoleApplicationId, 1, PrivilegeView | PrivilegeModify, 0), 0);
    // Level 0 names no level and is refused.
    EXPECT_LT(clerk->CheckPrivilege(kConsoleApplicationId, 1, 0, 0), 0);
}

TEST_F(PrivilegeServerTest, CheckPrivilege_OwnerHoldsEveryPrivilegeAtEveryLevel)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> owner;
    ASSERT_EQ(S_OK, SignInFresh(owner, kOwner, kOwnerPassword));
    // The owner has no grants stored, yet passes every privilege from 1 to 15 at all three levels.
    for (LONG privilege : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        for (LONG level : {PrivilegeView, PrivilegeModify, PrivilegeUse})
            EXPECT_EQ(S_OK, owner->CheckPrivilege(kConsoleApplicationId, privilege, level, 0))
                << privilege << "/" << level;
}

TEST_F(PrivilegeServerTest, Privilege6FollowsTheGrantOf4)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeAdmin> admin;
    // Grants made through object_ take effect only for instances that load the saved file.
    ASSERT_EQ(S_OK, AdminOf(object_.get(), admin)); // still signed in as the owner
    ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 4, PrivilegeView | PrivilegeModify));
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    EXPECT_EQ(S_OK, clerk->CheckPrivilege(kConsoleApplicationId, 6, PrivilegeModify, 0));

    // Clearing 4 to 0 takes every level away, and privilege 6 follows it even though 6 is granted
    // directly below.
    ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 4, 0));
    ASSERT_EQ(S_OK,
              admin->SetGrant(kClerk, kConsoleApplicationId, 6, PrivilegeView | PrivilegeModify)); // ignored: 4 answers
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    // Reusing clerk in SignInFresh gives a new instance that reads the file just saved.
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    EXPECT_EQ(E_ACCESSDENIED, clerk->CheckPrivilege(kConsoleApplicationId, 6, PrivilegeView, 0));
    EXPECT_EQ(E_ACCESSDENIED, clerk->CheckPrivilege(kConsoleApplicationId, 6, PrivilegeModify, 0));
}

TEST_F(PrivilegeServerTest, PrivilegeFile_HoldsNoPasswordText)
{
    MakeLocationWithClerk();
    const std::string& file = storage_.files[kPrivilegeDataFile];
    ASSERT_FALSE(file.empty());
    // Finding Clerk's name proves this is the file with the users, so the absence checks below
    // mean something.
    EXPECT_NE(file.find(kClerk), std::string::npos); // the file is the one with the users
    for (const char* secret : {kOwnerPassword, kClerkPassword, "Owner-Secret", "clerk-pass"}) {
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    }
    // Nor in hex, in case a careless writer encoded it.
    std::string hex;
    // Each byte becomes two lowercase hex digits, high nibble first; for example 'c' (0x63) gives
    // "63".
    for (unsigned char c : std::string(kClerkPassword)) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    EXPECT_EQ(file.find(hex), std::string::npos);
}

TEST_F(PrivilegeServerTest, SamePasswordGetsDifferentSalts)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
    ASSERT_EQ(S_OK, admin->AddUser("Twin", kClerkPassword));
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    const std::string& file = storage_.files[kPrivilegeDataFile];
    // It returns the rest of a user's line after its name. The start of the record is followed by
    // the 5 characters of "user\t", the name and one more tab, hence user.size() + 6; for Clerk
    // that is start + 11.
    auto lineOf = [&](const std::string& user) {
        std::size_t start = file.find("user\t" + user + "\t");
        return file.substr(start + user.size() + 6, file.find('\n', start) - start - user.size() - 6);
    };
    std::string clerk = lineOf(kClerk), twin = lineOf("Twin");
    ASSERT_FALSE(clerk.empty());
    // substr(2) skips the first field and its tab, so the two lines are compared only on the
    // fields after it.
    EXPECT_NE(clerk.substr(2), twin.substr(2)); // owner flag aside, salt and key differ
}

TEST_F(PrivilegeServerTest, Administration_NeedsTheManageUsersPrivilegeAtModify)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(clerk.get(), admin));
    // Clerk holds privilege 7 only at view, so every administrative call is denied.
    EXPECT_EQ(E_ACCESSDENIED, admin->AddUser("Other", "other-pass-1"));
    EXPECT_EQ(E_ACCESSDENIED, admin->SetGrant(kClerk, kConsoleApplicationId, 9, PrivilegeUse));
    EXPECT_EQ(E_ACCESSDENIED, admin->SetUserPassword(kOwner, "taken-over-1"));
    EXPECT_EQ(E_ACCESSDENIED, admin->RemoveUser(kOwner));
    EXPECT_EQ(E_ACCESSDENIED, clerk->CheckPrivilege(kConsoleApplicationId, 9, PrivilegeUse, 0));
    // The owner cannot be removed, not even by the owner.
    ComPtr<IPrivilegeAdmin> ownerAdmin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), ownerAdmin));
    EXPECT_EQ(E_ACCESSDENIED, ownerAdmin->RemoveUser(kOwner));
    EXPECT_EQ(S_OK, ownerAdmin->RemoveUser(kClerk));
    // The duplicate-name check ignores case, so "ADMIN" clashes with "Admin".
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_USER_EXISTS), ownerAdmin->AddUser("ADMIN", "another-pass"));
}

TEST_F(PrivilegeServerTest, Administration_AManagerCannotSetTheOwnersPassword)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeAdmin> ownerAdmin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), ownerAdmin));
    ASSERT_EQ(S_OK, ownerAdmin->AddUser("Manager", "manager-pass-5"));
    ASSERT_EQ(S_OK, ownerAdmin->SetGrant("Manager", kConsoleApplicationId, 7, PrivilegeView | PrivilegeModify));
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));

    ComPtr<IPrivilegeObject> manager;
    ASSERT_EQ(S_OK, SignInFresh(manager, "Manager", "manager-pass-5"));
    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(manager.get(), admin));
    // Even with 7 at view and modify, the manager can reset other users' passwords and grants, but
    // not the owner's password.
    EXPECT_EQ(E_ACCESSDENIED, admin->SetUserPassword(kOwner, "taken-over-1"));
    EXPECT_EQ(S_OK, admin->SetUserPassword(kClerk, "reset-pass-6"));
    EXPECT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 9, PrivilegeUse));
    // The owner may still set the owner's own password.
    EXPECT_EQ(S_OK, ownerAdmin->SetUserPassword(kOwner, "owner-new-pass"));
}

TEST_F(PrivilegeServerTest, ShowUserManager_FollowsPrivilege7)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    ScriptedAnswer managerAnswer("ok");
    // View of privilege 7 is enough for the read-only user manager, which the "ok" script closes
    // with S_OK.
    EXPECT_EQ(S_OK, clerk->ShowUserManager(nullptr, "Velmora Ostrelle Users", TRUE)); // view granted

    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
    ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 7, 0));
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    ScriptedAnswer again("ok:x:y");
    // Once privilege 7 is taken away, the read-only manager is refused with access denied.
    EXPECT_EQ(E_ACCESSDENIED, clerk->ShowUserManager(nullptr, "Velmora Ostrelle Users", TRUE));
    {
        ScriptedAnswer cancel("cancel");
        // The owner's instance is still signed in, and cancelling its manager answers E_ABORT.
        EXPECT_EQ(E_ABORT, object_->ShowUserManager(nullptr, "Velmora Ostrelle Users", FALSE));
    }
}

TEST_F(PrivilegeServerTest, ChangePassword_OwnPasswordOnlyAndOldOneChecked)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    {
        // The ChangePassword script takes the form ok:user:old:new; here the old password is
        // wrong.
        ScriptedAnswer answer("ok:Clerk:wrong-old-1:clerk-new-88");
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD), clerk->ChangePassword(kClerk, nullptr));
    }
    {
        ScriptedAnswer answer("ok:Admin:Owner-Secret-41:taken-over-1");
        // A user may change only their own password, even when the old password typed is correct.
        EXPECT_EQ(E_ACCESSDENIED, clerk->ChangePassword(kOwner, nullptr));
    }
    {
        ScriptedAnswer answer("cancel");
        EXPECT_EQ(E_ABORT, clerk->ChangePassword(kClerk, nullptr));
    }
    {
        // A new password that is too short is refused even when the old one is right.
        ScriptedAnswer answer("ok:Clerk:clerk-pass-77:tiny");
        EXPECT_EQ(E_INVALIDARG, clerk->ChangePassword(kClerk, nullptr));
    }
    {
        ScriptedAnswer answer("ok:Clerk:clerk-pass-77:clerk-new-88");
        ASSERT_EQ(S_OK, clerk->ChangePassword(kClerk, nullptr));
    }
    // The change is saved from Clerk's instance, and fresh instances then show that only the new
    // password works.
    ASSERT_EQ(S_OK, clerk->Save(&storage_, kPrivilegeDataFile));
    ComPtr<IPrivilegeObject> fresh;
    EXPECT_EQ(kLogonFailure, SignInFresh(fresh, kClerk, kClerkPassword));
    EXPECT_EQ(S_OK, SignInFresh(fresh, kClerk, "clerk-new-88"));
    EXPECT_EQ(std::string::npos, storage_.files[kPrivilegeDataFile].find("clerk-new-88"));
}

TEST_F(PrivilegeServerTest, RegisterPrivilegeAndSetApplication_AreAccepted)
{
    ASSERT_EQ(S_OK, object_->SetApplication(kConsoleApplicationId, "Velmora Ostrelle"));
    PrivilegeDefinition row = {};
    std::strcpy(row.name, "Modify Security Settings");
    std::strcpy(row.description, "Users with this privilege can modify and save group security settings.");
    row.application = kConsoleApplicationId;
    row.privilegeId = 1;
    row.firstLevels = 2;
    row.secondLevels = 2;
    EXPECT_EQ(S_OK, object_->RegisterPrivilege(&row));
    // Registering the same row again succeeds and replaces the earlier row.
    EXPECT_EQ(S_OK, object_->RegisterPrivilege(&row)); // again: replaces
    EXPECT_EQ(E_POINTER, object_->RegisterPrivilege(nullptr));
}

TEST_F(PrivilegeServerTest, Save_BeforeLoadIsRefused)
{
    // With no Load there is nothing to save, so storage stays empty.
    EXPECT_EQ(E_UNEXPECTED, object_->Save(&storage_, kPrivilegeDataFile));
    EXPECT_TRUE(storage_.files.empty());
}

// Two consoles on one location: a save from an instance that still holds older
// users must not bring back what the other one removed.
TEST_F(PrivilegeServerTest, Save_OverUsersChangedByAnotherInstanceIsRefused)
{
    MakeLocationWithClerk();
    ComPtr<IPrivilegeObject> clerk;
    ASSERT_EQ(S_OK, SignInFresh(clerk, kClerk, kClerkPassword));
    {
        ScriptedAnswer answer("ok:Clerk:clerk-pass-77:clerk-new-88");
        ASSERT_EQ(S_OK, clerk->ChangePassword(kClerk, nullptr));
    }
    // Meanwhile the owner, in another console, removes the clerk.
    ComPtr<IPrivilegeAdmin> admin;
    ASSERT_EQ(S_OK, AdminOf(object_.get(), admin));
    ASSERT_EQ(S_OK, admin->RemoveUser(kClerk));
    ASSERT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
    const std::string withoutClerk = storage_.files[kPrivilegeDataFile];

    // Clerk's instance still holds users that no longer match the file, so its Save fails and the
    // file keeps the owner's version.
    EXPECT_LT(clerk->Save(&storage_, kPrivilegeDataFile), 0);
    EXPECT_EQ(withoutClerk, storage_.files[kPrivilegeDataFile]);
    ComPtr<IPrivilegeObject> fresh;
    // Clerk stays removed; the new password never reached the file.
    EXPECT_EQ(kLogonFailure, SignInFresh(fresh, kClerk, "clerk-new-88"));
    // The owner's own instance wrote last and still saves.
    EXPECT_EQ(S_OK, object_->Save(&storage_, kPrivilegeDataFile));
}

TEST_F(PrivilegeServerTest, FirstSignIn_AfterAnotherInstanceMadeTheOwnerKeepsThatOwner)
{
    ComPtr<IPrivilegeObject> other;
    ASSERT_EQ(S_OK, CreatePrivilegeObject(other));
    ASSERT_EQ(S_OK, object_->Load(&storage_, kPrivilegeDataFile, 1));
    // Both instances load the same empty location before either one creates an owner.
    ASSERT_EQ(S_OK, other->Load(&storage_, kPrivilegeDataFile, 1));
    {
        ScriptedAnswer answer(std::string("ok:") + kOwner + ":" + kOwnerPassword);
        char user[260] = {};
        ASSERT_EQ(S_OK, object_->SignIn(user, nullptr, "", nullptr));
    }
    const std::string firstOwner = storage_.files[kPrivilegeDataFile];
    {
        ScriptedAnswer answer("ok:Intruder:intruder-1");
        char user[260] = {};
        // The second first-user attempt fails and writes nothing, so the owner made first is kept.
        EXPECT_LT(other->SignIn(user, nullptr, "", nullptr), 0);
    }
    EXPECT_EQ(firstOwner, storage_.files[kPrivilegeDataFile]);
    // The other instance now knows the owner and signs in against that file.
    ScriptedAnswer answer(std::string("ok:") + kOwner + ":" + kOwnerPassword);
    char user[260] = {};
    // The same instance then signs in as the real owner, so after the failed attempt it reads the
    // users from the file.
    EXPECT_EQ(S_OK, other->SignIn(user, nullptr, "", nullptr));
    EXPECT_STREQ(kOwner, user);
}

} // namespace
