// Loading: registry enumeration, load and bind failures with their messages,
// declining snap-ins, names in the title, the version flag.
#include "tests/support/SnapinHostFixture.h"

#include <string>

namespace snapin_test {
namespace {

using LoadingTest = SnapinHostTest;

// With no registry key, loading fails while initializing still succeeds with zero snap-ins. The
// title stays bare, and no message or band appears.
TEST_F(LoadingTest, WithoutTheKeyNothingLoadsAndTheTitleStays)
{
    EXPECT_FALSE(host.LoadSnapins());
    EXPECT_TRUE(host.InitializeSnapins());
    EXPECT_EQ(0u, host.Count());
    EXPECT_EQ("VOS", frame.Title());
    EXPECT_TRUE(site.user.told.empty());
    EXPECT_TRUE(site.bands.empty());
    // A save still tells the runtime service.
    EXPECT_TRUE(host.SaveAll());
    EXPECT_EQ(1, site.creations);
}

// The missing DLL is registered first, so its failure is reported and enumeration continues. B
// loads, and its name is the only one after "VOS - ".
TEST_F(LoadingTest, MissingDllIsReportedAndTheNextLoadsFirstInTheTitle)
{
    const std::string missing = snapins.FolderPath() + "\\Missing.dll";
    snapins.Register("1 missing", missing);
    snapins.Add("B", "2 B");

    ASSERT_TRUE(host.LoadSnapins());
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ("Error (126) occurred while loading " + missing, site.user.told[0].text);
    EXPECT_EQ("Kestrane", site.user.told[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), site.user.told[0].type);
    // The message box has no owner window.
    EXPECT_EQ(nullptr, site.user.told[0].owner);
    EXPECT_EQ(1u, host.Count());
    EXPECT_EQ("VOS - B", frame.Title());
    EXPECT_EQ(Lines({"B 21", "B 1", "B 15"}), snapins.TakeLog());
    EXPECT_EQ(
        std::vector<std::string>({"Trying to load " + missing + "\n", "Trying to load " + snapins.PathOf("B") + "\n",
                                  "Loaded " + snapins.PathOf("B") + "\n"}),
        site.debugLines);
}

// The DLL is copied from the build folder under a new name. The host must free it after the lookup
// fails, which GetModuleHandleA returning null confirms.
TEST_F(LoadingTest, DllWithoutTheExportIsReportedAndFreed)
{
    const std::string path = snapins.FolderPath() + "\\NoExport.dll";
    ASSERT_TRUE(CopyFileA((vos_test::BinFolder() + "\\snapin_noexport.dll").c_str(), path.c_str(), FALSE));
    snapins.Register("1 no export", path);
    snapins.Add("B", "2 B");

    ASSERT_TRUE(host.LoadSnapins());
    ASSERT_EQ(1u, site.user.told.size());
    EXPECT_EQ("Error (127) occurred while locating callback in " + path, site.user.told[0].text);
    EXPECT_EQ("Kestrane", site.user.told[0].caption);
    EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str()));
    EXPECT_EQ(1u, host.Count());
    EXPECT_EQ("VOS - B", frame.Title());
}

// Names join after "VOS - " with a comma and two blanks, in registry order. A configured Name
// replaces the instance name. Each record keeps the path, the loaded module's handle and a cookie
// that starts at 0.
TEST_F(LoadingTest, TitleListsTheNamesInRegistryOrder)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.SetText("B", "Name", "Second Program");
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_EQ("VOS - A,  Second Program", frame.Title());
    ASSERT_EQ(2u, host.Count());
    EXPECT_EQ("A", RecordAt(0)->name);
    EXPECT_EQ("Second Program", RecordAt(1)->name);
    EXPECT_EQ(snapins.PathOf("A"), RecordAt(0)->path);
    EXPECT_EQ(GetModuleHandleA(snapins.PathOf("A").c_str()), RecordAt(0)->module.get());
    EXPECT_EQ(0u, RecordAt(0)->cookie);
}

// The full title would be 6 + 4 × 90 + 3 × 3 = 375 characters; only its first 299 are kept.
TEST_F(LoadingTest, TitleNeverGrowsPastItsBuffer)
{
    const std::string longName(90, 'n');
    for (const char* instance : {"A", "B", "C", "D"}) {
        snapins.Add(instance);
        snapins.SetText(instance, "Name", longName);
    }
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_EQ(4u, host.Count());
    const std::string full = "VOS - " + longName + ",  " + longName + ",  " + longName + ",  " + longName;
    EXPECT_EQ(full.substr(0, 299), frame.Title());
}

TEST_F(LoadingTest, TitleOfFullLengthIsReadWhole)
{
    // 299 characters: the most the title buffer holds; the name is then cut off whole.
    const std::string title(299, 't');
    SetWindowTextA(frame.handle(), title.c_str());
    snapins.Add("A");
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_EQ(title, frame.Title());

    // 296 + 3 = 299, so " - " fills the buffer exactly and the name "A" is dropped whole.
    SetWindowTextA(frame.handle(), std::string(296, 't').c_str());
    host.UnloadAll();
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_EQ(std::string(296, 't') + " - ", frame.Title());
}

// With Answer21 set to 1, B receives only its first and last calls. The title skips B, only two
// bands are made, and B's module is freed.
TEST_F(LoadingTest, DecliningSnapinGetsOnlyDeclineAndUnload)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Add("C");
    snapins.Set("B", "Answer21", 1);

    ASSERT_TRUE(host.LoadSnapins());
    ASSERT_TRUE(host.InitializeSnapins());
    host.SaveAll();
    host.UnloadAll();

    std::vector<std::string> ofB;
    // rfind with position 0 is a prefix test, keeping only B's lines.
    for (const std::string& line : snapins.TakeLog())
        if (line.rfind("B ", 0) == 0)
            ofB.push_back(line);
    EXPECT_EQ(Lines({"B 21", "B 3"}), ofB);
    EXPECT_EQ("VOS - A,  C", frame.Title());
    EXPECT_EQ(2u, site.bands.size());
    EXPECT_EQ(nullptr, GetModuleHandleA(snapins.PathOf("B").c_str()));
}

// The 600-character value does not fit the read buffer, so enumeration stops there. C, registered
// after it, never loads, and no message is shown.
TEST_F(LoadingTest, ValueLongerThanTheBufferEndsTheEnumeration)
{
    snapins.Add("A", "1 A");
    const std::string tooLong(600, 'x');
    snapins.Register("2 long", tooLong);
    snapins.Add("C", "3 C");

    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_EQ(1u, host.Count());
    EXPECT_EQ("VOS - A", frame.Title());
    EXPECT_TRUE(site.user.told.empty());
}

TEST_F(LoadingTest, PathStoredWithoutItsNulStillLoads)
{
    const std::string path = snapins.Add("A");
    // The same path again, as bytes without a terminating NUL.
    snapins.RegisterRaw("A", path.data(), static_cast<DWORD>(path.size()));
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_TRUE(site.user.told.empty());
    ASSERT_EQ(1u, host.Count());
    EXPECT_EQ(path, RecordAt(0)->path);
}

// answerZero sets Answer1 to 0, configure writes the Name text, and a nonzero rawBytes writes
// RawName. expected is the name the record and title must show.
struct NameCase {
    const char* label;
    bool answerZero;
    bool configure;
    std::string configured;
    DWORD rawBytes;
    std::string expected;
};

class LoadNameTest : public SnapinHostTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LoadNameTest, NameComesFromTheAnswer)
{
    const NameCase& c = GetParam();
    snapins.Add("A");
    if (c.answerZero)
        snapins.Set("A", "Answer1", 0);
    if (c.configure)
        snapins.SetText("A", "Name", c.configured);
    if (c.rawBytes)
        snapins.Set("A", "RawName", c.rawBytes);
    ASSERT_TRUE(host.LoadSnapins());
    ASSERT_EQ(1u, host.Count());
    EXPECT_EQ(c.expected, RecordAt(0)->name);
    EXPECT_EQ("VOS - " + c.expected, frame.Title());
}

// A zero answer gives "Unknown" even with a configured name. An empty configured name stays empty
// and does not fall back to the instance name. Only with no Name at all is the instance name used.
// With RawName 100, the 120-character name comes back as 99 characters.
INSTANTIATE_TEST_SUITE_P(Names, LoadNameTest,
                         ::testing::Values(NameCase{"Given", false, true, "Tarrowen Settings", 0, "Tarrowen Settings"},
                                           NameCase{"AnswerZero", true, true, "Ignored", 0, "Unknown"},
                                           NameCase{"EmptyButAnswered", false, true, "", 0, ""},
                                           NameCase{"InstanceName", false, false, "", 0, "A"},
                                           // 100 bytes without a NUL: the name still ends inside the buffer.
                                           NameCase{"Overrun", false, true, std::string(120, 'y'), 100,
                                                    std::string(99, 'y')}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

struct VersionCase {
    const char* label;
    const char* versionA;
    DWORD answerA;
    const char* versionB;
    bool flag;
};

class VersionFlagTest : public SnapinHostTest, public ::testing::WithParamInterface<VersionCase> {};

// The flag is set when any loaded snap-in's Version text is exactly "6.5". Longer, dotted, or
// blank-padded versions do not count. A's "6.5" also stops counting when its Answer15 is 0.
TEST_P(VersionFlagTest, OnlyExactlySixFiveSetsTheFlag)
{
    const VersionCase& c = GetParam();
    snapins.Add("A");
    snapins.Add("B");
    snapins.SetText("A", "Version", c.versionA);
    snapins.Set("A", "Answer15", c.answerA);
    snapins.SetText("B", "Version", c.versionB);
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_EQ(c.flag, host.HasVersion65Snapin());
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionFlagTest,
                         ::testing::Values(VersionCase{"Exact", "6.5", 1, "1.0", true},
                                           VersionCase{"SecondOnly", "1.0", 1, "6.5", true},
                                           VersionCase{"MoreDigits", "6.51", 1, "6.50", false},
                                           VersionCase{"FurtherDot", "6.5.1", 1, "6.5.0", false},
                                           VersionCase{"TrailingBlank", "6.5 ", 1, "6", false},
                                           VersionCase{"AnswerZero", "6.5", 0, "6.4", false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             return std::string(info.param.label);
                         });

// Unloading and loading again recomputes the flag from the new Version text, so "6.6" clears it.
TEST_F(LoadingTest, VersionFlagIsClearedByTheNextLoad)
{
    snapins.Add("A");
    snapins.SetText("A", "Version", "6.5");
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_TRUE(host.HasVersion65Snapin());
    host.UnloadAll();
    snapins.SetText("A", "Version", "6.6");
    ASSERT_TRUE(host.LoadSnapins());
    EXPECT_FALSE(host.HasVersion65Snapin());
}

} // namespace
} // namespace snapin_test
