// The console's privilege table byte for byte, its registration with the privilege
// server, and the check convention with its messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/app/ConsolePrivileges.h"
#include "console/app/VOSApp.h"
#include "tests/support/FakeServers.h"

namespace {

using app_test::FakeFileObjects;
using app_test::FakePrivilegeObject;

// One expected row of the console's privilege table; RowBytes turns it into the exact 320-byte
// image a registered definition must have.
struct ExpectedRow {
    LONG id;
    const char* name;
    const char* description;
    // Written little-endian at offset 312 of the row image; its meaning is left to the privilege
    // server.
    LONG first;
    LONG second;
};

// Thirteen rows in the order they must be registered, which is not id order: id 11 sits between 4
// and 5, and there is no id 6.
const ExpectedRow kExpectedRows[] = {
    {1, "Modify Security Settings", "Users with this privilege can modify and save group security settings.", 2, 2},
    {2, "Import Files", "Users with this privilege can import files to the current storage location.", 4, 4},
    {3, "Export Files", "Users with this privilege can export files from the current storage location.", 4, 4},
    {4, "Configure Quorvane", "Users with this privilege attach to and detach from Quorvane.", 3, 3},
    {11, "Change LDAP Server",
     "Users with this privilege change the LDAP server from which groups and users are queried.", 3, 4},
    {5, "Kestrane Groups",
     "Users with this privilege can use the Group Manager window to manage Velmora users and groups.", 3, 3},
    {7, "Manage VOS Users",
     "Users with this privilege can use the VOS User Manager window to create and modify users that can access the "
     "Velmora Ostrelle",
     3, 1},
    {8, "Online Updates", "Users with this privilege can perform online updates", 4, 4},
    {9, "Disable All Security",
     "Users with this privilege can use the Disable All Security On This Computer option to disable all of the "
     "security on the local computer",
     4, 4},
    {10, "Change Password",
     "Users with this privilege can change their own password.  It may be useful to disable this privilege when "
     "more than one user share a username",
     4, 4},
    {12, "Computer Manager: Delete Computers",
     "Users with this privilege can delete computers from the Computer Manager", 4, 4},
    {13, "Computer Manager: Manage Remote Operations",
     "Users with this privilege can assign and cancel Remote Operations", 4, 4},
    {14, "Computer Manager: Manage Security Schedules",
     "Users with this privilege can create and edit Disabled Security Schedules", 4, 4},
};

// The 320 bytes the privilege server reads for one row.
std::vector<BYTE> RowBytes(const ExpectedRow& row)
{
    // Zero-filled, so every byte not written below, such as the tail of each text field, must also
    // be zero in the real row.
    std::vector<BYTE> bytes(320, 0);
    // The name field spans offsets 0 to 50, so a name longer than 50 characters would run into the
    // description and no longer end in a NUL.
    std::memcpy(bytes.data(), row.name, std::strlen(row.name));
    // The description field spans offsets 51 to 303, up to 252 characters plus its NUL.
    std::memcpy(bytes.data() + 51, row.description, std::strlen(row.description));
    // The first word is the application id 10, the same value SetApplication receives and that
    // leads each check string such as "10/5/1/0".
    const LONG words[4] = {10, row.id, row.first, row.second};
    for (int i = 0; i < 4; ++i) {
        const DWORD w = static_cast<DWORD>(words[i]);
        // Little-endian byte order: for id 11 the bytes at 308 are 0B 00 00 00.
        for (int b = 0; b < 4; ++b)
            bytes[304 + 4 * i + b] = static_cast<BYTE>(w >> (8 * b));
    }
    return bytes;
}

std::vector<BYTE> BytesOf(const PrivilegeDefinition& row)
{
    // Copies the struct's raw bytes, padding included. If sizeof PrivilegeDefinition were not 320,
    // the vectors would differ in length and the comparison would fail.
    const auto* p = reinterpret_cast<const BYTE*>(&row);
    return std::vector<BYTE>(p, p + sizeof row);
}

TEST(PrivilegeTableTest, RowsAreTheThirteenDefinitionsByteForByteInRegistrationOrder)
{
    // Asserted first so that the loop below can index both tables without running past either.
    ASSERT_EQ(std::size(kExpectedRows), std::size(kConsolePrivileges));
    for (std::size_t i = 0; i < std::size(kExpectedRows); ++i) {
        // Names the row in the failure output, since the byte vectors alone do not show which row
        // differs.
        SCOPED_TRACE(kExpectedRows[i].name);
        EXPECT_EQ(RowBytes(kExpectedRows[i]), BytesOf(kConsolePrivileges[i]));
    }
}

class PrivilegeSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seams let CreatePrivilegeObject obtain these fakes, or a failure, in place of real
        // servers.
        app_test::InstallSeams(&files, &privileges);
        // Passes the app's current privilege server, presumably none yet, so each test decides
        // whether one is created or attached.
        app.UseServers(&files, app.Privileges());
    }
    void TearDown() override
    {
        // Detaches the servers before the seams are removed, so the app keeps no pointers to fakes
        // that are about to be destroyed.
        app.UseServers(nullptr, nullptr);
        app_test::RemoveSeams();
    }
    FakeFileObjects files;
    FakePrivilegeObject privileges;
    CVOSApp app;
};

TEST_F(PrivilegeSetupTest, CreateLoadsTheDataFileThenRegistersTheConsoleAndItsRows)
{
    ASSERT_TRUE(app.CreatePrivilegeObject());
    EXPECT_EQ(&privileges, app.Privileges());
    // Order matters: the data file is loaded before the application is named, and no other call
    // reaches the server.
    const std::vector<std::string> calls = {"Load(storage,dunmgr.ad,1)", "SetApplication(10,Velmora Ostrelle)"};
    EXPECT_EQ(calls, privileges.calls);
    ASSERT_EQ(13u, privileges.registered.size());
    for (std::size_t i = 0; i < privileges.registered.size(); ++i)
        EXPECT_EQ(RowBytes(kExpectedRows[i]), BytesOf(privileges.registered[i])) << "row " << i;
    // A successful setup shows no message.
    EXPECT_TRUE(app_test::User().told.empty());
}

TEST_F(PrivilegeSetupTest, ServerThatCannotBeCreatedFailsWithoutAMessage)
{
    // Reinstalls the seams with no server and a "class not registered" result, so creation itself
    // fails.
    app_test::InstallSeams(&files, nullptr, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(app.CreatePrivilegeObject());
    EXPECT_EQ(nullptr, app.Privileges());
    EXPECT_TRUE(app_test::User().told.empty());
}

TEST_F(PrivilegeSetupTest, DataFileThatDoesNotLoadSaysSoAndRegistersNothing)
{
    // Creation succeeds but the load fails, so nothing after the load may run.
    privileges.loadResult = E_FAIL;
    EXPECT_FALSE(app.CreatePrivilegeObject());
    EXPECT_TRUE(privileges.registered.empty());
    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_EQ(kPrivilegeDataUnreadableText, app_test::User().told[0].text);
    EXPECT_EQ(app.Title(), app_test::User().told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), app_test::User().told[0].type);
    // The box has no owner window and carries the app's title as its caption.
    EXPECT_EQ(nullptr, app_test::User().told[0].owner);
}

TEST_F(PrivilegeSetupTest, MissingFileStorageFailsTheLoad)
{
    files.fileStorageResult = E_FAIL;
    EXPECT_FALSE(app.CreatePrivilegeObject());
    // Storage is obtained before the privilege server is touched, so its failure leaves the server
    // with no calls at all.
    EXPECT_TRUE(privileges.calls.empty());
}

TEST_F(PrivilegeSetupTest, SaveWritesTheDataFileThroughTheStorage)
{
    // Attaches the fake directly without CreatePrivilegeObject, so only the Save call is recorded.
    app.UseServers(app.FileObjects(), &privileges);
    EXPECT_TRUE(app.SavePrivilegeData());
    EXPECT_EQ(std::vector<std::string>{"Save(dunmgr.ad)"}, privileges.calls);
    files.fileStorageResult = E_FAIL;
    // A save whose storage cannot be obtained fails.
    EXPECT_FALSE(app.SavePrivilegeData());
}

struct WindowCase {
    const char* label;
    // Read as bits, as the cases below bear out: 1 passes a view check, 2 passes a modify check. A
    // check string is application/privilege/level/0.
    LONG granted; // levels granted for privilege 5
    WindowAccess access;
    std::vector<std::string> checks;
    const char* message; // null: no box
};

// View is always asked first. Modify is asked only after view passes, so the granted value 2
// (modify without view) is denied after a single check.
const WindowCase kWindowCases[] = {
    {"view and modify", 3, WindowAccess::Full, {"10/5/1/0", "10/5/2/0"}, nullptr},
    {"view only",
     1,
     WindowAccess::ReadOnly,
     {"10/5/1/0", "10/5/2/0"},
     "Please note that you do not have access to modify these settings."},
    {"neither", 0, WindowAccess::Denied, {"10/5/1/0"}, "You do not have access to perform the requested operation."},
    {"modify without view",
     2,
     WindowAccess::Denied,
     {"10/5/1/0"},
     "You do not have access to perform the requested operation."},
};

TEST_F(PrivilegeSetupTest, WindowAsksViewThenModifyAndSaysWhatIsRefused)
{
    // Only compared, never used as a real window; it shows that the message box is owned by the
    // caller's window.
    HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.label);
        // The fixture's fakes outlive each case, so the recorded messages and checks are cleared
        // before each one.
        app_test::User().told.clear();
        privileges.checks.clear();
        // Grants only privilege 5; any other privilege or level is refused by the fake.
        privileges.grants = {{kPrivGroups, c.granted}};
        EXPECT_EQ(c.access, CheckWindowPrivilege(&privileges, owner, kPrivGroups));
        EXPECT_EQ(c.checks, privileges.checks);
        if (!c.message) {
            EXPECT_TRUE(app_test::User().told.empty());
            continue;
        }
        ASSERT_EQ(1u, app_test::User().told.size());
        EXPECT_EQ(owner, app_test::User().told[0].owner);
        EXPECT_EQ(c.message, app_test::User().told[0].text);
        EXPECT_EQ("Warning", app_test::User().told[0].caption);
        // Every refusal or read-only note uses the "Warning" caption and the exclamation icon.
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), app_test::User().told[0].type);
    }
}

TEST_F(PrivilegeSetupTest, ExportAndImportWindowsHaveTheirOwnReadOnlyNotes)
{
    // Level 1 grants view but not modify, so both windows open read-only.
    privileges.grants = {{kPrivExportFiles, 1}, {kPrivImportFiles, 1}};
    // The optional fourth argument replaces the default read-only note.
    EXPECT_EQ(WindowAccess::ReadOnly,
              CheckWindowPrivilege(&privileges, nullptr, kPrivExportFiles, kExportReadOnlyNoteText));
    EXPECT_EQ(WindowAccess::ReadOnly,
              CheckWindowPrivilege(&privileges, nullptr, kPrivImportFiles, kImportReadOnlyNoteText));
    ASSERT_EQ(2u, app_test::User().told.size());
    EXPECT_EQ("Please note that you do not have access to export files.", app_test::User().told[0].text);
    EXPECT_EQ("Please note that you do not have access to import files.", app_test::User().told[1].text);
}

TEST_F(PrivilegeSetupTest, CommandAsksForUseAndRefusesWithAMessageOwnedByTheFrame)
{
    HWND frame = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x5678));
    // Grants only the use level (4) of privilege 10. A command check asks for that level alone.
    privileges.grants = {{kPrivChangePassword, 4}};
    EXPECT_TRUE(CheckCommandPrivilege(&privileges, frame, kPrivChangePassword));
    EXPECT_TRUE(app_test::User().told.empty());
    // Privilege 9 is not granted, so this call is refused and shows the message.
    EXPECT_FALSE(CheckCommandPrivilege(&privileges, frame, kPrivDisableAllSecurity));
    // Both checks are recorded in call order, and each asks only for level 4.
    EXPECT_EQ((std::vector<std::string>{"10/10/4/0", "10/9/4/0"}), privileges.checks);
    ASSERT_EQ(1u, app_test::User().told.size());
    EXPECT_EQ(frame, app_test::User().told[0].owner);
    EXPECT_EQ("You do not have access to perform the requested operation.", app_test::User().told[0].text);
    EXPECT_EQ("Warning", app_test::User().told[0].caption);
}

TEST(PrivilegeCheckTest, MissingServerIsARefusal)
{
    // With no server the check returns false without calling anything.
    EXPECT_FALSE(HasPrivilege(nullptr, kPrivGroups, PrivilegeView));
}

} // namespace
