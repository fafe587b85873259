// The sample snap-in on its own: its export, its default answers, its settings
// files through the stand-in file-objects server, its band, its configuration and
// its request log.
#include <gtest/gtest.h>

#include <objbase.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "console/app/SEHGuard.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/SnapinCallback.h"
#include "tests/support/SnapinTestSupport.h"
#include "tests/support/StandInStorageFixture.h"

namespace {

using snapin_test::Lines;

// Reads through rdbuf so the bytes come back unchanged. A file that could not be opened gives an
// empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

class SampleSnapinTest : public snapin_test::StandInStorageTest {
protected:
    // The string names the temporary storage folder that the base fixture creates.
    SampleSnapinTest() : StandInStorageTest("sample-storage") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StandInStorageTest::SetUp());
        // Every band test needs a real parent window to hand to SNAPIN_CREATE_BAND.
        ASSERT_NE(nullptr, parent.handle());
    }

    void TearDown() override
    {
        // SNAPIN_UNLOAD is sent while the DLL is still loaded, because the callback and any band
        // window procedure live in it. Only after that is the module freed and the base storage
        // torn down.
        if (module) {
            if (callback)
                callback(SNAPIN_UNLOAD, 0);
            module.reset();
        }
        StandInStorageTest::TearDown();
    }

    // Loads a fresh copy named instance.
    void Load(const std::string& instance = "A")
    {
        // Each instance is a separate copy of the DLL with its own name. That name appears as the
        // prefix of the log lines, as the snap-in's reported name and as the faulting module's
        // name.
        const std::string path = snapins.Add(instance);
        module.reset(LoadLibraryA(path.c_str()));
        ASSERT_TRUE(module.valid());
        // GetProcAddress returns a function pointer of a different type; going through void*
        // converts it to the callback type.
        callback = reinterpret_cast<KRCDMCALLBACK>(
            reinterpret_cast<void*>(GetProcAddress(module.get(), kSnapinCallbackName)));
        ASSERT_NE(nullptr, callback);
    }

    // Requires a successful Load first, since callback is null until then.
    UINT_PTR Send(UINT code, UINT_PTR param = 0) { return callback(code, param); }
    UINT_PTR SetGroup(const char* group) { return Send(SNAPIN_SET_GROUP, reinterpret_cast<UINT_PTR>(group)); }

    snapin_test::SampleSnapins snapins;
    snapin_test::TestWindow parent{"side bar"};
    handles::Module module;
    KRCDMCALLBACK callback = nullptr;
};

TEST_F(SampleSnapinTest, ExportIsFoundByItsPlainName)
{
    Load();
    EXPECT_EQ(reinterpret_cast<void*>(callback),
              reinterpret_cast<void*>(GetProcAddress(module.get(), "KRCDMCallback")));
    // The export is undecorated: there is no underscore-prefixed name.
    EXPECT_EQ(nullptr, GetProcAddress(module.get(), "_KRCDMCallback"));
}

struct DefaultCase {
    UINT code;
    UINT_PTR answer;
};

class SampleDefaultTest : public SampleSnapinTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(SampleDefaultTest, AnswersAsAPlainSnapinWithoutTheConsolesObjects)
{
    Load();
    // Without configuration values and without file objects, each request gets its built-in
    // answer: 1 for the security and help-item cases, 0 for the others.
    EXPECT_EQ(GetParam().answer, Send(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, SampleDefaultTest,
    ::testing::Values(DefaultCase{SNAPIN_QUERY_DECLINE, 0}, DefaultCase{SNAPIN_QUERY_GROUP_CHANGE, 0},
                      DefaultCase{SNAPIN_QUERY_CLOSE, 0}, DefaultCase{SNAPIN_QUERY_MODIFIED, 0},
                      DefaultCase{SNAPIN_SECURITY_CHANGED, 1}, DefaultCase{SNAPIN_SET_FILE_OBJECTS, 0},
                      DefaultCase{SNAPIN_SET_HELPER, 0}, DefaultCase{SNAPIN_SAVE, 0},
                      DefaultCase{SNAPIN_INVOKE_HELP_ITEM1, 1}, DefaultCase{SNAPIN_CREATE_BAND, 0}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(SampleSnapinTest, TextAnswers)
{
    Load("Tarrowen");
    char name[kSnapinLoadNameSize] = {};
    EXPECT_EQ(1u, Send(SNAPIN_GET_NAME, reinterpret_cast<UINT_PTR>(name)));
    // The reported name is the name of the loaded copy, not a fixed string.
    EXPECT_STREQ("Tarrowen", name);

    SnapinVersion version = {};
    EXPECT_EQ(1u, Send(SNAPIN_GET_VERSION, reinterpret_cast<UINT_PTR>(&version)));
    EXPECT_STREQ("1.0", version.version);
    EXPECT_STREQ("1", version.build);

    char help[kSnapinTextSize] = {};
    Send(SNAPIN_GET_HELP_ITEM1, reinterpret_cast<UINT_PTR>(help));
    EXPECT_STREQ("Sample Snap-in Help", help);
    char help2[kSnapinTextSize] = {};
    Send(SNAPIN_GET_HELP_ITEM2, reinterpret_cast<UINT_PTR>(help2));
    EXPECT_STREQ("", help2);

    char specs[kFileSpecListSize] = {};
    EXPECT_EQ(1u, Send(SNAPIN_GET_FILE_SPECS, reinterpret_cast<UINT_PTR>(specs)));
    // The list is double-null terminated: ".sps" plus a null is 5 bytes, "sample.glb" plus a null
    // brings it to 16, and the closing null makes 17.
    EXPECT_EQ(0, memcmp(".sps\0sample.glb\0\0", specs, 17));
}

TEST_F(SampleSnapinTest, SettingsGoToTheGroupFileAndTheGlobalFile)
{
    Load();
    BindStorage();
    EXPECT_EQ(1u, Send(SNAPIN_SET_FILE_OBJECTS, reinterpret_cast<UINT_PTR>(files)));
    HWND window = parent.handle();
    ASSERT_EQ(1u, Send(SNAPIN_CREATE_BAND, reinterpret_cast<UINT_PTR>(&window)));
    ASSERT_NE(parent.handle(), window);
    HWND greeting = GetDlgItem(window, 1001);
    HWND note = GetDlgItem(window, 1002);
    ASSERT_NE(nullptr, greeting);
    ASSERT_NE(nullptr, note);

    EXPECT_EQ(1u, SetGroup("Sales"));
    // Switching group loads that group's settings, and a freshly loaded group does not count as
    // modified.
    EXPECT_EQ(0u, Send(SNAPIN_QUERY_MODIFIED));
    SetWindowTextA(greeting, "Hello Sales");
    SetWindowTextA(note, "For everyone");
    EXPECT_EQ(1u, Send(SNAPIN_QUERY_MODIFIED));

    EXPECT_EQ(1u, Send(SNAPIN_SAVE));
    EXPECT_EQ(0u, Send(SNAPIN_QUERY_MODIFIED));
    EXPECT_EQ("Hello Sales", ReadFile(storage.file("Sales.sps")));
    EXPECT_EQ("For everyone", ReadFile(storage.file("sample.glb")));

    // Another group starts empty and keeps the global note.
    EXPECT_EQ(1u, SetGroup("East"));
    char text[64] = {};
    GetWindowTextA(greeting, text, sizeof text);
    EXPECT_STREQ("", text);
    GetWindowTextA(note, text, sizeof text);
    EXPECT_STREQ("For everyone", text);
    EXPECT_EQ(0u, Send(SNAPIN_QUERY_MODIFIED));

    EXPECT_EQ(1u, SetGroup("Sales"));
    GetWindowTextA(greeting, text, sizeof text);
    EXPECT_STREQ("Hello Sales", text);

    // Each log line holds the instance, the request code and any detail. Here 28 is the
    // file-objects request, 30 creates the band, 11 sets a group with its name, 20 is the modified
    // query and 12 is the save.
    EXPECT_EQ(Lines({"A 28 set", "A 30 window", "A 11 Sales", "A 20", "A 20", "A 12", "A 20", "A 11 East", "A 20",
                     "A 11 Sales"}),
              snapins.TakeLog());

    // Unloading takes the band down.
    EXPECT_EQ(1u, Send(SNAPIN_UNLOAD));
    // Unloading destroys the band window as well.
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SampleSnapinTest, BandIsOfferedOnlyIntoAWindow)
{
    Load();
    // The value named "Answer" plus a request number overrides the answer for that request. Here
    // it makes the band request (30) refuse.
    snapins.Set("A", "Answer30", 0);
    HWND window = parent.handle();
    EXPECT_EQ(0u, Send(SNAPIN_CREATE_BAND, reinterpret_cast<UINT_PTR>(&window)));
    EXPECT_EQ(parent.handle(), window);
    // A refused band creates no child window and leaves the handle as it was.
    EXPECT_EQ(nullptr, GetWindow(parent.handle(), GW_CHILD));
}

// Typing into a field of the band: with FaultOnEdit the band's window procedure
// faults, outside any request (nothing is logged); without it the edit is served.
TEST_F(SampleSnapinTest, FaultOnEditFaultsInTheBandsWindowProcedure)
{
    Load();
    HWND window = parent.handle();
    ASSERT_EQ(1u, Send(SNAPIN_CREATE_BAND, reinterpret_cast<UINT_PTR>(&window)));
    HWND greeting = GetDlgItem(window, 1001);
    ASSERT_NE(nullptr, greeting);
    snapins.TakeLog();

    const struct {
        DWORD faultOnEdit;
        bool faults;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        snapins.Set("A", "FaultOnEdit", c.faultOnEdit);
        DWORD code = 0;
        std::string module;
        try {
            // GuardedCall turns a structured exception into a CSEHException carrying its code and
            // the faulting module. When nothing faults, code and module stay 0 and empty.
            GuardedCall([&] { SendMessageA(greeting, WM_CHAR, 'x', 1); });
        } catch (const CSEHException& crash) {
            code = crash.Code();
            module = crash.ModuleName();
        }
        EXPECT_EQ(c.faults ? static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION) : 0u, code) << c.faultOnEdit;
        // The module is reported in upper case as "A.DLL", while the copy itself is named "A.dll".
        EXPECT_EQ(c.faults ? "A.DLL" : "", module) << c.faultOnEdit;
    }
    EXPECT_TRUE(snapins.TakeLog().empty());
}

TEST_F(SampleSnapinTest, ConfiguredAnswersAndFailures)
{
    Load();
    snapins.Set("A", "Answer21", 1);
    snapins.Set("A", "Answer16", 7);
    snapins.Set("A", "ThrowOn", SNAPIN_SAVE);
    EXPECT_EQ(1u, Send(SNAPIN_QUERY_DECLINE));
    EXPECT_EQ(7u, Send(SNAPIN_QUERY_CLOSE));
    try {
        Send(SNAPIN_SAVE);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ("Sample snap-in failed request 12", error.what());
    }
    // Read at every request: without the value the save is served again.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Kestrane\\SampleSnapin\\A", "ThrowOn");
    // Answers 0 because BindStorage was never called in this test.
    EXPECT_EQ(0u, Send(SNAPIN_SAVE)); // no storage
}

TEST_F(SampleSnapinTest, FileGroupsStayUntilReturned)
{
    Load();
    // FileGroups sets how many groups are offered: index 0 and index 1 succeed, index 2 is refused
    // and its folder stays null.
    snapins.Set("A", "FileGroups", 2);
    SnapinFileGroup first = {0, nullptr, nullptr};
    SnapinFileGroup second = {1, nullptr, nullptr};
    SnapinFileGroup third = {2, nullptr, nullptr};
    ASSERT_EQ(1u, Send(SNAPIN_GET_FILE_GROUP, reinterpret_cast<UINT_PTR>(&first)));
    ASSERT_EQ(1u, Send(SNAPIN_GET_FILE_GROUP, reinterpret_cast<UINT_PTR>(&second)));
    EXPECT_EQ(0u, Send(SNAPIN_GET_FILE_GROUP, reinterpret_cast<UINT_PTR>(&third)));
    EXPECT_EQ(nullptr, third.folder);
    EXPECT_EQ(snapins.FolderPath() + "\\", first.folder);
    EXPECT_STREQ("A.dll", first.files);
    EXPECT_STREQ("A.dll", second.files);
    Send(SNAPIN_FREE_FILE_GROUP, reinterpret_cast<UINT_PTR>(&first));
    // Freeing one group leaves the other group's strings readable, so each group keeps its own
    // copy until it is returned.
    EXPECT_STREQ("A.dll", second.files);
    Send(SNAPIN_FREE_FILE_GROUP, reinterpret_cast<UINT_PTR>(&second));
}

TEST_F(SampleSnapinTest, ConfigurationKeyAndLogFileCanBeNamedElsewhere)
{
    Load();
    // Configuration under another HKCU subkey named by the environment.
    handles::RegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other Place\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.receive(), nullptr));
    const DWORD veto = 1;
    RegSetValueExA(key.get(), "Answer10", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&veto), sizeof veto);
    key.reset();
    // The environment variable replaces the root key; per-instance values are then read from its
    // subkey named after the instance.
    ASSERT_TRUE(SetEnvironmentVariableA("VOS_SAMPLE_SNAPIN_KEY", "Software\\Other Place"));
    EXPECT_EQ(1u, Send(SNAPIN_QUERY_GROUP_CHANGE));

    // The log named by the root key's "LogFile" when the environment names none.
    const std::string log = storage.file("from-registry.log");
    ASSERT_TRUE(SetEnvironmentVariableA("VOS_SAMPLE_SNAPIN_LOG", nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other Place", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.receive(), nullptr));
    // The size includes the terminating null, so the stored string is complete.
    RegSetValueExA(key.get(), "LogFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(log.c_str()),
                   static_cast<DWORD>(log.size() + 1));
    key.reset();
    Send(SNAPIN_SECURITY_CHANGED, 1);
    Send(SNAPIN_SET_COOKIE, 42);
    SetEnvironmentVariableA("VOS_SAMPLE_SNAPIN_KEY", nullptr);
    // Each line is the instance, the request code and its parameter, ending in CRLF. Only the two
    // requests sent after LogFile was set appear in this file.
    EXPECT_EQ("A 19 1\r\nA 2 42\r\n", ReadFile(log));
}

} // namespace
