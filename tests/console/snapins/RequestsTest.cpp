// Initialisation, requests to one snap-in, broadcasts and walks, saving, failures
// inside a snap-in's callback, calls back into the console during a request, and
// unloading.
#include "tests/support/SnapinHostFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace snapin_test {
namespace {

using RequestTest = SnapinHostTest;

TEST_F(RequestTest, InitialisationHandsOverTheObjectsInOrder)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Set("B", "Answer29", 0); // B does not take the helper: it gets its cookie
    ASSERT_TRUE(host.LoadSnapins());
    snapins.TakeLog();
    site.group = "Sales";

    EXPECT_TRUE(host.InitializeSnapins());
    EXPECT_EQ(Lines({"A 28 set", "A 30 window", "A 29 set", "A 26 set", "A 11 Sales", //
                     "B 28 set", "B 30 window", "B 29 set", "B 2 0", "B 26 set", "B 11 Sales"}),
              snapins.TakeLog());
}

TEST_F(RequestTest, BandIsAddedWithTheWindowTheSnapinMade)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Set("B", "Answer30", 0);
    ASSERT_TRUE(host.LoadSnapins());
    ASSERT_TRUE(host.InitializeSnapins());

    ASSERT_EQ(1u, site.bands.size());
    EXPECT_EQ("A", site.bands[0].name);
    EXPECT_EQ(RecordAt(0), site.bands[0].record);
    HWND band = site.bands[0].child;
    ASSERT_TRUE(IsWindow(band));
    EXPECT_NE(sideBar.handle(), band);
    EXPECT_EQ(sideBar.handle(), GetParent(band));
    char className[64] = {};
    GetClassNameA(band, className, sizeof className);
    EXPECT_STREQ("KRC_SampleBand", className);

    // The snap-in takes its band down when it is unloaded.
    host.UnloadAll();
    EXPECT_FALSE(IsWindow(band));
}

// A broadcast, the snap-in that answers against the rule, the lines it logs and
// the result.
struct WalkCase {
    const char* label;
    UINT code;
    DWORD vetoAnswer;
    bool (*run)(CSnapinMgr&);
    std::vector<std::string> log;
    bool result;
};

class VetoWalkTest : public SnapinHostTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(VetoWalkTest, SecondSnapinAnswersAgainstTheRule)
{
    const WalkCase& c = GetParam();
    snapins.Add("A");
    snapins.Add("B");
    snapins.Add("C");
    snapins.Set("B", ("Answer" + std::to_string(c.code)).c_str(), c.vetoAnswer);
    LoadAndInitialise();

    EXPECT_EQ(c.result, c.run(host));
    EXPECT_EQ(c.log, snapins.TakeLog());
    EXPECT_TRUE(site.user.told.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Walks, VetoWalkTest,
    ::testing::Values(
        WalkCase{"CanCloseStopsAtTheFirstVeto", SNAPIN_QUERY_CLOSE, 1, [](CSnapinMgr& h) { return h.CanClose(); },
                 Lines({"A 16", "B 16"}), false},
        WalkCase{"CanChangeGroupAsksEveryone", SNAPIN_QUERY_GROUP_CHANGE, 1,
                 [](CSnapinMgr& h) { return h.CanChangeGroup(); }, Lines({"A 10", "B 10", "C 10"}), false},
        WalkCase{"IsModifiedAsksEveryone", SNAPIN_QUERY_MODIFIED, 1, [](CSnapinMgr& h) { return h.IsModified(); },
                 Lines({"A 20", "B 20", "C 20"}), true},
        WalkCase{"SetGroupAsksEveryone", SNAPIN_SET_GROUP, 0, [](CSnapinMgr& h) { return h.SetGroup("East"); },
                 Lines({"A 11 East", "B 11 East", "C 11 East"}), false},
        WalkCase{"SetFileObjectsAsksEveryone", SNAPIN_SET_FILE_OBJECTS, 0,
                 [](CSnapinMgr& h) { return h.SetFileObjects(); }, Lines({"A 28 set", "B 28 set", "C 28 set"}), false}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.label); });

TEST_F(RequestTest, BroadcastsWithoutObjectionsGiveTheirPlainResult)
{
    snapins.Add("A");
    snapins.Add("B");
    LoadAndInitialise();
    EXPECT_TRUE(host.CanClose());
    EXPECT_TRUE(host.CanChangeGroup());
    EXPECT_FALSE(host.IsModified());
    EXPECT_TRUE(host.SetGroup("West"));
    EXPECT_TRUE(host.SetFileObjects());
    EXPECT_TRUE(host.NotifySecurityChanged(false));
    EXPECT_EQ(Lines({"A 16", "B 16", "A 10", "B 10", "A 20", "B 20", "A 11 West", "B 11 West", "A 28 set", "B 28 set",
                     "A 19 0", "B 19 0"}),
              snapins.TakeLog());
    // The security switch is followed by the notice to the runtime service.
    EXPECT_EQ(1, site.creations);
}

TEST_F(RequestTest, SaveAsksEverySnapinEvenAfterAFailure)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Add("C");
    snapins.Set("A", "Answer12", 0);
    LoadAndInitialise();

    EXPECT_FALSE(host.SaveAll());
    EXPECT_EQ(Lines({"A 12", "B 12", "C 12"}), snapins.TakeLog());
    EXPECT_TRUE(site.user.told.empty());
    EXPECT_EQ(1, site.creations);
    ASSERT_EQ(1u, privileges.checks.size());
    EXPECT_EQ(10, privileges.checks[0].application);
    EXPECT_EQ(1, privileges.checks[0].privilege);
    EXPECT_EQ(2, privileges.checks[0].level);
    // B and C saved their files into the storage location.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(storage.file("Default.sps").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(storage.file("sample.glb").c_str()));

    snapins.Set("A", "Answer12", 1);
    EXPECT_TRUE(host.SaveAll());
    EXPECT_EQ(2, site.creations);
}

TEST_F(RequestTest, RefusedSaveAsksNoSnapinAndSendsNothing)
{
    snapins.Add("A");
    snapins.Add("B");
    LoadAndInitialise();
    privileges.answer = E_ACCESSDENIED;

    EXPECT_FALSE(host.SaveAll());
    EXPECT_TRUE(snapins.TakeLog().empty());
    EXPECT_EQ(0, site.creations);
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ("You do not have access to perform the requested operation.", site.user.told[0].text);
    EXPECT_EQ("Warning", site.user.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), site.user.told[0].type);
    EXPECT_EQ(frame.handle(), site.user.told[0].owner);
}

TEST_F(RequestTest, SaveWithoutAPrivilegeServerIsRefused)
{
    snapins.Add("A");
    LoadAndInitialise();
    site.privileges = nullptr;
    EXPECT_FALSE(host.SaveAll());
    EXPECT_TRUE(snapins.TakeLog().empty());
    EXPECT_EQ(1u, site.user.told.size());
}

// A failure inside B's callback during a broadcast: the text shown, and how the
// broadcast counts it.
struct FailureCase {
    const char* label;
    const char* how; // "ThrowOn" or "FaultOn"
    UINT code;
    bool (*run)(CSnapinMgr&);
    bool result;
    const char* textPart;
};

class CallbackFailureTest : public SnapinHostTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CallbackFailureTest, CountsAsAZeroAnswerAndTheWalkGoesOn)
{
    const FailureCase& c = GetParam();
    snapins.Add("A");
    snapins.Add("B");
    snapins.Add("C");
    snapins.Set("B", c.how, c.code);
    LoadAndInitialise();

    EXPECT_EQ(c.result, c.run(host));
    const std::string code = std::to_string(c.code);
    EXPECT_EQ(std::vector<std::string>({"A " + code, "B " + code, "C " + code}), snapins.TakeLog());
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ("Exception", site.user.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), site.user.told[0].type);
    EXPECT_EQ(nullptr, site.user.told[0].owner);
    std::string text = site.user.told[0].text;
    for (char& ch : text)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(std::string::npos, text.find(c.textPart)) << site.user.told[0].text;

    // B goes on answering other requests, and fails again the same way.
    std::string name;
    EXPECT_TRUE(host.GetName(RecordAt(1), name));
    EXPECT_EQ("B", name);
    EXPECT_EQ(0u, host.SendToSnapin(RecordAt(1), c.code, 0));
    EXPECT_EQ(2u, site.user.told.size());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CallbackFailureTest,
    ::testing::Values(FailureCase{"ThrownSave", "ThrowOn", SNAPIN_SAVE, [](CSnapinMgr& h) { return h.SaveAll(); },
                                  false, "SAMPLE SNAP-IN FAILED REQUEST 12"},
                      FailureCase{"FaultingSave", "FaultOn", SNAPIN_SAVE, [](CSnapinMgr& h) { return h.SaveAll(); },
                                  false, "C0000005"},
                      FailureCase{"ThrownCloseQuestionIsNoVeto", "ThrowOn", SNAPIN_QUERY_CLOSE,
                                  [](CSnapinMgr& h) { return h.CanClose(); }, true, "FAILED REQUEST 16"},
                      FailureCase{"FaultingCloseQuestionIsNoVeto", "FaultOn", SNAPIN_QUERY_CLOSE,
                                  [](CSnapinMgr& h) { return h.CanClose(); }, true, "C0000005"},
                      FailureCase{"FaultingModifiedQuestionIsNoChange", "FaultOn", SNAPIN_QUERY_MODIFIED,
                                  [](CSnapinMgr& h) { return h.IsModified(); }, false, "C0000005"},
                      FailureCase{"ThrownGroupChangeQuestionIsNoVeto", "ThrowOn", SNAPIN_QUERY_GROUP_CHANGE,
                                  [](CSnapinMgr& h) { return h.CanChangeGroup(); }, true, "FAILED REQUEST 10"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

TEST_F(RequestTest, OtherExceptionsPassToTheCaller)
{
    snapins.Add("A");
    snapins.Set("A", "ThrowOtherOn", SNAPIN_SAVE);
    LoadAndInitialise();
    try {
        host.SendToSnapin(RecordAt(0), SNAPIN_SAVE, 0);
        ADD_FAILURE() << "no exception";
    } catch (int code) {
        EXPECT_EQ(12, code);
    }
    EXPECT_FALSE(host.IsInRequest());
    EXPECT_TRUE(site.user.told.empty());
    // The host is usable afterwards.
    EXPECT_TRUE(host.CanClose());
    EXPECT_EQ(Lines({"A 12", "A 16"}), snapins.TakeLog());
}

TEST_F(RequestTest, HelperCallDuringARequestLeavesTheWalkInPlace)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Add("C");
    snapins.Set("A", "CallHelperOn", SNAPIN_QUERY_CLOSE);
    snapins.Set("B", "CallHelperOn", SNAPIN_QUERY_CLOSE);
    LoadAndInitialise();

    EXPECT_TRUE(host.CanClose());
    // Its own module and one that no snap-in has both give 0: the console assigns no
    // cookie. The close walk goes on with the next snap-in each time.
    EXPECT_EQ(Lines({"A 16", "A helper cookie 0 0", "B 16", "B helper cookie 0 0", "C 16"}), snapins.TakeLog());
}

TEST_F(RequestTest, ClosingTheConsoleDuringARequestUnloadsOnlyAfterIt)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Add("C");
    snapins.Set("B", "CloseOn", SNAPIN_SAVE);
    LoadAndInitialise();

    struct CloseRun {
        CSnapinMgr* host;
        bool pendingInside = false;
        std::size_t countInside = 0;
    } run{&host};
    frame.onClose = [](void* context) {
        auto* r = static_cast<CloseRun*>(context);
        r->host->UnloadAll();
        r->pendingInside = r->host->IsUnloadPending();
        r->countInside = r->host->Count();
    };
    frame.closeContext = &run;

    host.SaveAll();
    // Inside B's request the snap-ins stayed loaded; once it returned they went, in
    // order, and the save asked nobody after that.
    EXPECT_TRUE(run.pendingInside);
    EXPECT_EQ(3u, run.countInside);
    EXPECT_EQ(Lines({"A 12", "B 12", "B close main window", "A 3", "B 3", "C 3"}), snapins.TakeLog());
    EXPECT_EQ(0u, host.Count());
    EXPECT_FALSE(host.IsUnloadPending());
    EXPECT_FALSE(host.IsInRequest());
    EXPECT_EQ(nullptr, GetModuleHandleA(snapins.PathOf("B").c_str()));
    EXPECT_TRUE(site.user.told.empty());
}

// The console closes (the user, a log-off) while a snap-in's "Exception" box is up:
// the close waits as it would during the request, and the snap-in's exception is
// gone before its DLL is freed.
TEST_F(RequestTest, ClosingTheConsoleWhileASnapinsFailureIsShownWaitsForIt)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Set("A", "ThrowOn", SNAPIN_SAVE);
    LoadAndInitialise();

    // What the main frame does with a close.
    struct Close {
        CSnapinMgr* host;
        bool deferred = false;
        bool inRequestWhileShown = false;
    } close{&host};
    site.user.whileUp = [&close](const vos_test::ToldBox&) {
        close.inRequestWhileShown = close.host->IsInRequest();
        if (close.host->IsInRequest())
            close.deferred = true;
        else
            close.host->UnloadAll();
    };

    EXPECT_FALSE(host.SaveAll());
    EXPECT_TRUE(close.inRequestWhileShown);
    EXPECT_TRUE(close.deferred);
    EXPECT_EQ(2u, host.Count());
    EXPECT_EQ(Lines({"A 12", "B 12"}), snapins.TakeLog());

    // The deferred close, from the top-level loop.
    ASSERT_FALSE(host.IsInRequest());
    host.UnloadAll();
    EXPECT_EQ(Lines({"A 3", "B 3"}), snapins.TakeLog());
    EXPECT_EQ(0u, host.Count());
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ("Exception", site.user.told[0].caption);
}

// A close asked for during a request that then throws something that is no standard
// exception: the exception passes to the caller with the snap-ins still loaded under
// it, since it may refer into the one that threw it.
TEST_F(RequestTest, OtherExceptionAfterACloseDuringTheRequestPassesWithTheSnapinsLoaded)
{
    snapins.Add("A");
    snapins.Set("A", "CloseOn", SNAPIN_SAVE);
    snapins.Set("A", "ThrowOtherOn", SNAPIN_SAVE);
    LoadAndInitialise();
    frame.onClose = [](void* context) { static_cast<CSnapinMgr*>(context)->UnloadAll(); };
    frame.closeContext = &host;

    try {
        host.SendToSnapin(RecordAt(0), SNAPIN_SAVE, 0);
        ADD_FAILURE() << "no exception";
    } catch (int code) {
        EXPECT_EQ(12, code);
        EXPECT_EQ(1u, host.Count());
        EXPECT_NE(nullptr, GetModuleHandleA(snapins.PathOf("A").c_str()));
    }
    EXPECT_FALSE(host.IsInRequest());
    EXPECT_TRUE(host.IsUnloadPending());
    EXPECT_EQ(Lines({"A 12", "A close main window"}), snapins.TakeLog());
    // The close that was asked for happens as soon as the host is asked again.
    host.UnloadAll();
    EXPECT_EQ(0u, host.Count());
    EXPECT_EQ(Lines({"A 3"}), snapins.TakeLog());
}

TEST_F(RequestTest, UnlistedRecordCallsNoDll)
{
    snapins.Add("A");
    LoadAndInitialise();
    // A record like the listed one, at another address (it owns no module: a record
    // cannot be copied).
    const SnapinRecord& listed = *RecordAt(0);
    SnapinRecord stale;
    lstrcpynA(stale.path, listed.path, sizeof stale.path);
    stale.callback = listed.callback;
    stale.cookie = listed.cookie;
    stale.name = listed.name;

    EXPECT_FALSE(host.IsListed(&stale));
    EXPECT_FALSE(host.IsListed(nullptr));
    EXPECT_EQ(0u, host.SendToSnapin(&stale, SNAPIN_SAVE, 0));
    std::string text = "left over";
    EXPECT_FALSE(host.GetName(&stale, text));
    EXPECT_EQ("", text);
    SnapinVersion version = {};
    EXPECT_FALSE(host.GetVersion(&stale, &version));
    std::vector<std::string> specs;
    EXPECT_FALSE(host.GetFileSpecs(&stale, specs));
    SnapinFileGroup group = {};
    EXPECT_FALSE(host.GetFileGroup(&stale, &group));
    EXPECT_FALSE(host.GetHelpItem1Text(&stale, text));
    EXPECT_FALSE(host.GetHelpItem2Text(nullptr, text));
    EXPECT_FALSE(host.InvokeHelpItem1(&stale));
    EXPECT_FALSE(host.InvokeHelpItem2(nullptr));
    EXPECT_TRUE(snapins.TakeLog().empty());
}

TEST_F(RequestTest, RequestsToOneSnapin)
{
    snapins.Add("A");
    snapins.SetText("A", "Version", "4.2");
    snapins.SetText("A", "Build", "1187");
    snapins.SetText("A", "HelpItem2", "Tarrowen Reference");
    snapins.Set("A", "FileGroups", 2);
    LoadAndInitialise();
    SnapinRecord* a = RecordAt(0);

    std::string text;
    EXPECT_TRUE(host.GetName(a, text));
    EXPECT_EQ("A", text);
    SnapinVersion version = {};
    EXPECT_TRUE(host.GetVersion(a, &version));
    EXPECT_STREQ("4.2", version.version);
    EXPECT_STREQ("1187", version.build);
    EXPECT_TRUE(host.GetHelpItem1Text(a, text));
    EXPECT_EQ("Sample Snap-in Help", text);
    EXPECT_TRUE(host.GetHelpItem2Text(a, text));
    EXPECT_EQ("Tarrowen Reference", text);
    EXPECT_TRUE(host.InvokeHelpItem2(a));

    std::vector<std::string> specs = {"kept"};
    EXPECT_TRUE(host.GetFileSpecs(a, specs));
    EXPECT_EQ(Lines({"kept", ".sps", "sample.glb"}), specs);

    SnapinFileGroup group = {};
    std::vector<std::string> folders;
    while (host.GetFileGroup(a, &group)) {
        ASSERT_NE(nullptr, group.folder);
        ASSERT_NE(nullptr, group.files);
        folders.push_back(group.folder);
        EXPECT_STREQ("A.dll", group.files);
        EXPECT_EQ('\0', group.files[6]);
        EXPECT_TRUE(host.FreeFileGroup(a, &group));
        ++group.index;
    }
    EXPECT_EQ(2u, group.index);
    EXPECT_EQ(std::vector<std::string>(2, snapins.FolderPath() + "\\"), folders);

    EXPECT_EQ(Lines({"A 1", "A 15", "A 6", "A 8", "A 9", "A 14", "A 23 0", "A 24 0", "A 23 1", "A 24 1", "A 23 2"}),
              snapins.TakeLog());
}

TEST_F(RequestTest, FileSpecsAnsweredZeroGiveNoList)
{
    snapins.Add("A");
    snapins.Set("A", "Answer14", 0);
    LoadAndInitialise();
    std::vector<std::string> specs;
    EXPECT_FALSE(host.GetFileSpecs(RecordAt(0), specs));
    EXPECT_TRUE(specs.empty());
}

TEST_F(RequestTest, FileSpecsFillingTheWholeBufferStopInsideIt)
{
    snapins.Add("A");
    // Nine names of 110 characters fill 999 bytes; the list's end is the buffer's.
    std::vector<std::string> names;
    for (char c = 'a'; c < 'a' + 9; ++c)
        names.emplace_back(110, c);
    snapins.SetList("A", "FileSpecs", names);
    LoadAndInitialise();
    std::vector<std::string> specs;
    EXPECT_TRUE(host.GetFileSpecs(RecordAt(0), specs));
    EXPECT_EQ(names, specs);
}

// A list whose last name ends on the buffer's last byte: nothing past it is read
// (here the next byte lies on a page that cannot be read).
TEST(FileSpecListTest, ListEndingOnTheLastByteIsReadWithinItsBuffer)
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    auto* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    char* buffer = pages + page - kFileSpecListSize;
    std::memset(buffer, 0, kFileSpecListSize);
    // Eight names of 110 characters and one of 111: the ninth NUL is the last byte.
    std::vector<std::string> names;
    char* at = buffer;
    for (int i = 0; i < 9; ++i) {
        names.emplace_back(i < 8 ? 110 : 111, static_cast<char>('a' + i));
        std::memcpy(at, names.back().c_str(), names.back().size() + 1);
        at += names.back().size() + 1;
    }
    ASSERT_EQ(buffer + kFileSpecListSize, at);

    std::vector<std::string> list;
    ReadFileSpecList(buffer, kFileSpecListSize, list);
    EXPECT_EQ(names, list);
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(RequestTest, WalksKeepTheirOwnPositions)
{
    snapins.Add("A");
    snapins.Add("B");
    LoadAndInitialise();
    SnapinPosition outer;
    SnapinRecord* first = host.GetFirst(outer);
    SnapinPosition inner;
    EXPECT_EQ(first, host.GetFirst(inner));
    EXPECT_NE(nullptr, host.GetNext(inner));
    EXPECT_EQ(nullptr, host.GetNext(inner));
    SnapinRecord* second = host.GetNext(outer);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(nullptr, host.GetNext(outer));
}

TEST_F(RequestTest, UnloadSendsCodeThreeInOrderAndFreesEveryDll)
{
    snapins.Add("A");
    snapins.Add("B");
    LoadAndInitialise();
    host.UnloadAll();
    EXPECT_EQ(Lines({"A 3", "B 3"}), snapins.TakeLog());
    EXPECT_EQ(0u, host.Count());
    EXPECT_EQ(nullptr, GetModuleHandleA(snapins.PathOf("A").c_str()));
    EXPECT_EQ(nullptr, GetModuleHandleA(snapins.PathOf("B").c_str()));
    // Nothing is asked any more.
    EXPECT_TRUE(host.CanClose());
    EXPECT_FALSE(host.IsModified());
    EXPECT_TRUE(snapins.TakeLog().empty());
}

} // namespace
} // namespace snapin_test
