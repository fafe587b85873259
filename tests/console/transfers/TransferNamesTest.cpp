// Names on their way between the storage location and a local folder: which server
// names may become local file names, which storage names stand for the console's
// user file, which typed names the import window takes, and how ticked rows become
// a copy list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/transfers/FileCopyPair.h"
#include "console/transfers/ImportDlg.h"
#include "console/storage/SafeFileNames.h"
#include "console/storage/StoragePaths.h"
#include "console/transfers/TransferRows.h"

namespace {

// A server's location: the folder before the names is the server's own.
constexpr std::size_t kServerPrefix = 0;

// One row of the table below: a candidate local file name and whether IsSafeFileName must accept
// it.
struct NameCase {
    const char* name;
    bool safe;
};

// Each case is a single name, so the verdict comes from the name's own characters and spelling
// alone, with no folder joined to it.
TEST(SafeFileName, TakesPlainNamesOnly)
{
    // "a..b" and ".profile" pass because only "." and ".." themselves are refused. A device stem
    // is refused with or without an extension, and with a space before the dot as in "NUL .txt".
    // "COM10.dat" passes because only single-digit port numbers name devices. A trailing dot or
    // space, a colon, a separator, a control character or a wildcard or redirect character each
    // fails.
    const NameCase cases[] = {
        {"Default.dat", true},
        {"Sales team.kfw", true},
        {"a..b", true},
        {".profile", true},
        {"", false},
        {".", false},
        {"..", false},
        {"..\\evil.dat", false},
        {"../evil.dat", false},
        {"sub\\file", false},
        {"C:evil.dat", false},
        {"file.dat:stream", false},
        {"CON", false},
        {"con.dat", false},
        {"NUL .txt", false},
        {"com1.kfw", false},
        {"LPT9", false},
        {"COM10.dat", true},
        // The Group Manager's device rule: the ANSI superscript digits are ports too.
        {"COM\xB9.kfw", false},
        {"lpt\xB3", false},
        {"name.", false},
        {"name ", false},
        {"a\tb", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
    };
    // The streamed name in quotes shows which case failed, including the empty one.
    for (const NameCase& c : cases)
        EXPECT_EQ(c.safe, IsSafeFileName(c.name)) << "\"" << c.name << "\"";
    // A 255-character name counts as safe (ExportList below puts one in tooLong, not unsafeNames),
    // while 260 characters is refused by this check itself.
    EXPECT_FALSE(IsSafeFileName(std::string(260, 'a')));
}

// The match drops trailing dots and spaces and ignores case, but compares the rest of the name
// whole.
TEST(SafeFileName, PrivilegeDataNameIgnoresCaseAndDroppedEndings)
{
    EXPECT_TRUE(IsPrivilegeDataName("dunmgr.ad"));
    EXPECT_TRUE(IsPrivilegeDataName("DUNMGR.AD"));
    // "dunmgr.ad." and "dunmgr.ad . " are reduced to "dunmgr.ad" before the comparison.
    EXPECT_TRUE(IsPrivilegeDataName("dunmgr.ad."));
    EXPECT_TRUE(IsPrivilegeDataName("dunmgr.ad . "));
    // A longer extension or leading text makes a different name, so only the exact stem and
    // extension match.
    EXPECT_FALSE(IsPrivilegeDataName("dunmgr.ad2"));
    EXPECT_FALSE(IsPrivilegeDataName("x dunmgr.ad"));
    // The empty name is not the privilege data file.
    EXPECT_FALSE(IsPrivilegeDataName(""));
}

// Only the nine path and wildcard characters are refused here; names made only of dots, and the
// empty name, pass this check.
TEST(ImportNames, GroupNameCheckRefusesTheNineCharacters)
{
    for (const char* bad : {"a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"})
        EXPECT_FALSE(IsValidGroupName(bad)) << bad;
    // The empty name passes IsValidGroupName. The empty-name message the import window shows
    // therefore comes from a check other than this one.
    for (const char* good : {"", "Sales.dat", "two words.kfw", "..", "x.y.z"})
        EXPECT_TRUE(IsValidGroupName(good)) << good;
}

// The copy text fills a fixed field: 259 characters fit and 260 do not.
TEST(CopyText, FitsWholeOrNotAtAll)
{
    FileCopyPair pair;
    // After this call the field holds 259 characters.
    EXPECT_TRUE(SetCopyText(pair.source, std::string(259, 'x')));
    EXPECT_EQ(259u, std::string(pair.source).size());
    EXPECT_FALSE(SetCopyText(pair.source, std::string(260, 'x')));
    // The refused 260-character text empties the field, which held the 259 characters, instead of
    // truncating into it or keeping the old text.
    EXPECT_STREQ("", pair.source);
}

// Each input pair here names the storage file and the local file; the builder sorts the names into
// copy pairs, unsafe names or paths too long.
TEST(ExportList, LeavesOutUnsafeNamesAndPathsThatDoNotFit)
{
    const std::string folder = "C:\\out";
    // "C:\out" is 6 characters; with the separator and this name it makes 262, past the 259 a path
    // may have, though the name itself is safe.
    const std::string longName(255, 'n');
    // The device name "CON" and the name leading out with "..\" land in unsafeNames before any
    // length is measured.
    const CopyListBuild build = BuildExportList(
        folder, {{"Good.dat", "Good.dat"}, {"..\\evil.dat", "..\\evil.dat"}, {"CON", "CON"}, {longName, longName}});
    ASSERT_EQ(1u, build.pairs.size());
    EXPECT_STREQ("Good.dat", build.pairs[0].source);
    EXPECT_STREQ("C:\\out\\Good.dat", build.pairs[0].destination);
    // Unsafe names keep their input order.
    EXPECT_EQ((std::vector<std::string>{"..\\evil.dat", "CON"}), build.unsafeNames);
    EXPECT_EQ(std::vector<std::string>{longName}, build.tooLong);
}

// The builder adds a separator even when the folder already ends in one, so "D:\" gives
// "D:\\dunmgr.ad".
TEST(ExportList, DriveRootGivesTwoBackslashes)
{
    const CopyListBuild build = BuildExportList("D:\\", {{"dunmgr.ad", "dunmgr.ad"}});
    ASSERT_EQ(1u, build.pairs.size());
    EXPECT_STREQ("D:\\\\dunmgr.ad", build.pairs[0].destination);
}

// For an import the pair is reversed: the first name is the storage destination, and the second is
// the folder file joined to the folder as the source.
TEST(ImportList, SourceIsFolderAndFileDestinationTheTypedName)
{
    // 3 + 250 = 253 characters, 254 with the separator; "Sales.dat" adds 9 to make 263, too long
    // for a source path.
    const std::string longFolder = "C:\\" + std::string(250, 'f');
    CopyListBuild build = BuildImportList("C:\\in", {{"Other.dat", "Sales.dat"}}, kServerPrefix);
    ASSERT_EQ(1u, build.pairs.size());
    EXPECT_STREQ("C:\\in\\Sales.dat", build.pairs[0].source);
    // The destination is the typed name, not the folder file's.
    EXPECT_STREQ("Other.dat", build.pairs[0].destination);

    // A source too long leaves no pair and reports the folder file's name in tooLong.
    build = BuildImportList(longFolder, {{"Sales.dat", "Sales.dat"}}, kServerPrefix);
    EXPECT_TRUE(build.pairs.empty());
    EXPECT_EQ(std::vector<std::string>{"Sales.dat"}, build.tooLong);
}

// The destination "Sales.kfw" is fine in every pair, so each refusal here comes from the folder
// file's device-like name.
TEST(ImportList, LeavesOutFolderFilesNamedLikeADevice)
{
    const CopyListBuild build = BuildImportList("C:\\in",
                                                {{"Sales.kfw", "nul.kfw"},
                                                 {"Sales.kfw", "AUX.kfw"},
                                                 {"Sales.kfw", "com1"},
                                                 {"Sales.kfw", "Con.kfw"},
                                                 {"Sales.kfw", "Sales.kfw"}},
                                                kServerPrefix);
    ASSERT_EQ(1u, build.pairs.size());
    EXPECT_STREQ("C:\\in\\Sales.kfw", build.pairs[0].source);
    // Unsafe folder names are reported by the folder file's name, in input order, and are not
    // counted as too long.
    EXPECT_EQ((std::vector<std::string>{"nul.kfw", "AUX.kfw", "com1", "Con.kfw"}), build.unsafeNames);
    EXPECT_TRUE(build.tooLong.empty());
}

// The names an import may not write, in every spelling the storage would take for
// them; the console's users are imported under their own name only.
TEST(ImportList, RefusesTheStorageOwnFilesAndDevicesWithTheirReason)
{
    // One typed storage name and the exact reason pointer it must get.
    struct Case {
        const char* name;
        const char* reason;
    };
    // The storage's own files, fogroups.dat, complist.db with its -journal, -wal and -shm
    // companions, and userlist.kdb, match in any case once trailing dots and spaces are dropped.
    // "conin$" counts as a device. "dunmgr.ad." gets the unusable reason: the user file is taken
    // only under its exact name.
    const Case cases[] = {
        {"fogroups.dat", kStorageOwnNameReason},
        {"FOGROUPS.DAT", kStorageOwnNameReason},
        {"FoGroups.dat.", kStorageOwnNameReason},
        {"fogroups.dat . ", kStorageOwnNameReason},
        {"complist.db", kStorageOwnNameReason},
        {"COMPLIST.DB-journal", kStorageOwnNameReason},
        {"complist.db-WAL", kStorageOwnNameReason},
        {"complist.db-shm..", kStorageOwnNameReason},
        {"userlist.kdb", kStorageOwnNameReason},
        {"nul.kfw", kDeviceNameReason},
        {"CON", kDeviceNameReason},
        {"Aux .kfw", kDeviceNameReason},
        {"com1.dat", kDeviceNameReason},
        {"LPT\xB2.kfw", kDeviceNameReason},
        {"conin$.kfw", kDeviceNameReason},
        {"Sales.kfw.", kUnusableStorageNameReason},
        {"Sales.kfw ", kUnusableStorageNameReason},
        {"dunmgr.ad.", kUnusableStorageNameReason},
        {"..\\fogroups.dat", kUnusableStorageNameReason},
        {"a\tb.kfw", kUnusableStorageNameReason},
    };
    // ImportNameRefusal and BuildImportList must agree, name by name, on the same reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.reason, ImportNameRefusal(c.name, kServerPrefix));
        // The folder file "Sales.kfw" is harmless, so any refusal comes from the storage name.
        const CopyListBuild build = BuildImportList("C:\\in", {{c.name, "Sales.kfw"}}, kServerPrefix);
        EXPECT_TRUE(build.pairs.empty());
        // A refused name goes to refused, not to unsafeNames or tooLong.
        ASSERT_EQ(1u, build.refused.size());
        // The refusal is recorded under the typed name, paired with the reason pointer.
        EXPECT_EQ(c.name, build.refused[0].first);
        EXPECT_STREQ(c.reason, build.refused[0].second);
    }
    // Near misses of the storage's own names and of device stems, and the user file in any case,
    // are taken and give one copy pair each.
    for (const char* taken :
         {"dunmgr.ad", "DUNMGR.AD", "Sales.kfw", "fogroups.dat2", "my complist.db", "CONSOLE.kfw"}) {
        SCOPED_TRACE(taken);
        EXPECT_EQ(nullptr, ImportNameRefusal(taken, kServerPrefix));
        EXPECT_EQ(1u, BuildImportList("C:\\in", {{taken, "Sales.kfw"}}, kServerPrefix).pairs.size());
    }
}

// An imported name is measured as the storage opens it: its folder with the
// separator it adds, then the name, in at most 259 characters, the name itself one
// file of at most 255. Refused, it is named as typed, not by the folder's file that
// would have gone under it.
TEST(ImportList, ANameTheStorageCouldNotHoldWholeIsRefusedUnderThatName)
{
    // 28 characters with its closing separator.
    const std::string folder28 = "C:\\Quorvane\\Suites\\settings\\";
    // 28 characters, separator included.
    ASSERT_EQ(28u, folder28.size());
    // A storage folder, a name length and whether a name of that length fits after it.
    struct Case {
        std::string folder;
        std::size_t length;
        bool taken;
    };
    // With no folder or with "C:\" (3 characters, 3 + 255 = 258), only length 255 is taken: the
    // 255-character limit on a single name bites first.
    std::vector<Case> cases;
    for (const std::string& folder : {std::string(), std::string("C:\\")})
        for (std::size_t length = 255; length <= 260; ++length)
            cases.push_back({folder, length, length == 255});
    // Named without its separator, the folder still gets one before the name.
    cases.push_back({"C:\\VOS", 252, true});
    // "C:\VOS" is 6 characters, 7 with the separator it is given: 7 + 252 = 259 fits, 7 + 253 =
    // 260 does not.
    cases.push_back({"C:\\VOS", 253, false});
    // 28 + 231 = 259, the most that fits.
    cases.push_back({folder28, 231, true});
    // The 27-character folder without its separator gets one added, so it measures 28 like
    // folder28 and 231 still fits.
    cases.push_back({folder28.substr(0, 27), 231, true});
    // 28 + 232 = 260 is already over; the longer lengths are over by the name limit too.
    for (std::size_t length : {232u, 233u, 255u, 256u, 259u, 260u})
        cases.push_back({folder28, length, false});

    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.folder + "\" and " + std::to_string(c.length));
        // c.length - 4 letters plus ".kfw" make a name exactly c.length characters long.
        const std::string name = std::string(c.length - 4, 'n') + ".kfw";
        // StoragePrefixLength gives what the folder adds before a name, its separator included, as
        // the cases above show.
        const std::size_t prefix = StoragePrefixLength(c.folder);
        // Taken names get a null reason; the others get the too-long reason pointer itself.
        EXPECT_STREQ(c.taken ? nullptr : kStorageNameTooLongReason, ImportNameRefusal(name, prefix));
        const CopyListBuild build = BuildImportList("C:\\in", {{name, "Sales.kfw"}}, prefix);
        // The folder side, "C:\in\Sales.kfw", is always short, so a storage name that does not fit
        // goes to refused, never to tooLong.
        EXPECT_TRUE(build.tooLong.empty());
        if (c.taken) {
            ASSERT_EQ(1u, build.pairs.size());
            // The destination is the typed name as given.
            EXPECT_EQ(name, build.pairs[0].destination);
            EXPECT_TRUE(build.refused.empty());
        } else {
            EXPECT_TRUE(build.pairs.empty());
            ASSERT_EQ(1u, build.refused.size());
            EXPECT_EQ(name, build.refused[0].first);
            EXPECT_STREQ(kStorageNameTooLongReason, build.refused[0].second);
        }
    }
}

} // namespace
