// Moving the console's own servers to an attached location: the order of the calls,
// and every failing step leaving the console whole on its old location.
#include "console/storage/StorageMove.h"

#include "tests/console/storage/SettingsFixture.h"
#include "tests/support/RecordingServers.h"

namespace admin_test {
namespace {

// Each test starts from the same state. The console's own objects are on the old folder, which
// alone holds old-only.txt. `user` is signed in at the new location. Two recording wrappers sit
// around the fixture's real files and privileges objects and append every call they forward to
// `calls`, in order.
class StorageMoveTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // When the base setup failed with a fatal assertion, its folders and objects may not
        // exist, so the rest of this setup is skipped and gtest reports the failure.
        if (HasFatalFailure())
            return;
        // A file only the old location has.
        WriteWholeFile(oldFolder.file("old-only.txt"), "old");
        // This runs before the recorders are wired, and it uses objects of its own, so none of its
        // calls reach `calls`.
        SignInAtNewLocation();
        // The recorders hold raw pointers into fixture members. They stay valid only while the
        // fixture lives, and they forward to the same objects the tests inspect afterwards.
        recordingFiles.inner = files.get();
        recordingFiles.calls = &calls;
        recordingPrivileges.inner = privileges.get();
        recordingPrivileges.calls = &calls;
    }

    void TearDown() override
    {
        // `user` holds what SignIn wrote. SecureZeroMemory clears it in a way the compiler may not
        // drop, unlike a plain memset of memory about to die.
        SecureZeroMemory(&user, sizeof user);
        SettingsFixture::TearDown();
    }

    // What an attach leaves behind: the new location's user file with its first
    // user, and that user signed in.
    void SignInAtNewLocation()
    {
        // A separate file-objects instance opens the new location's user file, so the fixture's
        // own objects stay bound to the old folder until Move runs.
        IFileObjects* fresh = nullptr;
        ASSERT_EQ(S_OK,
                  CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                   reinterpret_cast<void**>(&fresh)));
        // The location passed to Initialize is the "WINSERVER:" prefix followed by the server
        // name. Its length is given without a terminator.
        const std::string location = std::string("WINSERVER:") + kServerName;
        EXPECT_EQ(S_OK, fresh->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
        IPrivilegeObject* there = nullptr;
        EXPECT_EQ(S_OK, OpenPasswordFile(fresh, &there));
        // If OpenPasswordFile failed, the EXPECT above has already recorded it, and `user` stays
        // zeroed.
        if (there != nullptr) {
            // The scripted answer lives only for this block, so it governs just the SignIn below.
            ScriptedSignIn owner(Ok(kOwner, kNewPassword));
            char name[260] = "Admin";
            EXPECT_EQ(S_OK, there->SignIn(name, nullptr, "", &user));
            there->Release();
        }
        fresh->Release();
    }

    // Each call runs one whole move through the recorders, not the fixture's objects, so every
    // call is logged and any named call can be made to fail.
    StorageMoveResult Move()
    {
        // The log is cleared per move, so tests that call Move more than once, in loops or in
        // sequence, compare only the calls of the latest run.
        calls.clear();
        return MoveToStorageLocation(&recordingFiles, &recordingPrivileges, kStorageServer, kServerName, user);
    }

    // The console still works on the old folder with the old data.
    void ExpectOnOldLocation()
    {
        // StoredType and StoredLocation read back the persisted settings. The size query succeeds
        // only if the file storage still points at the old folder, since only that folder has
        // old-only.txt.
        EXPECT_EQ(static_cast<DWORD>(kStorageLocalFolder), StoredType());
        EXPECT_EQ(OldLocation(), StoredLocation());
        IFileStorage* storage = nullptr;
        ASSERT_EQ(S_OK, files->GetFileStorage(&storage));
        DWORD size = 1;
        EXPECT_EQ(S_OK, storage->GetFileSize("old-only.txt", &size));
    }

    // Zeroed so a failed SignInAtNewLocation leaves a known value. It is handed to every move.
    SignedInUser user{};
    // One log shared by both recorders, so the file calls and the privilege calls interleave in
    // the real order.
    std::vector<std::string> calls;
    RecordingFileObjects recordingFiles;
    RecordingPrivileges recordingPrivileges;
};

// The current type and location are read first so they can be put back. Only then come the writes,
// the rebind, the load and the user hand-over.
TEST_F(StorageMoveTest, StoresRebindsReloadsAndHandsTheUserOverInThisOrder)
{
    const StorageMoveResult result = Move();
    EXPECT_TRUE(result.moved());
    const std::vector<std::string> expected = {
        "GetStorageType",   "GetLocation",    "SetStorageType(2)", "SetLocation(CENTRAL)",
        "Initialize(null)", "GetFileStorage", "Load(dunmgr.ad,1)", "SetSignedInUser(Admin,1)",
    };
    // Comparing the whole vector fails on a missing, extra or reordered call.
    EXPECT_EQ(expected, calls);
    EXPECT_EQ(static_cast<DWORD>(kStorageServer), StoredType());
    EXPECT_EQ(kServerName, StoredLocation());
    char name[260] = {};
    // Reading the fixture's privileges object directly, not through the recorder, shows the
    // handed-over owner in effect along with their modify privilege.
    ASSERT_EQ(S_OK, privileges->GetSignedInUserName(name));
    EXPECT_STREQ(kOwner, name);
    EXPECT_EQ(S_OK, privileges->CheckPrivilege(kConsoleApplicationId, 4, PrivilegeModify, 0));
}

// The new location's user file is replaced with text the load cannot parse.
TEST_F(StorageMoveTest, UnloadableUserFileLeavesTheConsoleOnTheOldLocationStillSignedIn)
{
    WriteWholeFile(newFolder.file(kPrivilegeDataFile), "not a user file");
    const StorageMoveResult result = Move();
    EXPECT_EQ(StorageMoveStep::PrivilegeData, result.failedStep);
    // The load's failure is passed through as ERROR_FILE_CORRUPT wrapped as an HRESULT.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT), result.error);
    // `restored` means the old settings went back. `signInLost` false means the old signed-in
    // owner was never replaced.
    EXPECT_TRUE(result.restored);
    EXPECT_FALSE(result.signInLost);
    ExpectOnOldLocation();
    // The old data and its signed-in owner are untouched.
    char name[260] = {};
    ASSERT_EQ(S_OK, privileges->GetSignedInUserName(name));
    EXPECT_STREQ(kOwner, name);
    EXPECT_EQ(S_OK, privileges->CheckPrivilege(kConsoleApplicationId, 4, PrivilegeModify, 0));
}

TEST_F(StorageMoveTest, UserTheNewDataRefusesIsFoundBeforeTheConsolesObjectsAreTouched)
{
    // Both cases fail while the new data is checked through its own objects, before any call on
    // the console's objects, so nothing needs undoing.
    const struct {
        const char* name;
        const char* userFile; // nullptr: the new location has none
        StorageMoveStep step;
    } cases[] = {
        {"no user file", nullptr, StorageMoveStep::SignedInUser},
        {"damaged user file", "not a user file", StorageMoveStep::PrivilegeData},
    };
    for (const auto& c : cases) {
        // Each round sets the new location's user file anew: deleted for the first case,
        // overwritten with unparseable text for the second.
        if (c.userFile)
            WriteWholeFile(newFolder.file(kPrivilegeDataFile), c.userFile);
        else
            DeleteFileA(newFolder.file(kPrivilegeDataFile).c_str());
        const StorageMoveResult result = Move();
        EXPECT_EQ(c.step, result.failedStep) << c.name;
        EXPECT_TRUE(result.restored) << c.name;
        EXPECT_FALSE(result.signInLost) << c.name;
        // An empty log is the proof that the check came before the console's objects were touched.
        EXPECT_EQ(std::vector<std::string>{}, calls) << c.name;
        ExpectOnOldLocation();
        char name[260] = {};
        ASSERT_EQ(S_OK, privileges->GetSignedInUserName(name)) << c.name;
        EXPECT_STREQ(kOwner, name);
    }
}

// For each case, one call by name is made to fail with E_ACCESSDENIED, and the step, the error and
// the restore flags are checked. `signInLost` is true only for the hand-over step.
// ExpectOnOldLocation is required even for the rebind case, whose restore reports false.
TEST_F(StorageMoveTest, EveryFailingStepPutsTheOldLocationBack)
{
    const struct {
        const char* failingCall;
        StorageMoveStep step;
        bool restored;
        bool signInLost;
    } cases[] = {
        {"SetStorageType(2)", StorageMoveStep::StorageType, true, false},
        {"SetLocation(CENTRAL)", StorageMoveStep::Location, true, false},
        // The rebind to the old location fails the same way: said, not hidden.
        {"Initialize(null)", StorageMoveStep::Rebind, false, false},
        {"GetFileStorage", StorageMoveStep::FileStorage, true, false},
        {"Load(dunmgr.ad,1)", StorageMoveStep::PrivilegeData, true, false},
        {"SetSignedInUser(Admin,1)", StorageMoveStep::SignedInUser, true, true},
    };
    for (const auto& c : cases) {
        // The failing call is set on both recorders because each case names a call that only one
        // of them makes. The other recorder never matches it.
        recordingFiles.failures = {{c.failingCall, E_ACCESSDENIED}};
        recordingPrivileges.failures = {{c.failingCall, E_ACCESSDENIED}};
        const StorageMoveResult result = Move();
        EXPECT_EQ(c.step, result.failedStep) << c.failingCall;
        EXPECT_EQ(E_ACCESSDENIED, result.error) << c.failingCall;
        EXPECT_EQ(c.restored, result.restored) << c.failingCall;
        EXPECT_EQ(c.signInLost, result.signInLost) << c.failingCall;
        ExpectOnOldLocation();
    }
}

// After the hand-over is refused, the move writes the old type and location back, rebinds, fetches
// the storage and reloads the user data. It makes no second SetSignedInUser call.
TEST_F(StorageMoveTest, RefusedUserAfterTheDataLoadedReloadsTheOldData)
{
    recordingPrivileges.failures = {{"SetSignedInUser(Admin,1)", E_ACCESSDENIED}};
    const StorageMoveResult result = Move();
    EXPECT_EQ(StorageMoveStep::SignedInUser, result.failedStep);
    const std::vector<std::string> expected = {
        "GetStorageType",    "GetLocation",
        "SetStorageType(2)", "SetLocation(CENTRAL)",
        "Initialize(null)",  "GetFileStorage",
        "Load(dunmgr.ad,1)", "SetSignedInUser(Admin,1)",
        "SetStorageType(1)", "SetLocation(" + OldLocation() + ")",
        "Initialize(null)",  "GetFileStorage",
        "Load(dunmgr.ad,1)",
    };
    EXPECT_EQ(expected, calls);
    // The old owner signs in with the old password again: the old data is back.
    ScriptedSignIn owner(Ok(kOwner, kOldPassword));
    char name[260] = "Admin";
    EXPECT_EQ(S_OK, privileges->SignIn(name, nullptr, "", nullptr));
}

// The old location is padded with 'l' to 258 characters, then a backslash is added. For example, a
// 40-character location gets 218 'l's. This assumes OldLocation is shorter than 258.
TEST_F(StorageMoveTest, ACurrentLocationOfTheLongestStoredLengthIsReadAndPutBack)
{
    // The server stores locations of up to 259 characters.
    const std::string longest = OldLocation() + std::string(258 - OldLocation().size(), 'l') + "\\";
    ASSERT_EQ(259u, longest.size());
    ASSERT_EQ(S_OK, files->SetLocation(longest.c_str()));

    // The first move fails at the load and restores. This shows the 259-character value was read
    // whole and written back. The second move, with no failures, starts from that long value.
    recordingPrivileges.failures = {{"Load(dunmgr.ad,1)", E_ACCESSDENIED}};
    const StorageMoveResult refused = Move();
    EXPECT_EQ(StorageMoveStep::PrivilegeData, refused.failedStep);
    EXPECT_TRUE(refused.restored);
    EXPECT_EQ(longest, StoredLocation());

    recordingPrivileges.failures.clear();
    EXPECT_TRUE(Move().moved());
    EXPECT_EQ(kServerName, StoredLocation());
}

TEST_F(StorageMoveTest, UnreadableCurrentSettingsChangeNothing)
{
    // The very first call fails, so nothing was written: `restored` holds trivially, and the log
    // has that single call.
    recordingFiles.failures = {{"GetStorageType", E_FAIL}};
    const StorageMoveResult result = Move();
    EXPECT_EQ(StorageMoveStep::ReadCurrent, result.failedStep);
    EXPECT_TRUE(result.restored);
    EXPECT_EQ(std::vector<std::string>{"GetStorageType"}, calls);
    ExpectOnOldLocation();
}

} // namespace
} // namespace admin_test
