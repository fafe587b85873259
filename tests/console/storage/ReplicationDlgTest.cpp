// The replication settings and the "Enable Replication?" question against the
// stand-in servers: when the question comes, what each dialog shows and stores,
// the read-only mode, and stores that fail.
#include "console/storage/AskReplDlg.h"
#include "console/storage/ReplicationDlg.h"
#include "console/storage/ReplicationOffer.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/app/ConsolePrivileges.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/ReplicationIds.h"
#include "tests/console/storage/SettingsFixture.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/RecordingServers.h"

namespace admin_test {
namespace {

using ReplicationDialog = Scripted<CReplicationDlg>;

// Override, this computer and OK, the way the user does it, when the store is
// refused: the dialog stays open, and Cancel ends it.
void StoreThisComputerRefused(const DialogControls& d, const char* trace = "")
{
    // The override goes first, because the this-computer box stays disabled until the override is
    // ticked.
    d.Choose(IDC_REPL_OVERRIDE);
    d.Choose(IDC_REPL_THIS_COMPUTER);
    d.Click(IDOK);
    // A refused store keeps the dialog open; trace names the case in any failure output.
    EXPECT_TRUE(d.Open()) << trace;
    d.Click(IDCANCEL);
}

class ReplicationDlgTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A server with replication off is the state in which the question is offered, unless a
        // case changes it.
        ASSERT_EQ(S_OK, files->SetStorageType(kStorageServer));
        ASSERT_EQ(S_OK, files->SetReplicationEnabled(FALSE));
    }

    BOOL NetworkWide() const
    {
        // Starts at 2, neither TRUE nor FALSE, so a query that writes nothing cannot pass as
        // either.
        BOOL on = 2;
        EXPECT_EQ(S_OK, files->GetReplicationEnabled(&on));
        return on;
    }
};

TEST_F(ReplicationDlgTest, QuestionComesOnlyForAServerWithoutReplicationWhenNotDeclined)
{
    const struct {
        DWORD type;
        BOOL replicating;
        int dontAsk; // -1: value absent
        bool asked;
    } cases[] = {
        {kStorageServer, FALSE, -1, true}, {kStorageServer, FALSE, 0, true},        {kStorageServer, FALSE, 1, false},
        {kStorageServer, TRUE, -1, false}, {kStorageLocalFolder, FALSE, -1, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(S_OK, files->SetStorageType(c.type));
        ASSERT_EQ(S_OK, files->SetReplicationEnabled(c.replicating));
        // Removed on each pass so an earlier case's value does not carry over; an absent value is
        // a case of its own.
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, kDontAskReplValue);
        if (c.dontAsk >= 0)
            SetUserNumber(kDontAskReplValue, static_cast<DWORD>(c.dontAsk));
        EXPECT_EQ(c.asked, ShouldOfferReplication(services)) << c.type << " " << c.replicating << " " << c.dontAsk;
    }
}

// The question as the console asks it, worked by the user. Yes opens the replication
// settings, which here refuse at once a user without the view level, saying so.
TEST_F(ReplicationDlgTest, DontAskAgainIsRememberedWhicheverWayTheQuestionEnds)
{
    // A user with no view level, so the settings that Yes opens refuse at once with a single
    // access-denied box.
    SignInClerkWith(0);
    const struct {
        bool tick;
        int button;
        bool settingsOpened;
        const char* stored;
    } cases[] = {
        {true, IDCANCEL, false, "1"},
        {true, IDOK, true, "1"},
        {false, IDCANCEL, false, nullptr},
        {false, IDOK, true, nullptr},
    };
    for (const auto& c : cases) {
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, kDontAskReplValue);
        fakeUser.told.clear();
        fakeUser.questions.clear();
        // Runs while the question is up, and the tick box must start out unticked.
        fakeUser.questionScript = [&](const DialogControls& d) {
            EXPECT_FALSE(d.Ticked(IDC_ASK_REPL_DONT_ASK));
            if (c.tick)
                d.Choose(IDC_ASK_REPL_DONT_ASK);
            d.Click(c.button);
        };
        // Runs the offer the way the console does: it checks, asks, and on Yes opens the settings.
        RunReplicationOffer(services, nullptr);
        EXPECT_EQ(std::vector<UINT>{IDD_ASK_REPLICATION}, fakeUser.questions);
        EXPECT_EQ(c.settingsOpened ? std::vector<std::string>{kAccessDeniedText} : std::vector<std::string>{},
                  fakeUser.Texts());
        EXPECT_EQ(c.stored ? Number(1) : std::string("<absent>"), UserValue(kDontAskReplValue));
    }
    // Declined once, never asked again.
    fakeUser.questions.clear();
    // The last case left the value absent, so the offer is due again.
    EXPECT_TRUE(ShouldOfferReplication(services));
    SetUserNumber(kDontAskReplValue, 1);
    EXPECT_FALSE(ShouldOfferReplication(services));
    RunReplicationOffer(services, nullptr);
    EXPECT_TRUE(fakeUser.questions.empty());
}

TEST_F(ReplicationDlgTest, ProposedReplicationStartsTickedAndOkSwitchesItOn)
{
    ReplicationDialog dialog(services, kProposeReplication);
    dialog.script = [&](const DialogControls& d) {
        EXPECT_TRUE(d.Ticked(IDC_REPL_NETWORK_WIDE));
        EXPECT_FALSE(d.Ticked(IDC_REPL_OVERRIDE));
        EXPECT_FALSE(d.Enabled(IDC_REPL_THIS_COMPUTER));
        // The folder label starts with the replication-directory text followed by a space.
        EXPECT_EQ(0u, d.Text(IDC_REPL_FOLDER_LABEL).find(std::string(AppText(IDS_REPLICATION_DIRECTORY)) + " "));
        d.Click(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
    // OK with network-wide ticked switches the server's replication on and stores the override as
    // 0.
    EXPECT_EQ(TRUE, NetworkWide());
    EXPECT_EQ(Number(0), UserValue(kReplOverrideValue));
    EXPECT_TRUE(fakeUser.told.empty());
}

TEST_F(ReplicationDlgTest, OverrideStoresThisComputersFolderUnderThePath)
{
    const struct {
        const char* path;
        bool withNul;
        const char* folder;
    } cases[] = {
        {"C:\\A\\", true, "C:\\A\\repl"},
        {"C:\\A", true, "C:\\A\\repl"},
        {"C:\\B", false, "C:\\B\\repl"},
    };
    for (const auto& c : cases) {
        // A value stored without its NUL ends where its bytes end.
        ASSERT_TRUE(WriteRegistryBinary(HKEY_CURRENT_USER, kUserSettingsKey, "Path", c.path,
                                        static_cast<DWORD>(std::strlen(c.path) + (c.withNul ? 1 : 0))));
        ReplicationDialog dialog(services, kShowStoredReplication);
        dialog.script = [&](const DialogControls& d) {
            EXPECT_FALSE(d.Ticked(IDC_REPL_NETWORK_WIDE));
            d.Choose(IDC_REPL_OVERRIDE);
            EXPECT_TRUE(d.Enabled(IDC_REPL_THIS_COMPUTER));
            d.Choose(IDC_REPL_THIS_COMPUTER);
            d.Click(IDOK);
        };
        EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
        // The folder is stored with its closing NUL, enable and override are 1, and the
        // network-wide switch stays off.
        EXPECT_EQ(std::string(c.folder) + '\0', UserValue(kReplFolderValue)) << c.path;
        EXPECT_EQ(Number(1), UserValue(kReplEnableValue));
        EXPECT_EQ(Number(1), UserValue(kReplOverrideValue));
        EXPECT_EQ(FALSE, NetworkWide());
    }

    // Shown again as stored; unticking the override keeps the rest.
    ReplicationDialog again(services, kShowStoredReplication);
    again.script = [&](const DialogControls& d) {
        EXPECT_TRUE(d.Ticked(IDC_REPL_OVERRIDE));
        EXPECT_TRUE(d.Ticked(IDC_REPL_THIS_COMPUTER));
        // Unticking the override disables the this-computer box but keeps its tick; OK then stores
        // override 0 and leaves the folder and enable values as they were.
        d.Choose(IDC_REPL_OVERRIDE, false);
        EXPECT_FALSE(d.Enabled(IDC_REPL_THIS_COMPUTER));
        EXPECT_TRUE(d.Ticked(IDC_REPL_THIS_COMPUTER));
        d.Click(IDOK);
    };
    EXPECT_EQ(IDOK, again.DoModal(nullptr));
    EXPECT_EQ(Number(0), UserValue(kReplOverrideValue));
    EXPECT_EQ(Number(1), UserValue(kReplEnableValue));
    EXPECT_EQ(std::string("C:\\B\\repl") + '\0', UserValue(kReplFolderValue));
}

TEST_F(ReplicationDlgTest, ViewOnlyUserSeesTheStoredStateAndStoresNothing)
{
    // Everything is stored as on, so the view-only user should see all three boxes ticked.
    SetUserNumber(kReplOverrideValue, 1);
    SetUserNumber(kReplEnableValue, 1);
    ASSERT_EQ(S_OK, files->SetReplicationEnabled(TRUE));
    SignInClerkWith(PrivilegeView);
    ReplicationDialog dialog(services, kShowStoredReplication);
    dialog.script = [&](const DialogControls& d) {
        EXPECT_TRUE(d.Ticked(IDC_REPL_NETWORK_WIDE));
        EXPECT_TRUE(d.Ticked(IDC_REPL_OVERRIDE));
        EXPECT_TRUE(d.Ticked(IDC_REPL_THIS_COMPUTER));
        for (int id : {IDC_REPL_NETWORK_WIDE, IDC_REPL_OVERRIDE, IDC_REPL_THIS_COMPUTER})
            EXPECT_FALSE(d.Enabled(id)) << id;
        // Choosing a disabled box changes nothing that gets stored.
        d.Choose(IDC_REPL_NETWORK_WIDE, false);
        d.Click(IDOK);
    };
    // IDCANCEL with the read-only note, and every stored value unchanged.
    EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kReadOnlyNoteText, fakeUser.told[0].text);
    EXPECT_EQ(kPrivilegeCaption, fakeUser.told[0].caption);
    EXPECT_EQ(TRUE, NetworkWide());
    EXPECT_EQ(Number(1), UserValue(kReplOverrideValue));
}

TEST_F(ReplicationDlgTest, UserWithoutTheViewLevelIsRefused)
{
    SignInClerkWith(0);
    ReplicationDialog dialog(services, kShowStoredReplication);
    EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(kAccessDeniedText, fakeUser.told[0].text);
}

// Prefix used when every value that was written has been put back.
constexpr char kNothingStored[] = "The replication settings were not stored; every setting keeps its previous value:\n";
// Prefix used when a put-back itself failed, so some values may be left changed.
constexpr char kNotAllStored[] =
    "The replication settings were not all stored, and the ones written before the failure could not be put "
    "back; open Replication Settings again to check them:\n";
constexpr char kSwitchFailed[] = "the network-wide setting could not be handed to the storage server.";
constexpr char kRegistryFailed[] = "this computer's settings could not be written to the registry.";

// Every value the dialog may store fails in turn, after the ones before it were
// written: what was written is put back (a value that was absent is removed), the
// switch keeps its state, and the message says so.
TEST_F(ReplicationDlgTest, AStoreThatFailsHalfWayLeavesEveryValueAsItWas)
{
    // Wraps the fixture's file-objects server so that single calls can be made to fail.
    RecordingFileObjects failingFiles;
    failingFiles.inner = files.get();
    // The folder value expected after the put-back, including its NUL.
    const std::string oldFolder = std::string("C:\\Old\\repl") + '\0';
    const struct {
        const char* name;
        const char* failingWrite; // a per-user value whose write fails
        bool switchFails;
        bool putBackFails; // removing a value that was absent fails too
        std::string expected;
    } cases[] = {
        {"folder", kReplFolderValue, false, false, std::string(kNothingStored) + kRegistryFailed},
        {"enable", kReplEnableValue, false, false, std::string(kNothingStored) + kRegistryFailed},
        {"override", kReplOverrideValue, false, false, std::string(kNothingStored) + kRegistryFailed},
        {"switch", nullptr, true, false, std::string(kNothingStored) + kSwitchFailed},
        {"switch, no put-back", nullptr, true, true, std::string(kNotAllStored) + kSwitchFailed},
    };
    for (const auto& c : cases) {
        fakeUser.told.clear();
        // Every case starts from the same state: a full Path, an old folder, no enable value and
        // override 0.
        SetUserText("Path", "C:\\A\\");
        SetUserText(kReplFolderValue, "C:\\Old\\repl");
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, kReplEnableValue);
        SetUserNumber(kReplOverrideValue, 0);
        failingFiles.failures.clear();
        if (c.switchFails)
            failingFiles.failures["SetReplicationEnabled(1)"] = E_ACCESSDENIED;
        SettingsConsole failing(logLines);
        failing.UseServers(&failingFiles, privileges.get());
        // The console's write of this per-user value fails.
        failing.failingWrite = c.failingWrite;
        // Deleting a value fails too, so a value that was absent before cannot be removed again.
        failing.failingDeletes = c.putBackFails;
        ReplicationDialog dialog(failing, kProposeReplication);
        dialog.script = [&](const DialogControls& d) { StoreThisComputerRefused(d, c.name); };
        EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr)) << c.name;
        ASSERT_EQ(1u, fakeUser.told.size()) << c.name;
        EXPECT_EQ(c.expected, fakeUser.told[0].text) << c.name;
        EXPECT_EQ(kTitle, fakeUser.told[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), fakeUser.told[0].type);
        EXPECT_EQ(FALSE, NetworkWide()) << c.name;
        EXPECT_EQ(oldFolder, UserValue(kReplFolderValue)) << c.name;
        EXPECT_EQ(Number(0), UserValue(kReplOverrideValue)) << c.name;
        // Only when removal fails does the enable value keep the 1 just written; otherwise it is
        // absent again.
        EXPECT_EQ(c.putBackFails ? Number(1) : std::string("<absent>"), UserValue(kReplEnableValue)) << c.name;
    }
}

// A per-user value as it is stored: its type and its bytes; "<absent>" when there is none.
std::string StoredValue(const char* name)
{
    RegistryValueCopy value;
    switch (ReadRegistryWhole(HKEY_CURRENT_USER, kUserSettingsKey, name, value)) {
    case RegistryRead::Read:
        // The type number and the raw bytes, so a value written back with another type or length
        // compares unequal.
        return std::to_string(value.type) + ":" + std::string(value.data.begin(), value.data.end());
    case RegistryRead::Absent:
        return "<absent>";
    default:
        // RegistryRead::Failed, or any other result.
        return "<unreadable>";
    }
}

// Values the console never wrote itself: a folder longer than any buffer of the
// console's, numbers stored as REG_DWORD and a text as REG_SZ.
class PreviousValuesTest : public ReplicationDlgTest {
protected:
    void SetUp() override
    {
        ReplicationDlgTest::SetUp();
        if (HasFatalFailure())
            return;
        // A full Path, so this computer's folder can be built from it.
        SetUserText("Path", "C:\\A\\");
        // "C:\\" is 3 characters, 300 "f"s follow, and "\\repl" adds 5: 308 in all.
        const std::string folder = "C:\\" + std::string(300, 'f') + "\\repl";
        ASSERT_EQ(308u, folder.size());
        // Stored as REG_DWORD, so a put-back must bring back that type as well as the value.
        const DWORD zero = 0;
        const DWORD one = 1;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, kReplFolderValue, REG_SZ, folder.c_str(),
                                  static_cast<DWORD>(folder.size() + 1)));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, kReplEnableValue, REG_DWORD, &one, sizeof one));
        ASSERT_EQ(
            ERROR_SUCCESS,
            RegSetKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, kReplOverrideValue, REG_DWORD, &zero, sizeof zero));
        // Snapshot of the three values before any dialog runs.
        for (const char* name : {kReplFolderValue, kReplEnableValue, kReplOverrideValue})
            before.push_back(StoredValue(name));
        // failingFiles passes every call to the fixture's server until a failure is set.
        failingFiles.inner = files.get();
    }

    // Override + this computer + OK, the way the user does it; the box's text.
    std::string StoreThisComputer(SettingsConsole& console)
    {
        fakeUser.told.clear();
        ReplicationDialog dialog(console, kShowStoredReplication);
        dialog.script = [&](const DialogControls& d) { StoreThisComputerRefused(d); };
        EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));
        EXPECT_EQ(1u, fakeUser.told.size());
        // Gives an empty text when no box came, so the comparison fails instead of reading from an
        // empty list.
        return fakeUser.told.empty() ? std::string() : fakeUser.told[0].text;
    }

    std::vector<std::string> Stored() const
    {
        std::vector<std::string> now;
        for (const char* name : {kReplFolderValue, kReplEnableValue, kReplOverrideValue})
            now.push_back(StoredValue(name));
        return now;
    }

    std::vector<std::string> before;
    RecordingFileObjects failingFiles;
};

// A write fails after others were written: each written value comes back whole and
// with its own type, the long folder included.
TEST_F(PreviousValuesTest, ValuesPutBackAfterAFailureComeBackWholeWithTheirOwnTypes)
{
    const struct {
        const char* failingWrite;
        bool switchFails;
        const char* reason;
    } cases[] = {
        {kReplEnableValue, false, kRegistryFailed},
        {kReplOverrideValue, false, kRegistryFailed},
        {nullptr, true, kSwitchFailed},
    };
    for (const auto& c : cases) {
        // Case label for failure output; "switch" when no per-user write fails.
        const std::string name = c.failingWrite ? c.failingWrite : "switch";
        failingFiles.failures.clear();
        if (c.switchFails)
            failingFiles.failures["SetReplicationEnabled(0)"] = E_ACCESSDENIED;
        SettingsConsole failing(logLines);
        failing.UseServers(&failingFiles, privileges.get());
        failing.failingWrite = c.failingWrite;
        EXPECT_EQ(std::string(kNothingStored) + c.reason, StoreThisComputer(failing)) << name;
        // At least two writes came before the failure, so there was something to put back.
        EXPECT_LE(2, failing.writes) << name;
        // Each value, the 308-character folder included, equals its snapshot in type and bytes.
        EXPECT_EQ(before, Stored()) << name;
        EXPECT_EQ(FALSE, NetworkWide()) << name;
    }
}

// A value that cannot be read could not be put back: nothing at all is written,
// and the message names it.
TEST_F(PreviousValuesTest, AValueThatCannotBeReadStopsTheStoreBeforeAnyWrite)
{
    for (const char* unreadable : {kReplFolderValue, kReplEnableValue, kReplOverrideValue}) {
        failingFiles.failures.clear();
        // A switch failure and a write failure are both set, so any store that went ahead would
        // fail; the read failure has to stop it first.
        failingFiles.failures["SetReplicationEnabled(0)"] = E_ACCESSDENIED;
        SettingsConsole failing(logLines);
        failing.UseServers(&failingFiles, privileges.get());
        failing.failingRead = unreadable;
        failing.failingWrite = kReplOverrideValue;
        EXPECT_EQ(std::string(kNothingStored) + "the present value of \"" + unreadable +
                      "\" could not be read, so it could not have been put back after a failure.",
                  StoreThisComputer(failing))
            << unreadable;
        // Not a single write reached the console.
        EXPECT_EQ(0, failing.writes) << unreadable;
        EXPECT_EQ(before, Stored()) << unreadable;
        EXPECT_EQ(FALSE, NetworkWide()) << unreadable;
    }
}

// Previous values of types the console never writes: a text to be expanded and raw
// bytes come back with their own types, and a value that was absent, once written,
// is removed again.
TEST_F(PreviousValuesTest, ValuesOfOtherTypesComeBackAsTheyWereAndAbsentOnesGoAgain)
{
    struct Previous {
        DWORD type; // REG_NONE: absent
        std::string bytes;
    };
    // REG_NONE marks a value that is absent before the store.
    const Previous absent{REG_NONE, ""};
    const Previous expand{REG_EXPAND_SZ, std::string("%SystemDrive%\\Old\\repl") + '\0'};
    // Three bytes including a zero byte, built with an explicit length so that the zero is kept.
    const Previous raw{REG_BINARY, std::string("\x01\x00\xFF", 3)};
    const struct {
        const char* name;
        Previous folder, enable, override;
        const char* failingWrite;
        const char* reason;
    } cases[] = {
        {"all three written, the switch fails", expand, raw, absent, nullptr, kSwitchFailed},
        {"two written, the override fails", absent, expand, raw, kReplOverrideValue, kRegistryFailed},
        {"all three written, the switch fails again", raw, absent, expand, nullptr, kSwitchFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<const char*, Previous> values[] = {
            {kReplFolderValue, c.folder}, {kReplEnableValue, c.enable}, {kReplOverrideValue, c.override}};
        // Each value is deleted first, then written with its previous type and bytes unless it is
        // to stay absent.
        for (const auto& [name, previous] : values) {
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, name);
            if (previous.type != REG_NONE) {
                ASSERT_EQ(ERROR_SUCCESS,
                          RegSetKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, name, previous.type,
                                          previous.bytes.data(), static_cast<DWORD>(previous.bytes.size())));
            }
        }
        // A local snapshot, taken after this case's values were set; it hides the fixture's member
        // of the same name.
        const std::vector<std::string> before = Stored();
        failingFiles.failures.clear();
        // With no failing write, the switch call fails instead.
        if (!c.failingWrite)
            failingFiles.failures["SetReplicationEnabled(0)"] = E_ACCESSDENIED;
        SettingsConsole failing(logLines);
        failing.UseServers(&failingFiles, privileges.get());
        failing.failingWrite = c.failingWrite;

        EXPECT_EQ(std::string(kNothingStored) + c.reason, StoreThisComputer(failing));
        // At least three writes reached the console before the failure.
        EXPECT_LE(3, failing.writes);
        EXPECT_EQ(before, Stored());
        EXPECT_EQ(FALSE, NetworkWide());
    }
}

// The console's key made unreadable for real, by a list of grants that grants
// nothing; its own list comes back when this goes, so the key can be removed.
class UnreadableKey {
public:
    UnreadableKey(HKEY root, const char* subKey)
    {
        // Opened with the rights to read and to change the access list; rights are granted when
        // the key is opened, so this same handle can still restore the list once it grants
        // nothing.
        if (RegOpenKeyExA(root, subKey, 0, READ_CONTROL | WRITE_DAC, m_key.receive()) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        // A first call without a buffer returns the size needed.
        RegGetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
        m_before.resize(size);
        // Stops with m_ok still false if there is no list to save, so the destructor then changes
        // nothing.
        if (size == 0 ||
            RegGetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, m_before.data(), &size) != ERROR_SUCCESS)
            return;
        SECURITY_DESCRIPTOR none;
        // An ACL made of its header alone, with no entries; set as the key's DACL, it grants no
        // access to anyone.
        ACL empty;
        // m_ok is true only if every step succeeded and the key now carries the empty list.
        m_ok = InitializeSecurityDescriptor(&none, SECURITY_DESCRIPTOR_REVISION) &&
            InitializeAcl(&empty, sizeof empty, ACL_REVISION) &&
            SetSecurityDescriptorDacl(&none, TRUE, &empty, FALSE) &&
            RegSetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, &none) == ERROR_SUCCESS;
    }
    ~UnreadableKey()
    {
        // Puts the saved list back only if it was replaced.
        if (m_ok)
            RegSetKeySecurity(m_key.get(), DACL_SECURITY_INFORMATION, m_before.data());
    }
    UnreadableKey(const UnreadableKey&) = delete;
    UnreadableKey& operator=(const UnreadableKey&) = delete;

    bool ok() const { return m_ok; }

private:
    handles::RegKey m_key;
    std::vector<BYTE> m_before;
    bool m_ok = false;
};

TEST_F(ReplicationDlgTest, AnUnreadableConsoleKeyIsToldAsUnreadableNotAsAMissingPath)
{
    // Path is written before the key is locked, so the failure below can only come from reading
    // it.
    SetUserText("Path", "C:\\A\\");
    {
        UnreadableKey unreadable(HKEY_CURRENT_USER, kUserSettingsKey);
        ASSERT_TRUE(unreadable.ok());
        RegistryValueCopy path;
        // Confirms the lock took effect: reading Path now fails instead of reporting the value
        // absent.
        ASSERT_EQ(RegistryRead::Failed, ReadRegistryWhole(HKEY_CURRENT_USER, kUserSettingsKey, "Path", path));

        // The dialog runs inside this scope, and the key's list comes back before the checks
        // below.
        ReplicationDialog dialog(services, kProposeReplication);
        dialog.script = [&](const DialogControls& d) { StoreThisComputerRefused(d); };
        EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    }
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ("This computer's replication folder cannot be stored: the console's installation folder (the per-user "
              "value \"Path\") could not be read. Nothing was changed.",
              fakeUser.told[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), fakeUser.told[0].type);
    // Path keeps its bytes and its NUL, and none of the three replication values was written.
    EXPECT_EQ(std::string("C:\\A\\") + '\0', UserValue("Path"));
    for (const char* name : {kReplFolderValue, kReplEnableValue, kReplOverrideValue})
        EXPECT_EQ("<absent>", UserValue(name)) << name;
    EXPECT_EQ(FALSE, NetworkWide());
}

// Without a full installation folder "ReplFolder" would be the bare "repl".
TEST_F(ReplicationDlgTest, ThisComputersFolderIsNotStoredWithoutAFullInstallationFolder)
{
    const struct {
        const char* path; // nullptr: no "Path"
    } cases[] = {{nullptr}, {""}, {"VOS\\"}, {"\\VOS\\"}, {"C:VOS\\"}};
    for (const auto& c : cases) {
        fakeUser.told.clear();
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserSettingsKey, "Path");
        if (c.path)
            SetUserText("Path", c.path);
        ReplicationDialog dialog(services, kProposeReplication);
        dialog.script = [&](const DialogControls& d) { StoreThisComputerRefused(d); };
        const std::string path = c.path ? c.path : "<none>";
        EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr)) << path;
        ASSERT_EQ(1u, fakeUser.told.size()) << path;
        // Each refusal starts with the same sentence; nothing is written and the switch stays off.
        EXPECT_EQ(0u, fakeUser.told[0].text.find("This computer's replication folder cannot be stored")) << path;
        EXPECT_EQ("<absent>", UserValue(kReplFolderValue)) << path;
        EXPECT_EQ("<absent>", UserValue(kReplEnableValue)) << path;
        EXPECT_EQ("<absent>", UserValue(kReplOverrideValue)) << path;
        EXPECT_EQ(FALSE, NetworkWide()) << path;
    }
}

TEST_F(ReplicationDlgTest, ReplicationCommandRefusesInLocalMode)
{
    ASSERT_EQ(S_OK, files->SetStorageType(kStorageLocalFolder));
    // In local mode the command refuses with one box.
    RunReplicationCommand(services, nullptr);
    ASSERT_EQ(1u, fakeUser.told.size());
    EXPECT_EQ(AppText(IDS_REPLICATION_LOCAL_MODE), fakeUser.told[0].text);
    EXPECT_EQ(kTitle, fakeUser.told[0].caption);
    // The box's type is only MB_SETFOREGROUND, so it has no icon and just OK.
    EXPECT_EQ(static_cast<UINT>(MB_SETFOREGROUND), fakeUser.told[0].type);
}

} // namespace
} // namespace admin_test
