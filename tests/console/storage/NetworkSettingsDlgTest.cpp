// The storage-location dialog against the stand-in servers, signed in by script:
// attach and its messages, CTRL and SHIFT, the computer browser, OK's move with
// its failures, the interval, and the privilege levels.
#include "console/storage/NetworkSettingsDlg.h"
#include "console/storage/ServerName.h"

#include <optional>

#include "console/app/ConsolePrivileges.h"
#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"
#include "outside/language/dialogs/NetworkSettingsIds.h"
#include "outside/language/ResourceIds.h"
#include "tests/console/storage/SettingsFixture.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/RecordingServers.h"

namespace admin_test {
namespace {

using Dialog = Scripted<CNetworkSettingsDlg>;

// A file-objects server that answers a storage type the dialog has no button for.
class UnknownTypeFiles : public RecordingFileObjects {
public:
    HRESULT STDMETHODCALLTYPE GetStorageType(DWORD* type) override
    {
        *type = 3;
        return S_OK;
    }
};

// A type button clicked as the user clicks it (a button ticked already is clicked
// too, which the dialog counts as a change): it alone is ticked afterwards.
void ChooseType(const DialogControls& dialog, int id)
{
    dialog.Click(id);
    EXPECT_TRUE(dialog.Ticked(id)) << id;
    EXPECT_FALSE(dialog.Ticked(id == IDC_NS_LOCAL ? IDC_NS_SERVER : IDC_NS_LOCAL)) << id;
}

// String 138 with the rejected name in place of its "%s".
std::string WithNameForTest(const std::string& name)
{
    const std::string text = AppText(IDS_SERVER_NAME_INVALID);
    const size_t at = text.find("%s");
    return text.substr(0, at) + name + text.substr(at + 2);
}

class NetworkSettingsDlgTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The suite's folder, given without its closing backslash.
        handles::RegKey runtime;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRuntimeSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  runtime.receive(), nullptr));
        const std::string suite = newFolder.path() + "\\suite";
        RegSetValueExA(runtime.get(), "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(suite.c_str()),
                       static_cast<DWORD>(suite.size() + 1));
        logLines.clear();
    }

    std::string LocalSettingsFolder() const { return newFolder.path() + "\\suite\\settings\\"; }

    INT_PTR Run(Dialog& dialog) { return dialog.DoModal(nullptr); }

    std::vector<std::string> BoxTexts() const { return fakeUser.Texts(); }

    static void SetStandInNumber(const char* name, DWORD value)
    {
        handles::RegKey key;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_CURRENT_USER, kStandInKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.receive(),
                                  nullptr));
        RegSetValueExA(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }

    // Attaches to the server "CENTRAL", signing in there as its first user.
    void AttachToServer(const DialogControls& dialog)
    {
        ScriptedSignIn owner(Ok(kOwner, kNewPassword));
        ChooseType(dialog, IDC_NS_SERVER);
        dialog.Type(IDC_NS_SERVER_NAME, kServerName);
        dialog.Click(IDC_NS_ATTACH);
    }
};

// Nothing is changed before Cancel, so the dialog must show what is stored and raise no message
// box.
TEST_F(NetworkSettingsDlgTest, OpensWithTheStoredChoiceAndNothingChanged)
{
    // 90000 ms is one and a half minutes, and the interval box shows whole minutes, so the text
    // expected below is "1" and not "2".
    ASSERT_EQ(S_OK, files->SetUpdateIntervalMs(90000));
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        EXPECT_TRUE(d.Ticked(IDC_NS_LOCAL));
        EXPECT_FALSE(d.Ticked(IDC_NS_SERVER));
        EXPECT_EQ(LocalSettingsFolder(), d.Text(IDC_NS_FOLDER));
        EXPECT_EQ("1", d.Text(IDC_NS_INTERVAL));
        // Nothing has changed yet, so attach is disabled and OK is enabled; with the local type
        // ticked, the interval and the server name edit are disabled too.
        EXPECT_FALSE(d.Enabled(IDC_NS_ATTACH));
        EXPECT_TRUE(d.Enabled(IDOK));
        EXPECT_FALSE(d.Enabled(IDC_NS_INTERVAL));
        EXPECT_FALSE(d.Enabled(IDC_NS_SERVER_NAME));
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
    // Opening and cancelling the dialog raises no box at all.
    EXPECT_TRUE(fakeUser.told.empty());
}

// Every server name the attach takes, up to its 259 characters, reads back whole.
TEST_F(NetworkSettingsDlgTest, StoredServerNameReadsBackWholeUpToItsLongestLength)
{
    // The lengths bracket the limit: 257 and 258 sit just below 259, and 259 is the longest the
    // attach takes, so a read that drops the last character shows up here.
    for (const size_t length : {1u, 257u, 258u, 259u}) {
        const std::string name(length, 'S');
        // The type and location are stored again on each pass, before a new dialog reads them.
        ASSERT_EQ(S_OK, files->SetStorageType(kStorageServer));
        ASSERT_EQ(S_OK, files->SetLocation(name.c_str())) << length;
        Dialog dialog(services);
        dialog.script = [&](const DialogControls& d) {
            EXPECT_TRUE(d.Ticked(IDC_NS_SERVER)) << length;
            EXPECT_EQ(name, d.Text(IDC_NS_SERVER_NAME)) << length;
            d.Click(IDCANCEL);
        };
        EXPECT_EQ(0, Run(dialog)) << length;
    }
}

TEST_F(NetworkSettingsDlgTest, SuitePathStoredWithoutItsNulStillGivesTheSettingsFolder)
{
    const std::string suite = newFolder.path() + "\\suite";
    handles::RegKey runtime;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRuntimeSettingsKey, 0, KEY_SET_VALUE, runtime.receive()));
    // Stored as REG_BINARY with the text's length only, so no NUL follows the bytes; the dialog
    // must end the path where the bytes end and still add "\\settings\\".
    RegSetValueExA(runtime.get(), "Path", 0, REG_BINARY, reinterpret_cast<const BYTE*>(suite.data()),
                   static_cast<DWORD>(suite.size()));
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        EXPECT_EQ(LocalSettingsFolder(), d.Text(IDC_NS_FOLDER));
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
}

// The keyboard's way: the dialog opens with the focus on the ticked type button, and
// the arrow keys move the tick between the two.
TEST_F(NetworkSettingsDlgTest, ArrowKeysMoveTheTickBetweenTheTwoTypes)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        // ASSERT, so that a wrong focus ends the script before any key goes to another control.
        ASSERT_EQ(d.Item(IDC_NS_LOCAL), GetFocus());
        // Moving down also ticks the server button, which counts as a change: the name edit and
        // attach become enabled, and OK is disabled until an attach succeeds.
        d.Press(VK_DOWN);
        EXPECT_EQ(d.Item(IDC_NS_SERVER), GetFocus());
        EXPECT_TRUE(d.Ticked(IDC_NS_SERVER));
        EXPECT_FALSE(d.Ticked(IDC_NS_LOCAL));
        EXPECT_TRUE(d.Enabled(IDC_NS_SERVER_NAME));
        EXPECT_TRUE(d.Enabled(IDC_NS_ATTACH));
        EXPECT_FALSE(d.Enabled(IDOK));
        // Moving back to the local type disables the name edit again.
        d.Press(VK_UP);
        EXPECT_TRUE(d.Ticked(IDC_NS_LOCAL));
        EXPECT_FALSE(d.Ticked(IDC_NS_SERVER));
        EXPECT_FALSE(d.Enabled(IDC_NS_SERVER_NAME));
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
}

TEST_F(NetworkSettingsDlgTest, AttachToLocalFolderCreatesItAndSignsIn)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        // Set up before any click, so the sign-in prompt raised by the attach is answered with the
        // owner's name and the new password.
        ScriptedSignIn owner(Ok(kOwner, kNewPassword));
        ChooseType(d, IDC_NS_LOCAL);
        EXPECT_TRUE(d.Enabled(IDC_NS_ATTACH));
        EXPECT_FALSE(d.Enabled(IDOK));
        // A successful attach turns the buttons around: attach is disabled and OK is enabled.
        d.Click(IDC_NS_ATTACH);
        EXPECT_FALSE(d.Enabled(IDC_NS_ATTACH));
        EXPECT_TRUE(d.Enabled(IDOK));
        // OK after the attach is what moves the console; the stored type and location are checked
        // once the dialog has ended.
        d.Click(IDOK);
    };
    EXPECT_EQ(IDOK, Run(dialog));
    // The exact order of the attach's log lines; even the local type writes "Validating server
    // name" before its local test.
    const std::vector<std::string> log = {
        "Testing storage location", "Performing normal test",    "Validating server name",
        "Testing local storage",    "Initialized client",        "Network test succeeded",
        "Authenticating user",      "Authentication successful", "Writing new storage information",
    };
    EXPECT_EQ(log, logLines);
    // Exactly one box, the success note, shown with the information icon under the console's
    // title.
    EXPECT_EQ(std::vector<std::string>{AppText(IDS_CONNECTION_SUCCESSFUL)}, BoxTexts());
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), fakeUser.told[0].type);
    EXPECT_EQ(kTitle, fakeUser.told[0].caption);
    // The console moved there and acts for the user signed in there.
    EXPECT_EQ(static_cast<DWORD>(kStorageLocalFolder), StoredType());
    EXPECT_EQ(LocalSettingsFolder(), StoredLocation());
    char name[260] = {};
    ASSERT_EQ(S_OK, privileges->GetSignedInUserName(name));
    EXPECT_STREQ(kOwner, name);
    // This computer's folder is never offered replication.
    EXPECT_TRUE(fakeUser.questions.empty());
}

TEST_F(NetworkSettingsDlgTest, AttachFailuresShowTheirMessagesAndChangeNothing)
{
    // The empty name stands where "%s" was, followed by a blank line and the hint.
    const std::string invalidEmpty = WithNameForTest("") + "\n\n" + AppText(IDS_SERVER_NAME_HINT);
    const struct {
        const char* name;
        int typeButton;     // 0: none ticked
        const char* server; // typed into the server edit
        const char* signIn; // the sign-in's scripted answer
        // Every box text expected in order, then the icon type of the last box and the last log
        // line written.
        std::vector<std::string> texts;
        UINT lastType;
        // The last log line shows how far the attach got: the name checks fail after "Testing
        // network storage", and an unknown server fails after the network test itself.
        const char* lastLog;
    } cases[] = {
        {"neither type", 0, nullptr, nullptr, {AppText(IDS_CHOOSE_SETTING)}, MB_ICONHAND, "Validating server name"},
        {"empty name", IDC_NS_SERVER, "", nullptr, {invalidEmpty}, MB_ICONHAND, "Testing network storage"},
        {"invalid name",
         IDC_NS_SERVER,
         "bad name!",
         nullptr,
         {WithNameForTest("bad name!") + "\n\n" + AppText(IDS_SERVER_NAME_HINT)},
         MB_ICONHAND,
         "Testing network storage"},
        {"unknown server",
         IDC_NS_SERVER,
         "ELSEWHERE",
         nullptr,
         {AppText(IDS_NO_COMMUNICATION)},
         MB_ICONHAND,
         "Network test failed"},
        {"sign-in refused",
         IDC_NS_SERVER,
         kServerName,
         "cancel",
         {AppText(IDS_SIGN_IN_INVALID)},
         MB_ICONHAND,
         "Authentication failed"},
    };
    for (const auto& c : cases) {
        // The fixture lives across the loop, so the boxes and log lines are cleared for each case.
        fakeUser.told.clear();
        logLines.clear();
        // A stored type that is neither opens with no button ticked.
        UnknownTypeFiles unknownType;
        unknownType.inner = files.get();
        // Each case gets a console of its own so that it can be given either server; it writes to
        // the same log.
        SettingsConsole opened(logLines);
        opened.UseServers(c.typeButton == 0 ? &unknownType : files.get(), privileges.get());
        Dialog dialog(opened);
        dialog.script = [&](const DialogControls& d) {
            // Only the cases that reach the sign-in script an answer; the optional stays empty for
            // the rest.
            std::optional<ScriptedSignIn> signIn;
            if (c.signIn)
                signIn.emplace(c.signIn);
            if (c.typeButton != 0) {
                ChooseType(d, c.typeButton);
            } else {
                // A change without a type: the server name edited, no button ticked.
                EXPECT_FALSE(d.Ticked(IDC_NS_LOCAL));
                EXPECT_FALSE(d.Ticked(IDC_NS_SERVER));
                // With no type ticked, typing in the name edit is what marks the change that
                // enables attach.
                d.Type(IDC_NS_SERVER_NAME, "x");
            }
            if (c.server)
                d.Type(IDC_NS_SERVER_NAME, c.server);
            d.Click(IDC_NS_ATTACH);
            // Still in the changed state: another attach is possible, OK is not.
            EXPECT_TRUE(d.Enabled(IDC_NS_ATTACH)) << c.name;
            EXPECT_FALSE(d.Enabled(IDOK)) << c.name;
            d.Click(IDCANCEL);
        };
        EXPECT_EQ(0, Run(dialog)) << c.name;
        EXPECT_EQ(c.texts, BoxTexts()) << c.name;
        // Guards back(), which must not be called on an empty list.
        if (!fakeUser.told.empty()) {
            EXPECT_EQ(c.lastType, fakeUser.told.back().type) << c.name;
        }
        ASSERT_FALSE(logLines.empty()) << c.name;
        EXPECT_EQ(c.lastLog, logLines.back()) << c.name;
        // A failed attach leaves the stored type and location as they were before the dialog
        // opened.
        EXPECT_EQ(static_cast<DWORD>(kStorageLocalFolder), StoredType()) << c.name;
        EXPECT_EQ(OldLocation(), StoredLocation()) << c.name;
    }
}

// Set by the test before the seam is used, and read by HandOutFreshPrivileges; it points to an
// object local to that test.
RecordingPrivileges* g_freshPrivileges = nullptr;

// Takes the place of the seam that creates privilege objects. It hands out the same recording
// object each time and adds one reference per hand-out, so the count is back at zero only if the
// attach releases every object it got.
HRESULT HandOutFreshPrivileges(IPrivilegeObject** out)
{
    *out = g_freshPrivileges;
    g_freshPrivileges->AddRef();
    return S_OK;
}

TEST_F(NetworkSettingsDlgTest, TheAttachsOwnPrivilegeObjectIsReleasedOnEveryPath)
{
    RecordingPrivileges fresh;
    // The recording object wraps a real privilege object created through COM; the test releases
    // that reference at its end.
    ASSERT_EQ(S_OK,
              CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                               reinterpret_cast<void**>(&fresh.inner)));
    g_freshPrivileges = &fresh;
    // From here on, the attach gets its privilege object through HandOutFreshPrivileges.
    CurrentAppSeams().createPrivilegeObject = &HandOutFreshPrivileges;
    const struct {
        const char* name;
        const char* failingCall;
        const char* signIn;
        std::vector<std::string> texts;
    } cases[] = {
        {"user file",
         "Load(dunmgr.ad,1)",
         nullptr,
         {AppText(IDS_PASSWORD_NOT_SET), AppText(IDS_PASSWORD_NOT_SET_PROCEED)}},
        {"sign-in", nullptr, "cancel", {AppText(IDS_SIGN_IN_INVALID)}},
        {"success", nullptr, nullptr, {AppText(IDS_CONNECTION_SUCCESSFUL)}},
    };
    for (const auto& c : cases) {
        fakeUser.told.clear();
        fresh.failures.clear();
        // The failure is keyed by the call and its arguments, in the form the recording object
        // writes them.
        if (c.failingCall)
            fresh.failures[c.failingCall] = E_FAIL;
        Dialog dialog(services);
        dialog.script = [&](const DialogControls& d) {
            // Cases without an answer of their own sign in as the owner; "cancel" refuses the
            // sign-in.
            ScriptedSignIn signIn(c.signIn ? c.signIn : Ok(kOwner, kNewPassword));
            ChooseType(d, IDC_NS_SERVER);
            d.Type(IDC_NS_SERVER_NAME, kServerName);
            d.Click(IDC_NS_ATTACH);
            // Checked right after the attach and before Cancel, so a reference that is held until
            // the dialog closes shows up here.
            EXPECT_EQ(0, fresh.references) << c.name;
            d.Click(IDCANCEL);
        };
        // The result differs by case, because a successful attach makes even Cancel report a
        // change, so it is not checked.
        Run(dialog);
        EXPECT_EQ(c.texts, BoxTexts()) << c.name;
    }
    // Releases the test's own reference to the real object.
    fresh.inner->Release();
}

TEST_F(NetworkSettingsDlgTest, AttachWithoutAChangeSaysSo)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        // The button is disabled until a change; a click that still arrives is told.
        d.Click(IDC_NS_ATTACH);
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
    EXPECT_EQ(std::vector<std::string>{AppText(IDS_SERVER_UNCHANGED)}, BoxTexts());
    // Type 0 is a plain box with only OK and no icon.
    EXPECT_EQ(0u, fakeUser.told[0].type);
}

TEST_F(NetworkSettingsDlgTest, CtrlSkipsTheNameCheckAndShiftAsksForTheFullTest)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        ChooseType(d, IDC_NS_SERVER);
        // "bad name!" fails the name check, as the attach-failures test shows; with CTRL held the
        // attach goes on to the connection test anyway.
        d.Type(IDC_NS_SERVER_NAME, "bad name!");
        {
            // CTRL stays held while this object is in scope; the braces release it before Cancel
            // is clicked.
            HeldKeys ctrl{VK_CONTROL};
            d.Click(IDC_NS_ATTACH);
        }
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
    // The name reached the connection test unchecked.
    EXPECT_EQ(std::vector<std::string>{AppText(IDS_NO_COMMUNICATION)}, BoxTexts());
    // The bypass line sits at index 2, after "Performing normal test" at index 1, where the name
    // check would otherwise have run.
    EXPECT_EQ("Bypassing server name validation", logLines[2]);
    EXPECT_EQ("Performing normal test", logLines[1]);

    // One full test fails; the normal test of a plain attach does not meet it.
    SetStandInNumber(fileobjects::kValueFailFullConnectionTests, 1);
    const struct {
        bool shift;
        const char* testLine;
        const char* box;
    } cases[] = {
        {false, "Performing normal test", AppText(IDS_CONNECTION_SUCCESSFUL)},
        {true, "Performing full test", AppText(IDS_NO_COMMUNICATION)},
    };
    for (const auto& c : cases) {
        fakeUser.told.clear();
        // logLines[1] is compared below, so the log must start empty for each dialog.
        logLines.clear();
        Dialog again(services);
        again.script = [&](const DialogControls& d) {
            ScriptedSignIn owner(Ok(kOwner, kNewPassword));
            ChooseType(d, IDC_NS_SERVER);
            d.Type(IDC_NS_SERVER_NAME, kServerName);
            {
                // Emplaced only for the SHIFT case; leaving the scope ends the hold before Cancel
                // is clicked.
                std::optional<HeldKeys> shift;
                if (c.shift)
                    shift.emplace(std::initializer_list<int>{VK_SHIFT});
                d.Click(IDC_NS_ATTACH);
            }
            d.Click(IDCANCEL);
        };
        Run(again);
        EXPECT_EQ(c.testLine, logLines[1]);
        EXPECT_EQ(std::vector<std::string>{c.box}, BoxTexts());
    }
}

TEST_F(NetworkSettingsDlgTest, CancelledComputerBrowserLeavesTheServerName)
{
    // A stored server location, so the name edit opens already filled in.
    ASSERT_EQ(S_OK, files->SetStorageType(kStorageServer));
    ASSERT_EQ(S_OK, files->SetLocation(kServerName));
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        EXPECT_EQ(kServerName, d.Text(IDC_NS_SERVER_NAME));
        // fakeUser.computer is not set yet, so the browser brings back no computer: the name
        // stays, and nothing counts as a change.
        d.Click(IDC_NS_SELECT);
        EXPECT_EQ(kServerName, d.Text(IDC_NS_SERVER_NAME));
        EXPECT_FALSE(d.Enabled(IDC_NS_ATTACH));
        EXPECT_TRUE(d.Enabled(IDOK));
        fakeUser.computer = "OTHER";
        // A computer chosen in the browser replaces the name and counts as a change, which enables
        // attach.
        d.Click(IDC_NS_SELECT);
        EXPECT_EQ("OTHER", d.Text(IDC_NS_SERVER_NAME));
        EXPECT_TRUE(d.Enabled(IDC_NS_ATTACH));
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
    // Both clicks opened the browser, and neither of them raised a box.
    EXPECT_EQ(2, fakeUser.browses);
    EXPECT_TRUE(fakeUser.told.empty());
}

// A valid DNS name of 260 characters whose first 259 are one too, and that shorter
// name served by the stand-in: a name cut to fit would attach to it.
class LongServerNameTest : public NetworkSettingsDlgTest {
protected:
    void SetUp() override
    {
        NetworkSettingsDlgTest::SetUp();
        if (HasFatalFailure())
            return;
        // Four labels of 63 letters, each with its dot, make 4 × 64 = 256 characters; "quor"
        // brings the name to 260.
        for (int label = 0; label < 4; ++label)
            typed += std::string(63, static_cast<char>('a' + label)) + ".";
        typed += "quor";
        ASSERT_EQ(260u, typed.size());
        // The first 259 characters end in "quo" and still form a valid name, so cutting the typed
        // name would reach a different, real server.
        cut = typed.substr(0, 259);
        ASSERT_EQ(S_OK, ValidateServerName(typed.c_str()));
        ASSERT_EQ(S_OK, ValidateServerName(cut.c_str()));
        // The cut name is registered as a server whose data lives in the test's new folder, so an
        // attach to it would succeed and write there.
        const std::string folder = newFolder.path() + "\\";
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(kStandInKey) + "\\Servers").c_str(), cut.c_str(),
                                  REG_SZ, folder.c_str(), static_cast<DWORD>(folder.size() + 1)));
    }

    // typed is the full 260-character name, and cut is its first 259 characters.
    std::string typed;
    std::string cut;
};

TEST_F(LongServerNameTest, TypedKeyByKeyTheEditTakesNoMoreThanTheAttachTakes)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        ChooseType(d, IDC_NS_SERVER);
        // Sent key by key, so the edit's own length limit applies just as it does to a user.
        d.TypeKeys(IDC_NS_SERVER_NAME, typed);
        // The 260th key is refused as the user types it: the name shown is the one an
        // attach would use.
        EXPECT_EQ(cut, d.Text(IDC_NS_SERVER_NAME));
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
    EXPECT_TRUE(fakeUser.told.empty());
}

TEST_F(LongServerNameTest, ALongerNameFromTheBrowserIsRefusedNotCutAndAttached)
{
    // Scripted for the whole test, so a sign-in would succeed if one came; the checks at the end
    // show that none was reached.
    ScriptedSignIn owner(Ok(kOwner, kNewPassword));
    // The browser hands back the full 260-character name, which never passes through the edit's
    // key limit.
    fakeUser.computer = typed;
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        ChooseType(d, IDC_NS_SERVER);
        d.Click(IDC_NS_SELECT);
        // The name is shown whole, not cut.
        EXPECT_EQ(typed, d.Text(IDC_NS_SERVER_NAME));
        d.Click(IDC_NS_ATTACH);
        // The refusal leaves the dialog in its changed state.
        EXPECT_TRUE(d.Enabled(IDC_NS_ATTACH));
        EXPECT_FALSE(d.Enabled(IDOK));
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
    EXPECT_EQ(std::vector<std::string>{kServerNameTooLongText}, BoxTexts());
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), fakeUser.told.back().type);
    EXPECT_EQ(static_cast<DWORD>(kStorageLocalFolder), StoredType());
    EXPECT_EQ(OldLocation(), StoredLocation());
    // Never signed in there: a first sign-in would have written the user file.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(newFolder.file(kPrivilegeDataFile).c_str()));
}

TEST_F(NetworkSettingsDlgTest, OkWhenTheNewUserFileCannotLoadStaysOnTheOldLocationAndSaysWhy)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        AttachToServer(d);
        // The new location's user file goes bad between the attach and OK.
        WriteWholeFile(newFolder.file(kPrivilegeDataFile), "not a user file");
        // Drops the attach's success box, so only OK's message is counted.
        fakeUser.told.clear();
        d.Click(IDOK);
        // OK's failure keeps the dialog open and returns it to the changed state.
        EXPECT_TRUE(d.Open());
        EXPECT_TRUE(d.Enabled(IDC_NS_ATTACH));
        EXPECT_FALSE(d.Enabled(IDOK));
        d.Click(IDCANCEL);
    };
    // A successful attach makes even Cancel report a change, as the frame expects.
    EXPECT_EQ(IDOK, Run(dialog));
    ASSERT_EQ(1u, fakeUser.told.size());
    const std::string text = fakeUser.told[0].text;
    // The message starts with the stay sentence and names the file that could not be loaded.
    EXPECT_EQ(0u, text.find("The console stays on its previous storage location.")) << text;
    EXPECT_NE(std::string::npos, text.find("\"dunmgr.ad\" of the new storage location could not be loaded")) << text;
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), fakeUser.told[0].type);
    // No replication question is asked, since the console did not move.
    EXPECT_TRUE(fakeUser.questions.empty());
    EXPECT_EQ(static_cast<DWORD>(kStorageLocalFolder), StoredType());
    EXPECT_EQ(OldLocation(), StoredLocation());
    // The old location's rights still apply to the user who is signed in.
    EXPECT_EQ(S_OK, privileges->CheckPrivilege(kConsoleApplicationId, kPrivConfigureServer, PrivilegeModify, 0));
}

// The new location's users change between the attach and OK: its "dunmgr.ad" is
// gone, so it starts empty and refuses the user signed in there.
TEST_F(NetworkSettingsDlgTest, OkWhenTheNewLocationRefusesTheUserKeepsTheConsolesOwnUserSignedIn)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        AttachToServer(d);
        // Removing the user file after the attach leaves the new location with no users by the
        // time OK loads it.
        ASSERT_TRUE(DeleteFileA(newFolder.file(kPrivilegeDataFile).c_str()));
        fakeUser.told.clear();
        // Any sign-in prompt that came would be cancelled.
        ScriptedSignIn cancelled("cancel");
        d.Click(IDOK);
        EXPECT_TRUE(d.Open());
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(IDOK, Run(dialog));
    ASSERT_EQ(1u, fakeUser.told.size());
    const std::string text = fakeUser.told[0].text;
    EXPECT_EQ(0u, text.find("The console stays on its previous storage location.")) << text;
    EXPECT_NE(std::string::npos, text.find("The signed-in user could not be handed over")) << text;
    // The message does not ask the user to sign in again, because the console's own user stays
    // signed in.
    EXPECT_EQ(std::string::npos, text.find("sign in again")) << text;
    EXPECT_EQ(static_cast<DWORD>(kStorageLocalFolder), StoredType());
    EXPECT_EQ(OldLocation(), StoredLocation());
    char name[260] = {};
    ASSERT_EQ(S_OK, privileges->GetSignedInUserName(name));
    EXPECT_STREQ(kOwner, name);
    EXPECT_EQ(S_OK, privileges->CheckPrivilege(kConsoleApplicationId, kPrivConfigureServer, PrivilegeModify, 0));
}

// The console's own privilege object refuses the user after it took the new data
// (the new location's users changed in the instant between the check and the
// hand-over): the old data is back with nobody signed in, and the console asks.
TEST_F(NetworkSettingsDlgTest, SignInCancelledAfterALostHandOverSaysWhatTheConsoleCanStillDo)
{
    RecordingPrivileges refusing;
    // Every call is passed to the console's privilege object, except SetSignedInUser with these
    // arguments, which fails with access denied.
    refusing.inner = privileges.get();
    refusing.failures["SetSignedInUser(Admin,1)"] = E_ACCESSDENIED;
    const struct {
        const char* name;
        bool retry;
        bool signedIn;
    } cases[] = {{"cancelled", false, false}, {"retried", true, true}};
    for (const auto& c : cases) {
        // The owner signed in again after the case before.
        {
            // Signs the owner in again with the old password before each case, since the case
            // before may have left nobody signed in.
            ScriptedSignIn owner(Ok(kOwner, kOldPassword));
            char user[260] = "Admin";
            ASSERT_EQ(S_OK, privileges->SignIn(user, nullptr, "", nullptr));
        }
        // This console uses the refusing wrapper, while the fixture's privileges object stays
        // unwrapped for the checks after the run.
        SettingsConsole withRefusal(logLines);
        withRefusal.UseServers(files.get(), &refusing);
        fakeUser.told.clear();
        // Every box is answered Cancel unless whileUp queues another answer; whileUp is reset so
        // the previous case's callback cannot run.
        fakeUser.answer = IDCANCEL;
        fakeUser.whileUp = nullptr;
        if (c.retry) {
            // The box that says nobody is signed in is answered with Retry once, and
            // the sign-in that follows succeeds.
            fakeUser.whileUp = [this](const vos_test::ToldBox& box) {
                // Acts only on a box that has Retry and Cancel, and only while no more than two
                // boxes have been told.
                if ((box.type & MB_RETRYCANCEL) == 0 || fakeUser.told.size() > 2)
                    return;
                // The owner's sign-in goes into the script variable before Retry is queued, so the
                // sign-in that follows reads it.
                SetEnvironmentVariableA(privilege::kScriptVariable, Ok(kOwner, kOldPassword).c_str());
                fakeUser.answers.push_back(IDRETRY);
            };
        }
        Dialog dialog(withRefusal);
        dialog.script = [&](const DialogControls& d) {
            AttachToServer(d);
            fakeUser.told.clear();
            // Cancels the sign-in that the first box asks for.
            ScriptedSignIn cancelled("cancel");
            d.Click(IDOK);
            d.Click(IDCANCEL);
        };
        Run(dialog);
        // Two boxes: the request to sign in again, then the Retry/Cancel box with the exclamation
        // icon.
        ASSERT_EQ(2u, fakeUser.told.size()) << c.name;
        EXPECT_NE(std::string::npos, fakeUser.told[0].text.find("Please sign in again")) << c.name;
        EXPECT_EQ(0u, fakeUser.told[1].text.find("Nobody is signed in to the console now.")) << c.name;
        EXPECT_NE(std::string::npos, fakeUser.told[1].text.find("close the console and start it again")) << c.name;
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION | MB_RETRYCANCEL), fakeUser.told[1].type) << c.name;
        EXPECT_EQ(OldLocation(), StoredLocation()) << c.name;
        char name[260] = {};
        // With nobody signed in, the name query fails and leaves the buffer empty.
        EXPECT_EQ(c.signedIn ? S_OK : E_FAIL, privileges->GetSignedInUserName(name)) << c.name;
        EXPECT_STREQ(c.signedIn ? kOwner : "", name) << c.name;
    }
}

TEST_F(NetworkSettingsDlgTest, OkMovesToTheAttachedServerAndStoresTheInterval)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        AttachToServer(d);
        // Typed after the attach, in minutes: 60 becomes 60 × 60000 = 3600000 ms below.
        d.Type(IDC_NS_INTERVAL, "60");
        d.Click(IDOK);
    };
    EXPECT_EQ(IDOK, Run(dialog));
    EXPECT_EQ(static_cast<DWORD>(kStorageServer), StoredType());
    EXPECT_EQ(kServerName, StoredLocation());
    DWORD interval = 0;
    EXPECT_EQ(S_OK, files->GetUpdateIntervalMs(&interval));
    EXPECT_EQ(3600000u, interval);
    // Moving to a server without replication raises the replication question.
    EXPECT_EQ(std::vector<UINT>{IDD_ASK_REPLICATION}, fakeUser.questions);
    // The password was handed over and is gone from the dialog's record.
    EXPECT_EQ(S_OK, privileges->CheckPrivilege(kConsoleApplicationId, kPrivConfigureServer, PrivilegeModify, 0));
}

// The spin buttons take their room from the interval box once: the box still shows
// the widest entry it accepts.
TEST_F(NetworkSettingsDlgTest, IntervalBoxHasRoomForTwoDigitsBesideItsSpinButtons)
{
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        HWND edit = d.Item(IDC_NS_INTERVAL);
        RECT format{};
        // EM_GETRECT gives the formatting rectangle, which is the room left for text once the spin
        // buttons have taken theirs.
        SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        const handles::WindowDC dc(edit);
        // The text is measured in the edit's own font, and the previous font is selected back
        // before the window DC is released.
        HGDIOBJ previous = SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
        SIZE widest{};
        // "60" is the widest entry, since the box takes 1 to 60.
        GetTextExtentPoint32A(dc.get(), "60", 2, &widest);
        SelectObject(dc.get(), previous);
        EXPECT_GE(format.right - format.left, widest.cx);
        d.Click(IDCANCEL);
    };
    EXPECT_EQ(0, Run(dialog));
}

TEST_F(NetworkSettingsDlgTest, IntervalOutOfRangeIsRefusedAndReset)
{
    ASSERT_EQ(S_OK, files->SetStorageType(kStorageServer));
    ASSERT_EQ(S_OK, files->SetLocation(kServerName));
    ASSERT_EQ(S_OK, files->SetUpdateIntervalMs(0));
    // Too low or not a number resets to 1, and too high resets to 60: "0", "-5" and "ab" give "1",
    // while "61" gives "60".
    const struct {
        const char* typed;
        const char* reset;
    } cases[] = {{"0", "1"}, {"61", "60"}, {"-5", "1"}, {"ab", "1"}};
    for (const auto& c : cases) {
        fakeUser.told.clear();
        Dialog dialog(services);
        dialog.script = [&](const DialogControls& d) {
            // A stored interval of 0 is shown as "-1".
            EXPECT_EQ("-1", d.Text(IDC_NS_INTERVAL));
            d.Type(IDC_NS_INTERVAL, c.typed);
            d.Click(IDOK);
            // A refused value keeps the dialog open, puts a bound back in the box and moves the
            // focus there.
            EXPECT_TRUE(d.Open()) << c.typed;
            EXPECT_EQ(c.reset, d.Text(IDC_NS_INTERVAL)) << c.typed;
            EXPECT_EQ(d.Item(IDC_NS_INTERVAL), GetFocus()) << c.typed;
            d.Click(IDCANCEL);
        };
        EXPECT_EQ(0, Run(dialog));
        EXPECT_EQ(std::vector<std::string>{AppText(IDS_INTERVAL_RANGE)}, BoxTexts()) << c.typed;
        // Starts at 1, so a query that writes nothing cannot pass as 0.
        DWORD interval = 1;
        EXPECT_EQ(S_OK, files->GetUpdateIntervalMs(&interval));
        // The refused OK stored nothing, so the interval is still 0.
        EXPECT_EQ(0u, interval) << c.typed;
    }
}

TEST_F(NetworkSettingsDlgTest, ViewOnlyUserSeesTheSettingsButChangesNothing)
{
    SignInClerkWith(PrivilegeView);
    Dialog dialog(services);
    dialog.script = [&](const DialogControls& d) {
        // For a view-only user, every input control is disabled, and so are attach and OK.
        for (int id : {IDC_NS_ATTACH, IDOK, IDC_NS_LOCAL, IDC_NS_SERVER, IDC_NS_SERVER_NAME, IDC_NS_SELECT,
                       IDC_NS_INTERVAL, IDC_NS_INTERVAL_SPIN})
            EXPECT_FALSE(d.Enabled(id)) << id;
        // The clicks still go to the disabled buttons, yet nothing is stored or logged.
        d.Click(IDC_NS_ATTACH);
        d.Click(IDOK);
    };
    EXPECT_EQ(IDCANCEL, Run(dialog));
    ASSERT_EQ(1u, fakeUser.told.size());
    // The only box is the read-only note, under the privilege caption.
    EXPECT_EQ(kReadOnlyNoteText, fakeUser.told[0].text);
    EXPECT_EQ(kPrivilegeCaption, fakeUser.told[0].caption);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(NetworkSettingsDlgTest, UserWithoutTheViewLevelIsRefused)
{
    SignInClerkWith(0);
    Dialog dialog(services);
    // No script is set: the dialog is expected to end by itself, with IDCANCEL and one
    // access-denied box with the exclamation icon.
    EXPECT_EQ(IDCANCEL, Run(dialog));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), fakeUser.told[0].type);
}

} // namespace
} // namespace admin_test
