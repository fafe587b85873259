// File > Import with the frame's part after the window: the window driven by its
// buttons over the stand-in storage, the console's privilege object reloaded and
// signed in to again after new console users came in, the stored users kept when
// the imported file is damaged or put back when the console cannot load it, and
// the snap-ins given the current group after OK only.
#include "tests/console/admin/TransferFixture.h"

#include <string>
#include <vector>

#include "console/admin/CopyMessages.h"
#include "console/admin/FileTransfer.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/VOSApp.h"
#include "console/frame/TransferWindowCommands.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace transfer_test;

// Console title given to the app; the import window's boxes show it.
constexpr char kTitle[] = "Console title";
// The import window is found among the thread's windows by this title.
constexpr char kImportWindowTitle[] = "Import Options";
constexpr char kOwnerPassword[] = "Owner-pass-41";
constexpr char kClerkPassword[] = "Clerk-pass-77";

class ImportCommandTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // A plain STATIC window stands in for the console frame and becomes the import window's
        // owner.
        frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(nullptr, frame);
        // The console signed in as the owner of the stored users.
        console = PrivilegeServerOn(kPrivilegeDataFile);
        ASSERT_NE(nullptr, console);
        ASSERT_EQ(S_OK, SignInAs(console, "Admin", kOwnerPassword));
        // Snapshot of the stored users before any import, so that a refused import can be checked
        // to leave it as it was, or to put it back.
        storedUsers = ReadBytes(StoragePath(kPrivilegeDataFile));
        ASSERT_FALSE(storedUsers.empty());

        app.UseServers(&server, console);
        app.SetNames(kTitle, app.AppName());
        app.SetUserName("Admin");
        app.SetCurrentGroup("Sales");
    }

    void TearDown() override
    {
        // The app is unwired before the console object is released, so it never holds a released
        // object.
        app.UseServers(nullptr, nullptr);
        if (console)
            console->Release();
        if (frame)
            DestroyWindow(frame);
        TransferTest::TearDown();
    }

    // File > Import as the user goes through it: the folder chosen, then the button
    // clicked; Import follows Select All.
    void Import(int button = IDC_IMPORT_START)
    {
        ImportWindowTargets targets;
        // Runs while the import window is open. The clicks are posted, not sent, so they are
        // handled in order after the folder path is returned: first Select All, then Import. For
        // any other button, only that button is clicked.
        targets.services.browseFolder = [this, button](HWND, const char*) {
            const std::vector<HWND> windows = vos_test::ThreadWindowsTitled(kImportWindowTitle);
            HWND window = windows.empty() ? nullptr : windows.front();
            if (button == IDC_IMPORT_START)
                PostMessageA(GetDlgItem(window, IDC_TRANSFER_SELECT_ALL), BM_CLICK, 0, 0);
            PostMessageA(GetDlgItem(window, button), BM_CLICK, 0, 0);
            return local.path();
        };
        targets.app = &app;
        // Records each group handed to the snap-ins, so a test can tell whether OK was reached.
        targets.setGroup = [this](const std::string& group) { groupsSet.push_back(group); };
        RunImportWindow(targets, frame, frame);
    }

    std::string SignedInName(IPrivilegeObject* privileges) const
    {
        char name[260] = {};
        // "(nobody)" stands for a failed query, meaning no one is signed in.
        return SUCCEEDED(privileges->GetSignedInUserName(name)) ? name : "(nobody)";
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : Boxes())
            texts.push_back(box.text);
        return texts;
    }

    HWND frame = nullptr;
    IPrivilegeObject* console = nullptr;
    CVOSApp app;
    std::string storedUsers;
    std::vector<std::string> groupsSet;
};

TEST_F(ImportCommandTest, ADamagedUsersFileIsRefusedAndTheStoredUsersStayAsTheyWere)
{
    const std::string good = UsersFile("Clerk", kClerkPassword);
    // Makes sure the 40-byte prefix is shorter than the whole file and so is truly damaged.
    ASSERT_GT(good.size(), 60u);
    const std::string refusedLine = std::string(kPrivilegeDataFile) + ": " +
        TransferResultText(TransferResult::ContentRefused);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"nothing of it", ""},
        {"the first 5 bytes", good.substr(0, 5)},
        {"the first 40 bytes", good.substr(0, 40)},
        {"all but the last byte", good.substr(0, good.size() - 1)},
        {"no console-user file at all", "[users]\nthis is a note, not the console's users\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset on each pass, because every case runs a full import.
        Boxes().clear();
        groupsSet.clear();
        WriteBytes(local.file(kPrivilegeDataFile), c.bytes);
        // A second file in the same folder shows that the other files are still imported when the
        // users file is refused.
        WriteBytes(local.file("userlist.kru"), "the user list");

        Import();

        EXPECT_EQ(storedUsers, ReadBytes(StoragePath(kPrivilegeDataFile)));
        EXPECT_EQ("the user list", ReadBytes(StoragePath("userlist.kru"))) << "the other files are imported";
        EXPECT_EQ("Admin", SignedInName(console));
        EXPECT_EQ("Admin", app.UserName());
        EXPECT_TRUE(HasPrivilege(console, kPrivExportFiles, PrivilegeView));
        ASSERT_EQ(1u, Boxes().size());
        // The box text starts with the not-copied text and names the refused file with its result.
        EXPECT_EQ(0u, Boxes()[0].text.find(kNotCopiedText));
        EXPECT_NE(std::string::npos, Boxes()[0].text.find(refusedLine));
        // The group is still handed over, because the import ended with OK.
        EXPECT_EQ(std::vector<std::string>{"Sales"}, groupsSet);
    }
}

TEST_F(ImportCommandTest, ImportedUsersAreLoadedAndSignedInToAgain)
{
    const std::string clerks = UsersFile("Clerk", kClerkPassword);
    struct Case {
        const char* what;
        std::string answer;
        std::string signedIn;
        std::string userName;
        std::vector<std::string> boxes;
    };
    // The sign-in answer is scripted through an environment variable. "ok:Clerk:<password>" signs
    // the clerk in. "cancel" leaves nobody signed in, keeps Admin as the app's user name and shows
    // the signed-out box.
    const Case cases[] = {
        {"signed in", std::string("ok:Clerk:") + kClerkPassword, "Clerk", "Clerk", {}},
        {"sign-in cancelled", "cancel", "(nobody)", "Admin", {kSignedOutText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the stored file, the loaded users and the Admin sign-in, which the previous
        // case changed.
        WriteBytes(StoragePath(kPrivilegeDataFile), storedUsers);
        ASSERT_EQ(S_OK, console->Load(server.storage.inner, kPrivilegeDataFile, 1));
        ASSERT_EQ(S_OK, SignInAs(console, "Admin", kOwnerPassword));
        app.SetUserName("Admin");
        Boxes().clear();
        groupsSet.clear();
        WriteBytes(local.file(kPrivilegeDataFile), clerks);

        SetEnvironmentVariableA(privilege::kScriptVariable, c.answer.c_str());
        Import();
        // Put back at once, so no later dialog picks up this case's answer.
        SetEnvironmentVariableA(privilege::kScriptVariable, kNoDialogs);

        EXPECT_EQ(clerks, ReadBytes(StoragePath(kPrivilegeDataFile)));
        EXPECT_EQ(c.signedIn, SignedInName(console));
        EXPECT_EQ(c.userName, app.UserName());
        EXPECT_EQ(c.boxes, BoxTexts());
        EXPECT_EQ(std::vector<std::string>{"Sales"}, groupsSet);
    }
}

TEST_F(ImportCommandTest, UsersTheConsoleCannotLoadAreReplacedByTheStoredOnesAgain)
{
    const std::string clerks = UsersFile("Clerk", kClerkPassword);
    // The console's own object refuses what the scratch one loaded (another console
    // could have replaced the file meanwhile).
    app_test::FakePrivilegeObject refusing;
    refusing.loadResult = HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
    // The import window checks its privileges on the console's object too.
    refusing.grants = {{kPrivImportFiles, PrivilegeView | PrivilegeModify}, {kPrivManageUsers, PrivilegeModify}};
    // The app keeps its file objects but uses the refusing object as the console's privileges.
    app.UseServers(app.FileObjects(), &refusing);
    struct Case {
        const char* what;
        int writesBeforeFailure;
        std::string stored;
        const char* box;
    };
    // With -1, the put-back write succeeds and the stored file holds the original users again.
    const Case cases[] = {
        {"put back", -1, storedUsers, kImportedUsersPutBackText},
        // The import's one write goes through, the putting back fails.
        {"not put back", 1, clerks, kImportedUsersNotPutBackText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(StoragePath(kPrivilegeDataFile), storedUsers);
        WriteBytes(local.file(kPrivilegeDataFile), clerks);
        server.storage.writesBeforeFailure = c.writesBeforeFailure;
        refusing.calls.clear();
        Boxes().clear();
        groupsSet.clear();

        Import();

        EXPECT_EQ(c.stored, ReadBytes(StoragePath(kPrivilegeDataFile)));
        // Load is the only call, so no sign-in is tried after a load fails.
        EXPECT_EQ(std::vector<std::string>{"Load(storage,dunmgr.ad,1)"}, refusing.calls) << "no sign-in";
        EXPECT_EQ(std::vector<std::string>{c.box}, BoxTexts());
        EXPECT_EQ(std::vector<std::string>{"Sales"}, groupsSet);
    }
}

// Cancel is clicked instead of Import, so nothing is copied, reloaded or shown, and no group is
// set.
TEST_F(ImportCommandTest, CancelledImportReloadsNothingAndSetsNoGroup)
{
    WriteBytes(local.file(kPrivilegeDataFile), UsersFile("Clerk", kClerkPassword));
    Import(IDC_TRANSFER_CANCEL);
    EXPECT_EQ(storedUsers, ReadBytes(StoragePath(kPrivilegeDataFile)));
    EXPECT_EQ("Admin", SignedInName(console));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(groupsSet.empty());
}

} // namespace
