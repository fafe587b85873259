// Registry grants of "-SETREGSEC", run over a copy of the suite's key tree under
// the test's own key.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <string>

#include "console/app/AclGrants.h"
#include "console/app/VOSApp.h"
#include "handles/WinHandles.h"
#include "tests/support/FakeServers.h"
#include "tests/support/TestSupport.h"

namespace {

// Paths are relative to the test's own key; SetUp creates each one, so every test starts from a
// fresh copy of this tree.
const char* const kTree[] = {"Kestrane",
                             "Kestrane\\VOS",
                             "Kestrane\\VOS\\Replication",
                             "Kestrane\\VOS\\Snapins",
                             "Kestrane\\Tarrowen",
                             "Kestrane\\Tarrowen\\ExecutionLineMRU"};

// What RightsOfEveryone found in one object's DACL. found and adminsFound are set only by
// access-allowed entries. allowed is the OR of the masks of every allowed entry for Everyone, so
// two entries with KEY_READ and KEY_WRITE read as KEY_READ | KEY_WRITE. Deny entries are not
// looked at.
struct EveryoneRights {
    bool found = false;
    bool adminsFound = false;
    ACCESS_MASK allowed = 0;
};

// Returns an all-false result when the Everyone SID cannot be built, the object cannot be read, or
// the DACL is null. That lets a missing key fail ASSERT_TRUE(found) rather than the whole test.
EveryoneRights RightsOfEveryone(const std::string& objectName, SE_OBJECT_TYPE type = SE_REGISTRY_KEY)
{
    EveryoneRights rights;
    BYTE everyone[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof everyone;
    if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size))
        return rights;
    PACL dacl = nullptr;
    // descriptor owns the security descriptor that dacl points into, so dacl stays usable only
    // while descriptor lives.
    handles::LocalMemory descriptor;
    if (GetNamedSecurityInfoA(objectName.c_str(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              descriptor.receive()) != ERROR_SUCCESS)
        return rights;
    BYTE admins[SECURITY_MAX_SID_SIZE] = {};
    size = sizeof admins;
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size);
    ACL_SIZE_INFORMATION info{};
    if (dacl && GetAclInformation(dacl, &info, sizeof info, AclSizeInformation)) {
        for (DWORD i = 0; i < info.AceCount; ++i) {
            void* ace = nullptr;
            if (GetAce(dacl, i, &ace) && static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, everyone)) {
                rights.found = true;
                rights.allowed |= static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask;
            }
            if (GetAce(dacl, i, &ace) && static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, admins))
                rights.adminsFound = true;
        }
    }
    return rights;
}

// Each test gets its own registry key from TestRegistryKey, with kTree built beneath it.
class AclGrantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* path : kTree) {
            handles::RegKey key;
            ASSERT_EQ(
                ERROR_SUCCESS,
                RegCreateKeyExA(root.handle(), path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.receive(), nullptr));
        }
        // The "CURRENT_USER\\..." form is how the named-security functions address registry keys.
        // Both GrantRegistryAccess and RightsOfEveryone reach the copy under root through this
        // name.
        suiteRoot = "CURRENT_USER\\" + root.subkey() + "\\Kestrane";
    }
    vos_test::TestRegistryKey root{"acl"};
    std::string suiteRoot;
};

TEST_F(AclGrantsTest, EveryoneMayReadAndWriteTheSuiteKeys)
{
    GrantRegistryAccess(suiteRoot.c_str());
    // "\\VOS\\Snapins" is left out because the snap-in list is expected to end up read-only, as
    // the next tests check.
    for (const char* path : {"", "\\VOS", "\\VOS\\Replication", "\\Tarrowen", "\\Tarrowen\\ExecutionLineMRU"}) {
        SCOPED_TRACE(path);
        const EveryoneRights rights = RightsOfEveryone(suiteRoot + path);
        ASSERT_TRUE(rights.found);
        EXPECT_EQ(static_cast<ACCESS_MASK>(KEY_READ | KEY_WRITE), rights.allowed & (KEY_READ | KEY_WRITE));
    }
}

// The snap-in list as the system leaves it after write access for Everyone has
// flowed down from a parent: an inherited Everyone entry beside the
// administrators' one.
void GiveSnapinsInheritedEntries(const std::string& name)
{
    BYTE everyone[SECURITY_MAX_SID_SIZE] = {};
    BYTE admins[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof everyone;
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size));
    size = sizeof admins;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size));
    // 512 bytes is ample. The ACL header is 8 bytes, Everyone's entry 8 + 12 and the
    // administrators' entry 8 + 16, which is 52 in all.
    BYTE buffer[512] = {};
    auto* dacl = reinterpret_cast<PACL>(buffer);
    ASSERT_TRUE(InitializeAcl(dacl, sizeof buffer, ACL_REVISION));
    // INHERITED_ACE makes the entries look as if they came from a parent, not as if they were set
    // on the key itself.
    ASSERT_TRUE(AddAccessAllowedAceEx(dacl, ACL_REVISION, INHERITED_ACE | CONTAINER_INHERIT_ACE, KEY_READ | KEY_WRITE,
                                      everyone));
    ASSERT_TRUE(
        AddAccessAllowedAceEx(dacl, ACL_REVISION, INHERITED_ACE | CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, admins));
    // SetNamedSecurityInfoA takes a non-const name, hence the copy.
    std::string writable = name;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              SetNamedSecurityInfoA(writable.data(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                                    nullptr));
    const EveryoneRights before = RightsOfEveryone(name);
    // Checks the starting state before the code under test runs. Without it, a later KEY_READ
    // result could come from a setup that never added write access.
    ASSERT_EQ(static_cast<ACCESS_MASK>(KEY_READ | KEY_WRITE), before.allowed);
}

TEST_F(AclGrantsTest, EveryoneMayOnlyReadTheSnapinList)
{
    const std::string snapins = suiteRoot + "\\VOS\\Snapins";
    GiveSnapinsInheritedEntries(snapins);
    GrantRegistryAccess(suiteRoot.c_str());
    const EveryoneRights rights = RightsOfEveryone(snapins);
    ASSERT_TRUE(rights.found);
    // Exact equality: any KEY_WRITE bit left for Everyone fails the test.
    EXPECT_EQ(static_cast<ACCESS_MASK>(KEY_READ), rights.allowed);
    // The other entries stay.
    EXPECT_TRUE(rights.adminsFound);
}

TEST_F(AclGrantsTest, MissingKeyIsSkippedAndTheOthersAreStillGranted)
{
    // Deleting a key in the middle of the tree. A key that appears later in kTree must still get
    // Everyone's entry.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(root.handle(), "Kestrane\\VOS\\Replication"));
    GrantRegistryAccess(suiteRoot.c_str());
    EXPECT_TRUE(RightsOfEveryone(suiteRoot + "\\Tarrowen\\ExecutionLineMRU").found);
}

// A snap-in list that does not exist yet is made, and made read-only, rather than
// left to be created later under a parent that everyone may now write.
TEST_F(AclGrantsTest, MissingSnapinListIsCreatedReadOnly)
{
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(root.handle(), "Kestrane\\VOS\\Snapins"));
    EXPECT_TRUE(GrantRegistryAccess(suiteRoot.c_str()));
    handles::RegKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root.handle(), "Kestrane\\VOS\\Snapins", 0, KEY_READ, key.receive()));
    const EveryoneRights rights = RightsOfEveryone(suiteRoot + "\\VOS\\Snapins");
    ASSERT_TRUE(rights.found);
    EXPECT_EQ(static_cast<ACCESS_MASK>(KEY_READ), rights.allowed);
}

TEST_F(AclGrantsTest, SnapinListThatCannotBeMadeReadOnlyIsReported)
{
    // A name with an unknown root cannot be resolved, so the grant reports false. The second call
    // shows the same fixture still succeeds afterwards.
    EXPECT_FALSE(GrantRegistryAccess(("NO_SUCH_ROOT\\" + root.subkey() + "\\Kestrane").c_str()));
    EXPECT_TRUE(GrantRegistryAccess(suiteRoot.c_str()));
}

TEST_F(AclGrantsTest, GrantOfAMissingObjectFails)
{
    // GrantEveryoneAccess needs LoadAclFunctions first. The expected answers are -1 for an object
    // that does not exist and 0 for one that does.
    ASSERT_TRUE(LoadAclFunctions());
    EXPECT_EQ(-1, GrantEveryoneAccess((suiteRoot + "\\NoSuchKey").c_str(), SE_REGISTRY_KEY, KEY_READ));
    EXPECT_EQ(0, GrantEveryoneAccess(suiteRoot.c_str(), SE_REGISTRY_KEY, KEY_READ));
    UnloadAclFunctions();
}

TEST(FolderGrantTest, EveryoneMayModifyTheFolderNamedByPath)
{
    vos_test::TempFolder folder{"acl-folder"};
    const ACCESS_MASK modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    // Precondition: the new folder must not already give Everyone the full modify mask. Otherwise
    // the final check would pass without -SETFOLDERSEC doing anything.
    ASSERT_NE(modify, RightsOfEveryone(folder.path(), SE_FILE_OBJECT).allowed & modify);
    EveryoneRights rights;
    {
        app_test::RegistryRedirect registry;
        ASSERT_TRUE(registry.ok());
        // "Path" is stored as REG_BINARY, with its terminating NUL counted in the size.
        registry.SetUserValue("Path", REG_BINARY, folder.path().c_str(), static_cast<DWORD>(folder.path().size() + 1));
        CVOSApp app;
        EXPECT_EQ(kCommandLineSwitchDone, app.ParseCommandLine("VOS.exe -SETFOLDERSEC"));
    }
    rights = RightsOfEveryone(folder.path(), SE_FILE_OBJECT);
    ASSERT_TRUE(rights.found);
    EXPECT_EQ(modify, rights.allowed & modify);
}

} // namespace
