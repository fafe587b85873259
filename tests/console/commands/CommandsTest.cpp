// The main frame's commands with their privilege checks and messages, against the
// stand-in privilege and file-objects servers, copies of the sample snap-in and a
// runtime-service peer.
#include "console/frame/FrameCommands.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "console/app/AppSeams.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/InvokeData.h"
#include "outside/IPrivilegeObject.h"
#include "outside/RuntimeService.h"
#include "suite/peers/RuntimeServicePeer.h"
#include "suite/privilege/IPrivilegeAdmin.h"
#include "suite/privilege/ScriptedAnswers.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/SnapinHostFixture.h"

namespace {

using snapin_test::Lines;

// The owner account only signs in during SetUp so that it can add the clerk; every command then
// runs with the clerk signed in and named as the console's user.
constexpr char kOwner[] = "Admin";
constexpr char kOwnerPassword[] = "Owner-Secret-41";
constexpr char kClerk[] = "Clerk";
constexpr char kClerkPassword[] = "clerk-pass-77";
// Used both as the caption of the frame's message boxes (see ExpectOneBox) and as the start of the
// title handed to the user manager, which adds " Users".
constexpr char kTitle[] = "Velmora Ostrelle";

// A program the commands started: the verb and file as the text.
struct Launch {
    // The window the command passed to the shell; the recorded launches check it is the frame.
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// The stand-in privilege server behind a recorder of what the commands ask of it.
class RecordingPrivileges : public vos_test::PrivilegeObjectStub {
public:
    IPrivilegeObject* inner = nullptr;
    std::vector<std::string> calls;
    // What Save answers instead of the stand-in, when set.
    HRESULT saveFailure = S_OK;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return inner->QueryInterface(iid, out);
    }
    // The counts are constants and nothing is freed, because the recorder is a fixture member that
    // lives as long as the test.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Load(IFileStorage* s, const char* f, LONG l) override { return inner->Load(s, f, l); }
    HRESULT STDMETHODCALLTYPE Save(IFileStorage* storage, const char* file) override
    {
        // The call is logged before the answer is known, so a failed save still leaves its "save"
        // line, which the unsavable-users test relies on.
        calls.push_back(std::string("save ") + file);
        return FAILED(saveFailure) ? saveFailure : inner->Save(storage, file);
    }
    HRESULT STDMETHODCALLTYPE ShowUserManager(HWND owner, const char* title, BOOL readOnly) override
    {
        // The logged line is the title as the command built it plus the mode, for example "users "
        // plus the console title plus " Users read-only".
        calls.push_back(std::string("users ") + title + (readOnly ? " read-only" : " editable"));
        return inner->ShowUserManager(owner, title, readOnly);
    }
    HRESULT STDMETHODCALLTYPE ChangePassword(const char* user, HWND owner) override
    {
        calls.push_back(std::string("password ") + user);
        return inner->ChangePassword(user, owner);
    }
    HRESULT STDMETHODCALLTYPE SetSignedInUser(const char* u, const char* p, LONG f) override
    {
        return inner->SetSignedInUser(u, p, f);
    }
    HRESULT STDMETHODCALLTYPE GetSignedInUserName(char* b) override { return inner->GetSignedInUserName(b); }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG privilege, LONG level, LONG reserved) override
    {
        // The answer is taken first so the logged line can end in refused for any negative HRESULT
        // and granted otherwise, in the form "check <application> <privilege> <level> ...".
        HRESULT answer = inner->CheckPrivilege(application, privilege, level, reserved);
        calls.push_back("check " + std::to_string(application) + " " + std::to_string(privilege) + " " +
                        std::to_string(level) + (answer < 0 ? " refused" : " granted"));
        return answer;
    }
    HRESULT STDMETHODCALLTYPE RegisterPrivilege(const PrivilegeDefinition* d) override
    {
        return inner->RegisterPrivilege(d);
    }
    HRESULT STDMETHODCALLTYPE SetApplication(LONG a, const char* n) override { return inner->SetApplication(a, n); }
    HRESULT STDMETHODCALLTYPE SignIn(char* u, HWND o, const char* p, SignedInUser* s) override
    {
        return inner->SignIn(u, o, p, s);
    }
};

// Puts a script for the privilege component's dialogs into its environment variable for the
// lifetime of the object; the destructor removes it so a later dialog is not answered by a stale
// script.
class ScriptedAnswer {
public:
    explicit ScriptedAnswer(const std::string& script)
    {
        SetEnvironmentVariableA(privilege::kScriptVariable, script.c_str());
    }
    ~ScriptedAnswer() { SetEnvironmentVariableA(privilege::kScriptVariable, nullptr); }
};

class FrameCommandsTest : public snapin_test::SnapinHostTest {
protected:
    // Done once for the suite: the shared host setup, then registration of the privilege COM
    // server from the build folder and loading of the language module the frame's strings come
    // from.
    static void SetUpTestSuite()
    {
        snapin_test::SnapinHostTest::SetUpTestSuite();
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\privilege.dll"));
        LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
    }

    void SetUp() override
    {
        SnapinHostTest::SetUp();
        // A fatal failure in the base setup leaves no host to build on, so the rest of the setup
        // is skipped.
        if (HasFatalFailure())
            return;
        site.realServers = true;
        // The runtime-service peer must listen before any command runs, since the security and
        // save commands send it a settings-changed notice.
        ASSERT_TRUE(peer.Start(kRuntimeServicePort))
            << "port " << kRuntimeServicePort << ": error " << peer.LastError();

        ASSERT_EQ(S_OK,
                  CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                                   reinterpret_cast<void**>(&standIn)));
        recorder.inner = standIn;
        site.privileges = &recorder;
        ASSERT_EQ(S_OK, files->GetFileStorage(&storageOfFiles));
        ASSERT_EQ(S_OK, standIn->Load(storageOfFiles, kPrivilegeDataFile, 1));
        {
            // The scope ends the owner's script right after the sign-in, before the clerk is
            // added.
            ScriptedAnswer owner(std::string("ok:") + kOwner + ":" + kOwnerPassword);
            char user[260] = "Admin";
            ASSERT_EQ(S_OK, standIn->SignIn(user, nullptr, "", nullptr));
        }
        IPrivilegeAdmin* admin = nullptr;
        ASSERT_EQ(S_OK, standIn->QueryInterface(IID_IPrivilegeAdmin, reinterpret_cast<void**>(&admin)));
        admin->Release(); // the object stays alive through standIn
        // The clerk starts with no grants; each test adds its own through SignInClerkWith.
        ASSERT_EQ(S_OK, admin->AddUser(kClerk, kClerkPassword));
        this->admin = admin;

        targets.frame = frame.handle();
        targets.sideBar = sideBar.handle();
        targets.snapins = &host;
        console.files = files;
        console.privileges = &recorder;
        console.userName = kClerk;
        console.title = kTitle;
        console.savePrivilegeData = [this] {
            return SUCCEEDED(recorder.inner->Save(storageOfFiles, kPrivilegeDataFile));
        };
        // Records the launch instead of starting a program; the real-program test clears it to
        // reach the real shell call.
        targets.shellExecute = [this](HWND owner, const char* verb, const char* file) {
            launched.push_back({owner, std::string(verb) + " " + file, "", 0});
        };
    }

    void TearDown() override
    {
        peer.Stop();
        ResetAppSeams();
        if (standIn != nullptr)
            standIn->Release();
        SnapinHostTest::TearDown();
    }

    // Grants the clerk these levels of these privileges, then signs the clerk in.
    void SignInClerkWith(const std::vector<std::pair<LONG, LONG>>& grants)
    {
        // Grants go to the clerk under the console's application id; an empty list signs the clerk
        // in with nothing granted, which the refusal tests use.
        for (const auto& grant : grants)
            ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, grant.first, grant.second));
        ScriptedAnswer clerk(std::string("ok:") + kClerk + ":" + kClerkPassword);
        char user[260] = "Clerk";
        ASSERT_EQ(S_OK, standIn->SignIn(user, nullptr, "", nullptr));
        // Clearing the log here leaves only the checks and calls made by the command under test.
        recorder.calls.clear();
    }

    bool SecurityEnabled()
    {
        bool enabled = false;
        EXPECT_EQ(S_OK, files->GetSecurityEnabled(&enabled));
        return enabled;
    }

    void ExpectAccessRefusal()
    {
        // A refusal is exactly one box owned by the frame, with the fixed "Warning" caption
        // instead of the console title that ExpectOneBox checks.
        ASSERT_EQ(1u, site.user.told.size());
        EXPECT_EQ(frame.handle(), site.user.told[0].owner);
        EXPECT_EQ(kAccessDeniedText, site.user.told[0].text);
        EXPECT_EQ("Warning", site.user.told[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), site.user.told[0].type);
    }

    void ExpectOneBox(const char* text, UINT type)
    {
        ASSERT_EQ(1u, site.user.told.size());
        EXPECT_EQ(frame.handle(), site.user.told[0].owner);
        EXPECT_EQ(text, site.user.told[0].text);
        EXPECT_EQ(kTitle, site.user.told[0].caption);
        EXPECT_EQ(type, site.user.told[0].type);
    }

    void ExpectSettingsChangedNotice()
    {
        // The notice arrives over the peer's connection, so it is awaited for up to ten seconds
        // and then must be the only command received.
        ASSERT_TRUE(peer.WaitForCount(1, 10000));
        const std::vector<ReceivedCommand> received = peer.Received();
        ASSERT_EQ(1u, received.size());
        EXPECT_EQ(INVOKE_SETTINGS_CHANGED, received[0].command);
    }

    RuntimeServicePeer peer;
    IPrivilegeObject* standIn = nullptr;
    IPrivilegeAdmin* admin = nullptr;
    IFileStorage* storageOfFiles = nullptr;
    RecordingPrivileges recorder;
    vos_test::FakeConsole console;
    FrameCommandTargets targets{console};
    std::vector<Launch> launched;
};

// Each command that stands for one action, refused: the refusal and nothing else.
struct RefusalCase {
    const char* name;
    WORD command;
    LONG privilege;
};

class RefusedCommandTest : public FrameCommandsTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused command must show only the refusal: no launch, no change to the security switch, no
// snap-in call and nothing sent to the runtime service.
TEST_P(RefusedCommandTest, ShowsTheRefusalAndCallsNothingFurther)
{
    const RefusalCase& c = GetParam();
    snapins.Add("A");
    LoadAndInitialise();
    SignInClerkWith({});
    const bool securityBefore = SecurityEnabled();

    EXPECT_TRUE(RunFrameCommand(targets, c.command));

    ExpectAccessRefusal();
    ASSERT_FALSE(recorder.calls.empty());
    // rfind at position 0 is a prefix test: every check the command made must be for its own
    // privilege, whatever the level.
    for (const std::string& call : recorder.calls)
        EXPECT_EQ(0u, call.rfind("check 10 " + std::to_string(c.privilege) + " ", 0)) << call;
    // Commands that check more than once, like manage users, must still end on a refused answer.
    EXPECT_NE(std::string::npos, recorder.calls.back().find("refused"));
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(securityBefore, SecurityEnabled());
    EXPECT_TRUE(snapins.TakeLog().empty());
    EXPECT_EQ(0u, peer.ReceivedCount());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedCommandTest,
    ::testing::Values(RefusalCase{"ChangePassword", ID_FILE_CHANGE_PASSWORD, kPrivChangePassword},
                      RefusalCase{"ManageUsers", ID_FILE_MANAGE_USERS, kPrivManageUsers},
                      RefusalCase{"SwitchSecurity", ID_FILE_DISABLE_SECURITY, kPrivDisableAllSecurity},
                      RefusalCase{"OnlineUpdate", ID_HELP_ONLINE_UPDATE, kPrivOnlineUpdates}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Four commands give five checks because manage users asks at two levels, the second only after
// the first is refused; each command still shows one refusal box.
TEST_F(FrameCommandsTest, RefusedCommandsAskOnlyTheirOwnPrivilegeAtTheActionLevel)
{
    SignInClerkWith({});
    RunFrameCommand(targets, ID_FILE_CHANGE_PASSWORD);
    RunFrameCommand(targets, ID_FILE_DISABLE_SECURITY);
    RunFrameCommand(targets, ID_HELP_ONLINE_UPDATE);
    RunFrameCommand(targets, ID_FILE_MANAGE_USERS);
    EXPECT_EQ((std::vector<std::string>{"check 10 10 4 refused", "check 10 9 4 refused", "check 10 8 4 refused",
                                        "check 10 7 2 refused", "check 10 7 1 refused"}),
              recorder.calls);
    EXPECT_EQ(4u, site.user.told.size());
}

// Password change: the privilege component's answer decides the message.
struct PasswordCase {
    const char* name;
    std::string script;
    bool saveSucceeds;
    const char* text; // nullptr: no box
    UINT type;
};

class PasswordCommandTest : public FrameCommandsTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordCommandTest, ShowsTheOutcome)
{
    const PasswordCase& c = GetParam();
    SignInClerkWith({{kPrivChangePassword, PrivilegeUse}});
    // Replacing the seam makes the save after a successful change fail while the change itself
    // goes through.
    if (!c.saveSucceeds)
        console.savePrivilegeData = [] { return false; };
    ScriptedAnswer answer(c.script);

    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_CHANGE_PASSWORD));

    ASSERT_GE(recorder.calls.size(), 2u);
    // The privilege is checked before the password dialog opens, and the dialog is asked for the
    // signed-in clerk, not the owner.
    EXPECT_EQ("check 10 10 4 granted", recorder.calls[0]);
    EXPECT_EQ("password Clerk", recorder.calls[1]);
    if (c.text == nullptr)
        EXPECT_TRUE(site.user.told.empty());
    else
        ExpectOneBox(c.text, c.type);
}

// Cancel shows nothing; a failed change and a wrong old password both show the change error; a
// correct change shows the changed notice, unless saving the data then fails, which shows the save
// error instead.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PasswordCommandTest,
    ::testing::Values(PasswordCase{"Cancelled", "cancel", true, nullptr, 0},
                      PasswordCase{"Failed", "fail", true, kPasswordChangeErrorText, MB_ICONHAND},
                      PasswordCase{"WrongOldPassword", std::string("ok:Clerk:wrong-old-pass:new-pass-123"), true,
                                   kPasswordChangeErrorText, MB_ICONHAND},
                      PasswordCase{"Changed", std::string("ok:Clerk:") + kClerkPassword + ":new-pass-123", true,
                                   kPasswordChangedText, MB_ICONINFORMATION},
                      PasswordCase{"ChangedButNotSaved", std::string("ok:Clerk:") + kClerkPassword + ":new-pass-123",
                                   false, kPasswordSaveErrorText, MB_ICONHAND}),
    [](const ::testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

// The higher level is refused and the lower one granted, so the user manager opens read-only and
// no save follows even though the script answers ok.
TEST_F(FrameCommandsTest, UserManagerIsReadOnlyWhenOnlyViewIsGrantedAndSavesNothing)
{
    SignInClerkWith({{kPrivManageUsers, PrivilegeView}});
    ScriptedAnswer answer("ok");
    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_MANAGE_USERS));
    EXPECT_EQ((std::vector<std::string>{"check 10 7 2 refused", "check 10 7 1 granted",
                                        "users Velmora Ostrelle Users read-only"}),
              recorder.calls);
    EXPECT_TRUE(site.user.told.empty());
}

// The same editable manager saves nothing when cancelled and saves the privilege data file through
// the recorder when it returns ok.
TEST_F(FrameCommandsTest, EditableUserManagerSavesTheUsersOnlyWhenItSucceeded)
{
    SignInClerkWith({{kPrivManageUsers, PrivilegeModify}});
    {
        ScriptedAnswer answer("cancel");
        EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_MANAGE_USERS));
        EXPECT_EQ((std::vector<std::string>{"check 10 7 2 granted", "users Velmora Ostrelle Users editable"}),
                  recorder.calls);
    }
    recorder.calls.clear();
    {
        ScriptedAnswer answer("ok");
        EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_MANAGE_USERS));
        EXPECT_EQ((std::vector<std::string>{"check 10 7 2 granted", "users Velmora Ostrelle Users editable",
                                            "save dunmgr.ad"}),
                  recorder.calls);
    }
    EXPECT_TRUE(site.user.told.empty());
}

TEST_F(FrameCommandsTest, EditableUserManagerSaysSoWhenTheUsersCannotBeSaved)
{
    SignInClerkWith({{kPrivManageUsers, PrivilegeModify}});
    // A failing Save makes the command report the users could not be saved, in one error box.
    recorder.saveFailure = HRESULT_FROM_WIN32(ERROR_FILE_INVALID);
    ScriptedAnswer answer("ok");
    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_MANAGE_USERS));
    EXPECT_EQ("save dunmgr.ad", recorder.calls.back());
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ(kUsersSaveErrorText, site.user.told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), site.user.told[0].type);
}

TEST_F(FrameCommandsTest, DisablingSecurityAsksFirstAndDoesNothingOnNo)
{
    snapins.Add("A");
    LoadAndInitialise();
    SignInClerkWith({{kPrivDisableAllSecurity, PrivilegeUse}});
    ASSERT_EQ(S_OK, files->SetSecurityEnabled(TRUE));
    // The faked user answers No to the confirmation, so the switch stays on and neither the
    // snap-ins nor the runtime service hear of it.
    site.user.answer = IDNO;

    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_DISABLE_SECURITY));

    ExpectOneBox(
        "Disable all security on this machine? Security will not\nbe enabled until you check this option again.",
        MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_TRUE(SecurityEnabled());
    EXPECT_TRUE(snapins.TakeLog().empty());
    EXPECT_EQ(0u, peer.ReceivedCount());
}

// On Yes the switch goes off and each loaded snap-in is told, in load order, before the runtime
// service gets its settings-changed notice.
TEST_F(FrameCommandsTest, DisablingSecurityOnYesTellsEverySnapinAndTheRuntimeService)
{
    snapins.Add("A");
    snapins.Add("B");
    LoadAndInitialise();
    SignInClerkWith({{kPrivDisableAllSecurity, PrivilegeUse}});
    ASSERT_EQ(S_OK, files->SetSecurityEnabled(TRUE));
    site.user.answer = IDYES;

    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_DISABLE_SECURITY));

    EXPECT_EQ(1u, site.user.told.size());
    EXPECT_FALSE(SecurityEnabled());
    EXPECT_EQ(Lines({"A 19 0", "B 19 0"}), snapins.TakeLog());
    ExpectSettingsChangedNotice();
}

// Turning security back on shows no question; the snap-in gets the same call as when disabling,
// with the other value.
TEST_F(FrameCommandsTest, EnablingSecurityNeverAsks)
{
    snapins.Add("A");
    LoadAndInitialise();
    SignInClerkWith({{kPrivDisableAllSecurity, PrivilegeUse}});
    ASSERT_EQ(S_OK, files->SetSecurityEnabled(FALSE));

    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_DISABLE_SECURITY));

    EXPECT_TRUE(site.user.told.empty());
    EXPECT_TRUE(SecurityEnabled());
    EXPECT_EQ(Lines({"A 19 1"}), snapins.TakeLog());
    ExpectSettingsChangedNotice();
}

// Saving needs one check; when granted, each snap-in is asked in turn and the runtime service is
// notified, with no box shown.
TEST_F(FrameCommandsTest, SaveAsksEverySnapinAndTellsTheRuntimeService)
{
    snapins.Add("A");
    snapins.Add("B");
    LoadAndInitialise();
    SignInClerkWith({{kPrivModifySecuritySettings, PrivilegeModify}});

    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_SAVE_SETTINGS));

    EXPECT_EQ((std::vector<std::string>{"check 10 1 2 granted"}), recorder.calls);
    EXPECT_EQ(Lines({"A 12", "B 12"}), snapins.TakeLog());
    ExpectSettingsChangedNotice();
    EXPECT_TRUE(site.user.told.empty());
}

// When the save is refused, only the refusal box appears; no snap-in and no runtime service are
// reached.
TEST_F(FrameCommandsTest, RefusedSaveReachesNoSnapin)
{
    snapins.Add("A");
    LoadAndInitialise();
    SignInClerkWith({});
    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_SAVE_SETTINGS));
    EXPECT_TRUE(snapins.TakeLog().empty());
    EXPECT_EQ(0u, peer.ReceivedCount());
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ(kAccessDeniedText, site.user.told[0].text);
}

TEST_F(FrameCommandsTest, OnlineUpdateStartsTheUpdateProgramFromTheConsolesFolder)
{
    SignInClerkWith({{kPrivOnlineUpdates, PrivilegeUse}});
    // The update program's path is the program folder joined with a backslash to the program's
    // file name, opened with the open verb and owned by the frame.
    targets.programFolder = "C:\\Program Files\\Kestrane\\VOS";
    EXPECT_TRUE(RunFrameCommand(targets, ID_HELP_ONLINE_UPDATE));
    ASSERT_EQ(1u, launched.size());
    EXPECT_EQ(frame.handle(), launched[0].owner);
    EXPECT_EQ("open C:\\Program Files\\Kestrane\\VOS\\KRCUpdStub.exe", launched[0].text);
    EXPECT_TRUE(site.user.told.empty());
}

TEST_F(FrameCommandsTest, OnlineUpdateRunsTheRealProgram)
{
    SignInClerkWith({{kPrivOnlineUpdates, PrivilegeUse}});
    vos_test::TempFolder folder{"update"};
    const std::string stub = folder.file("KRCUpdStub.exe");
    // A marker program is copied under the update program's name, so the real launch can be seen
    // from outside.
    ASSERT_TRUE(CopyFileA((vos_test::BinFolder() + "\\MarkerProgram.exe").c_str(), stub.c_str(), FALSE));
    // The event name holds the process id so that only the program started by this test can signal
    // it.
    const std::string eventName = "VOS.UpdateStubRan." + std::to_string(GetCurrentProcessId());
    handles::KernelHandle ran(CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
    ASSERT_TRUE(ran);
    SetEnvironmentVariableA("KRC_MARKER_EVENT", eventName.c_str());
    targets.programFolder = folder.path();
    // Clearing the seam makes the command start the program for real.
    targets.shellExecute = nullptr;

    EXPECT_TRUE(RunFrameCommand(targets, ID_HELP_ONLINE_UPDATE));

    // The test expects the marker program to set the named event and leave a ".runs" file beside
    // its copy; both are checked.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ran.get(), 20000));
    SetEnvironmentVariableA("KRC_MARKER_EVENT", nullptr);
    ran.reset();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((stub + ".runs").c_str()));
}

TEST_F(FrameCommandsTest, RestoreOpenWindowsTogglesTheCheckAndStoresIt)
{
    const handles::Menu window(CreatePopupMenu());
    AppendMenuA(window.get(), MF_STRING, ID_WINDOW_RESTORE_OPEN, "Restore Open Windows");
    // The command flips the check on the item in this popup and writes the new state under
    // RestoreWindows each time.
    targets.windowPopup = window.get();

    EXPECT_TRUE(RunFrameCommand(targets, ID_WINDOW_RESTORE_OPEN));
    EXPECT_NE(0u, GetMenuState(window.get(), ID_WINDOW_RESTORE_OPEN, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(RunFrameCommand(targets, ID_WINDOW_RESTORE_OPEN));
    EXPECT_EQ(0u, GetMenuState(window.get(), ID_WINDOW_RESTORE_OPEN, MF_BYCOMMAND) & MF_CHECKED);

    // Two four-byte values, one per toggle, in the order the toggles ran.
    const std::string one("\x01\0\0\0", 4);
    const std::string zero("\0\0\0\0", 4);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"RestoreWindows", one}, {"RestoreWindows", zero}}),
              console.writes);
}

TEST_F(FrameCommandsTest, HelpItemsReachTheSnapinOfTheirBand)
{
    snapins.Add("A");
    snapins.Add("B");
    LoadAndInitialise();
    HWND bands = CreateWindowExA(0, REBARCLASSNAMEA, "", WS_CHILD, 0, 0, 100, 100, frame.handle(), nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, bands);
    // Each band's lParam carries the record of one snap-in, in position order, which is how a help
    // command finds its snap-in.
    for (SnapinPosition i = 0; i < 2; ++i) {
        REBARBANDINFOA band{};
        band.cbSize = sizeof(band);
        band.fMask = RBBIM_LPARAM;
        band.lParam = reinterpret_cast<LPARAM>(RecordAt(i));
        ASSERT_TRUE(SendMessageA(bands, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
    }
    targets.sideBar = bands;

    // The command id's high byte picks the band and the low byte the help item: band 1 and item
    // 0x20 reach B, giving "B 7"; item 0x21 gives "9" for A and for B.
    EXPECT_TRUE(RunFrameCommand(targets, (1 << 8) | 0x20));
    EXPECT_TRUE(RunFrameCommand(targets, (0 << 8) | 0x21));
    EXPECT_TRUE(RunFrameCommand(targets, (1 << 8) | 0x21));
    // A band that does not exist reaches nobody.
    EXPECT_TRUE(RunFrameCommand(targets, (4 << 8) | 0x20));
    EXPECT_EQ(Lines({"B 7", "A 9", "B 9"}), snapins.TakeLog());
    DestroyWindow(bands);
}

TEST_F(FrameCommandsTest, PrintGoesToTheActiveChildOnly)
{
    CLIENTCREATESTRUCT create{};
    create.idFirstChild = 0xFF00;
    HWND client = CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN, 0, 0, 300, 300, frame.handle(),
                                  nullptr, GetModuleHandleA(nullptr), &create);
    ASSERT_NE(nullptr, client);
    // With an MDI client that has no active child the command is handled and sends nothing.
    targets.mdiClient = client;
    // No child: nothing to send to, nothing fails.
    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_PRINT_WINDOW));

    // A window procedure made from a lambda cannot capture, so the count is static and reset here
    // in case the test runs again in the same process.
    static int printed = 0;
    printed = 0;
    WNDCLASSA cls{};
    cls.lpfnWndProc = [](HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == kChildPrintMessage)
            ++printed;
        return DefMDIChildProcA(wnd, msg, wParam, lParam);
    };
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "VOS_CommandsTestChild";
    RegisterClassA(&cls);
    MDICREATESTRUCTA child{};
    child.szClass = "VOS_CommandsTestChild";
    child.szTitle = "child";
    child.hOwner = GetModuleHandleA(nullptr);
    child.x = child.y = child.cx = child.cy = CW_USEDEFAULT;
    // The new child becomes the active one, so the second print command must reach it exactly
    // once.
    ASSERT_NE(0, SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&child)));

    EXPECT_TRUE(RunFrameCommand(targets, ID_FILE_PRINT_WINDOW));
    EXPECT_EQ(1, printed);
    DestroyWindow(client);
}

TEST_F(FrameCommandsTest, OtherIdsAreLeftToDefaultHandling)
{
    // These ids are not frame commands: each returns false so the frame's default handling gets
    // it, and no box is shown.
    for (WORD id : {WORD{40009}, WORD{40010}, WORD{50000}, WORD{0xFF00}, WORD{0x22}, WORD{0x9C20}})
        EXPECT_FALSE(RunFrameCommand(targets, id)) << id;
    EXPECT_TRUE(site.user.told.empty());
}

} // namespace
