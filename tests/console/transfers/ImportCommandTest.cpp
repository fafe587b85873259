// File > Import with the frame's part after the window: the window driven by its
// buttons over the stand-in storage; imported console users stored, and the
// console's privilege object reloaded, only once someone has signed in to them
// (three tries, as at start-up), the stored users and the signed-in user kept
// when nobody does, when the imported file is damaged, or put back when the
// console cannot load it; and the snap-ins given the current group after OK only.
#include "tests/console/transfers/TransferFixture.h"

#include <deque>
#include <string>
#include <vector>

#include "console/transfers/CopyMessages.h"
#include "console/transfers/FileTransfer.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/VOSApp.h"
#include "console/frame/TransferWindowCommands.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace transfer_test;

constexpr char kTitle[] = "Console title";
constexpr char kImportWindowTitle[] = "Import Options";
constexpr char kOwnerPassword[] = "Owner-pass-41";
constexpr char kClerkPassword[] = "Clerk-pass-77";

// What the person at each sign-in dialog answers, in turn, and how many dialogs came.
std::deque<std::string> g_answers;
int g_signIns = 0;

// The privilege server the console creates for itself (the imported users' own
// object among them), with each sign-in answered from g_answers while it lasts.
class AnsweredInTurn final : public vos_test::PrivilegeObjectStub {
public:
    explicit AnsweredInTurn(IPrivilegeObject* inner) : m_inner(inner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) {
            m_inner->Release();
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE Load(IFileStorage* storage, const char* name, LONG flags) override
    {
        return m_inner->Load(storage, name, flags);
    }
    HRESULT STDMETHODCALLTYPE SignIn(char* user, HWND owner, const char* prompt, SignedInUser* record) override
    {
        ++g_signIns;
        if (!g_answers.empty()) {
            SetEnvironmentVariableA(privilege::kScriptVariable, g_answers.front().c_str());
            g_answers.pop_front();
        }
        return m_inner->SignIn(user, owner, prompt, record);
    }
    HRESULT STDMETHODCALLTYPE SetSignedInUser(const char* user, const char* password, LONG flags) override
    {
        return m_inner->SetSignedInUser(user, password, flags);
    }
    HRESULT STDMETHODCALLTYPE GetSignedInUserName(char* buffer) override
    {
        return m_inner->GetSignedInUserName(buffer);
    }

private:
    IPrivilegeObject* m_inner;
    ULONG m_refs = 1;
};

HRESULT CreateAnsweredInTurn(IPrivilegeObject** out)
{
    IPrivilegeObject* inner = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                                        reinterpret_cast<void**>(&inner));
    *out = SUCCEEDED(hr) ? new AnsweredInTurn(inner) : nullptr;
    return hr;
}

// A copy of a console-user file whose first user's password key differs in its last
// hex digit: it loads, but no password signs in to it.
std::string WithAChangedKey(std::string users)
{
    const std::size_t line = users.find("user\t");
    const std::size_t end = line == std::string::npos ? line : users.find('\n', line);
    if (end == std::string::npos || end == 0)
        return {};
    char& digit = users[end - 1];
    digit = digit == '0' ? '1' : '0';
    return users;
}

class ImportCommandTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(nullptr, frame);
        // The console signed in as the owner of the stored users.
        console = PrivilegeServerOn(kPrivilegeDataFile);
        ASSERT_NE(nullptr, console);
        ASSERT_EQ(S_OK, SignInAs(console, "Admin", kOwnerPassword));
        storedUsers = ReadBytes(StoragePath(kPrivilegeDataFile));
        ASSERT_FALSE(storedUsers.empty());

        app.UseServers(&server, console);
        app.SetNames(kTitle, app.AppName());
        app.SetUserName("Admin");
        app.SetCurrentGroup("Sales");
        CurrentAppSeams().createPrivilegeObject = &CreateAnsweredInTurn;
        g_answers.clear();
        g_signIns = 0;
    }

    void TearDown() override
    {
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
        targets.services.browseFolder = [this, button](HWND, const char*) {
            const std::vector<HWND> windows = vos_test::ThreadWindowsTitled(kImportWindowTitle);
            HWND window = windows.empty() ? nullptr : windows.front();
            if (button == IDC_IMPORT_START)
                PostMessageA(GetDlgItem(window, IDC_TRANSFER_SELECT_ALL), BM_CLICK, 0, 0);
            PostMessageA(GetDlgItem(window, button), BM_CLICK, 0, 0);
            return local.path();
        };
        targets.app = &app;
        targets.setGroup = [this](const std::string& group) { groupsSet.push_back(group); };
        RunImportWindow(targets, frame, frame);
    }

    std::string SignedInName(IPrivilegeObject* privileges) const
    {
        char name[260] = {};
        return SUCCEEDED(privileges->GetSignedInUserName(name)) ? name : "(nobody)";
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : fakeUser.told)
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
        fakeUser.told.clear();
        groupsSet.clear();
        WriteBytes(local.file(kPrivilegeDataFile), c.bytes);
        WriteBytes(local.file("userlist.kru"), "the user list");

        Import();

        EXPECT_EQ(storedUsers, ReadBytes(StoragePath(kPrivilegeDataFile)));
        EXPECT_EQ("the user list", ReadBytes(StoragePath("userlist.kru"))) << "the other files are imported";
        EXPECT_EQ("Admin", SignedInName(console));
        EXPECT_EQ("Admin", app.UserName());
        EXPECT_TRUE(HasPrivilege(console, kPrivExportFiles, PrivilegeView));
        ASSERT_EQ(1u, fakeUser.told.size());
        EXPECT_EQ(0u, fakeUser.told[0].text.find(kNotCopiedText));
        EXPECT_NE(std::string::npos, fakeUser.told[0].text.find(refusedLine));
        EXPECT_EQ(std::vector<std::string>{"Sales"}, groupsSet);
    }
}

TEST_F(ImportCommandTest, ImportedUsersAreStoredOnlyOnceSomeoneSignedInToThem)
{
    const std::string clerks = UsersFile("Clerk", kClerkPassword);
    const std::string locked = WithAChangedKey(clerks);
    ASSERT_FALSE(locked.empty());
    ASSERT_NE(clerks, locked);
    const std::string right = std::string("ok:Clerk:") + kClerkPassword;
    const std::string wrong = "ok:Clerk:Clerk-pass-78";
    const std::string stayed = std::string("\"Admin\".");
    struct Case {
        const char* what;
        std::string imported;
        std::deque<std::string> answers;
        int signIns;
        bool stored;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"signed in", clerks, {right}, 1, true, {}},
        {"a mistyped password, then the right one", clerks, {wrong, right}, 2, true, {}},
        {"mistyped twice, then the right one", clerks, {wrong, wrong, right}, 3, true, {}},
        {"sign-in cancelled", clerks, {"cancel"}, 1, false, {kImportedUsersCancelledText + stayed}},
        {"mistyped, then cancelled", clerks, {wrong, "cancel"}, 2, false, {kImportedUsersCancelledText + stayed}},
        {"mistyped three times", clerks, {wrong, wrong, wrong, right}, 3, false, {kImportedUsersRefusedText + stayed}},
        {"a file that loads but whose password nobody knows",
         locked,
         {right, right, right},
         3,
         false,
         {kImportedUsersRefusedText + stayed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(StoragePath(kPrivilegeDataFile), storedUsers);
        ASSERT_EQ(S_OK, console->Load(server.storage.inner, kPrivilegeDataFile, 1));
        ASSERT_EQ(S_OK, SignInAs(console, "Admin", kOwnerPassword));
        app.SetUserName("Admin");
        fakeUser.told.clear();
        groupsSet.clear();
        WriteBytes(local.file(kPrivilegeDataFile), c.imported);
        g_answers = c.answers;
        g_signIns = 0;

        Import();
        SetEnvironmentVariableA(privilege::kScriptVariable, kNoDialogs);

        EXPECT_EQ(c.signIns, g_signIns);
        EXPECT_EQ(c.stored ? c.imported : storedUsers, ReadBytes(StoragePath(kPrivilegeDataFile)));
        EXPECT_EQ(c.stored ? "Clerk" : "Admin", SignedInName(console));
        EXPECT_EQ(c.stored ? "Clerk" : "Admin", app.UserName());
        // The console's object holds the users the storage holds: the owner's grants
        // still answer when the import was not taken.
        EXPECT_TRUE(HasPrivilege(console, kPrivExportFiles, PrivilegeView));
        EXPECT_EQ(c.boxes, BoxTexts());
        EXPECT_EQ(std::vector<std::string>{"Sales"}, groupsSet);
    }
    // After all that, the owner still signs in to what is stored, as after a restart.
    IPrivilegeObject* restarted = PrivilegeServerOn(kPrivilegeDataFile);
    ASSERT_NE(nullptr, restarted);
    EXPECT_EQ(S_OK, SignInAs(restarted, "Admin", kOwnerPassword));
    restarted->Release();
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
    app.UseServers(app.FileObjects(), &refusing);
    struct Case {
        const char* what;
        int writesBeforeFailure;
        std::string stored;
        const char* box;
    };
    const Case cases[] = {
        {"put back", -1, storedUsers, kImportedUsersPutBackText},
        // The import's one write (after the sign-in) goes through, the putting back fails.
        {"not put back", 1, clerks, kImportedUsersNotPutBackText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(StoragePath(kPrivilegeDataFile), storedUsers);
        WriteBytes(local.file(kPrivilegeDataFile), clerks);
        server.storage.writesBeforeFailure = c.writesBeforeFailure;
        g_answers = {std::string("ok:Clerk:") + kClerkPassword};
        g_signIns = 0;
        refusing.calls.clear();
        fakeUser.told.clear();
        groupsSet.clear();

        Import();

        EXPECT_EQ(c.stored, ReadBytes(StoragePath(kPrivilegeDataFile)));
        EXPECT_EQ(std::vector<std::string>{"Load(storage,dunmgr.ad,1)"}, refusing.calls)
            << "the console's own object was not signed in to";
        EXPECT_EQ(1, g_signIns) << "the sign-in went to the imported users";
        EXPECT_EQ(std::vector<std::string>{c.box}, BoxTexts());
        EXPECT_EQ(std::vector<std::string>{"Sales"}, groupsSet);
    }
}

TEST_F(ImportCommandTest, CancelledImportReloadsNothingAndSetsNoGroup)
{
    WriteBytes(local.file(kPrivilegeDataFile), UsersFile("Clerk", kClerkPassword));
    Import(IDC_TRANSFER_CANCEL);
    EXPECT_EQ(storedUsers, ReadBytes(StoragePath(kPrivilegeDataFile)));
    EXPECT_EQ("Admin", SignedInName(console));
    EXPECT_TRUE(fakeUser.told.empty());
    EXPECT_TRUE(groupsSet.empty());
}

} // namespace
