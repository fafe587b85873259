// The group settings files: the walk over the snap-ins' extensions, the exact log
// line of each step, and a whole-file copy that never leaves a destination cut or
// emptied when any storage call fails.
#include "console/groups/GroupSettingsFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/MemoryStorage.h"

namespace {

using vos_test::MemoryStorage;

// Fixture for the settings-file tests. storage.files maps each file name to its content,
// storage.calls records each storage call as text such as "close-write Clerks.fw", and
// storage.failing names one kind of call to make fail. log keeps every line the object writes, so
// tests can compare the exact text and order.
class GroupSettingsFilesTest : public ::testing::Test {
protected:
    // Each call builds a new object over the same storage and log, so objects made one after
    // another in a test see each other's files and log lines. specs is captured by value, so the
    // returned object keeps its own list after this call returns.
    GroupSettingsFiles Files(std::vector<std::string> specs = {"Global.dat", ".fw", ".av"})
    {
        return GroupSettingsFiles(
            &storage, nullptr, [specs] { return specs; }, [this](const char* line) { log.push_back(line); });
    }

    MemoryStorage storage;
    std::vector<std::string> log;
};

// Only specs that start with a dot count as extensions, and they keep their spec order. A list
// with no dotted spec gives an empty result, not a fault.
TEST_F(GroupSettingsFilesTest, ExtensionsAreTheSpecsThatBeginWithADotInOrder)
{
    EXPECT_EQ((std::vector<std::string>{".fw", ".av"}), Files().Extensions());
    EXPECT_TRUE(Files({"Global.dat", "Users.lst"}).Extensions().empty());
}

// One object runs the four walks in order. Each walk logs one line per extension, in spec order,
// before it does that step.
TEST_F(GroupSettingsFilesTest, EachWalkLogsOneLinePerExtensionWithTheNumberZero)
{
    storage.files["Sales.fw"] = "fw";
    storage.files["Sales.av"] = "av";
    GroupSettingsFiles files = Files();
    files.MoveAll("Sales", "Sales.old");
    files.CopyAll("Sales.old", "Clerks");
    files.DeleteAll("Sales.old");
    // Setting the default logs its line but, as the map check below shows, adds no file.
    files.DoFileOp(kFileOpSetDefault, "Clerks");
    EXPECT_EQ((std::vector<std::string>{
                  "FileOp 0 - move Sales.fw to Sales.old.fw",
                  "FileOp 0 - move Sales.av to Sales.old.av",
                  "FileOp 0 - copy Sales.old.fw to Clerks.fw",
                  "FileOp 0 - copy Sales.old.av to Clerks.av",
                  "FileOp 0 - delete Sales.old.fw",
                  "FileOp 0 - delete Sales.old.av",
                  "FileOp 0 - set Clerks as default",
              }),
              log);
    // Worked trace: the move leaves Sales.old.fw and Sales.old.av, the copy adds Clerks.fw and
    // Clerks.av, and the delete removes both Sales.old files, so only the Clerks pair is left.
    EXPECT_EQ((std::map<std::string, std::string>{{"Clerks.av", "av"}, {"Clerks.fw", "fw"}}), storage.files);
}

// With only a global spec there is no extension to walk, so create and delete write no log line
// and make no storage call at all.
TEST_F(GroupSettingsFilesTest, NoExtensionNoStep)
{
    GroupSettingsFiles files = Files({"Global.dat"});
    files.CreateFromDefault("Sales");
    files.DeleteAll("Sales");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(storage.calls.empty());
}

TEST_F(GroupSettingsFilesTest, AGroupNamedLikeAGlobalFileNeverChangesThatFile)
{
    // A group "Rules" made by another program: Rules.fw is a snap-in's global file.
    storage.files["Rules.fw"] = "global rules";
    storage.files["Rules.av"] = "rules antivirus";
    storage.files["Sales.fw"] = "sales firewall";
    // Rules.fw is listed as a global file, so for group Rules the .fw step is skipped entirely and
    // only .av is walked.
    GroupSettingsFiles files = Files({"Global.dat", "Rules.fw", ".fw", ".av"});
    // Trace: Sales.av does not exist, so this copy is logged but leaves Rules.av as it was. The
    // move then carries "rules antivirus" to Tellers.av. The later copy and delete of Rules find
    // no Rules.av left. Rules.fw and Sales.fw are never named in the log.
    files.CopyAll("Sales", "Rules");
    files.MoveAll("Rules", "Tellers");
    files.CopyAll("Rules", "Clerks");
    files.DeleteAll("Rules");
    EXPECT_EQ(
        (std::vector<std::string>{"FileOp 0 - copy Sales.av to Rules.av", "FileOp 0 - move Rules.av to Tellers.av",
                                  "FileOp 0 - copy Rules.av to Clerks.av", "FileOp 0 - delete Rules.av"}),
        log);
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"Rules.fw", "global rules"}, {"Sales.fw", "sales firewall"}, {"Tellers.av", "rules antivirus"}}),
              storage.files);
}

// Neither Ghost file exists, yet each extension still gets its delete line.
TEST_F(GroupSettingsFilesTest, DeletingMissingFilesLogsAndReportsNothing)
{
    Files().DeleteAll("Ghost");
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - delete Ghost.fw", "FileOp 0 - delete Ghost.av"}), log);
}

// Every open for writing fails, so the first extension's copy fails at once. The walk stops there:
// only the .fw line is logged and .av is never tried.
TEST_F(GroupSettingsFilesTest, AMoveThatCannotWriteKeepsEveryOldFileAndNamesTheFirstThatFailed)
{
    storage.files["Sales.fw"] = "fw";
    storage.files["Sales.av"] = "av";
    storage.failing = "open-write";
    // MoveAll reports at most one fault, the first. fault->file is the destination and
    // fault->source is the file it was copied from. Because sources are deleted only after all
    // copies succeed, both Sales files survive.
    const std::optional<SettingsFileFault> fault = Files().MoveAll("Sales", "Tellers");
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ("Tellers.fw", fault->file);
    EXPECT_EQ("Sales.fw", fault->source);
    EXPECT_EQ((std::map<std::string, std::string>{{"Sales.av", "av"}, {"Sales.fw", "fw"}}), storage.files);
    EXPECT_EQ((std::vector<std::string>{"FileOp 0 - move Sales.fw to Tellers.fw"}), log);
}

// The existing Tellers.av is overwritten by the copy of Sales.av. Closing Tellers.av ends the last
// copy, since .av is the last extension. That close must come before the first source delete, so a
// failed copy could never have left a source already gone.
TEST_F(GroupSettingsFilesTest, AMoveRemovesTheOldFilesOnlyOnceAllAreCopied)
{
    storage.files["Sales.fw"] = "fw";
    storage.files["Sales.av"] = "av";
    storage.files["Tellers.av"] = "left behind";
    EXPECT_FALSE(Files().MoveAll("Sales", "Tellers").has_value());
    EXPECT_EQ((std::map<std::string, std::string>{{"Tellers.av", "av"}, {"Tellers.fw", "fw"}}), storage.files);
    const auto lastCopy = std::find(storage.calls.begin(), storage.calls.end(), "close-write Tellers.av");
    const auto firstDelete = std::find(storage.calls.begin(), storage.calls.end(), "delete Sales.fw");
    ASSERT_NE(storage.calls.end(), lastCopy);
    ASSERT_NE(storage.calls.end(), firstDelete);
    EXPECT_LT(lastCopy - storage.calls.begin(), firstDelete - storage.calls.begin());
}

// Sales.av is missing, so the stale Tellers.av is removed rather than left for the new group. Only
// Tellers.fw, copied from Sales.fw, remains.
TEST_F(GroupSettingsFilesTest, AMoveWithoutASourceFileRemovesOneLeftUnderTheNewName)
{
    storage.files["Sales.fw"] = "fw";
    storage.files["Tellers.av"] = "left behind";
    EXPECT_FALSE(Files().MoveAll("Sales", "Tellers").has_value());
    EXPECT_EQ((std::map<std::string, std::string>{{"Tellers.fw", "fw"}}), storage.files);
}

// While every delete fails, both files are reported in spec order. Then, with deletes working, the
// first pass removes Sales.fw and the second, over files already gone, still reports no fault.
TEST_F(GroupSettingsFilesTest, FilesThatCannotBeDeletedAreNamedAndMissingOnesAreNot)
{
    storage.files["Sales.fw"] = "fw";
    storage.failing = "delete";
    const std::vector<SettingsFileFault> faults = Files().DeleteAll("Sales");
    ASSERT_EQ(2u, faults.size());
    EXPECT_EQ("Sales.fw", faults[0].file);
    EXPECT_EQ("Sales.av", faults[1].file);
    // Clearing the name turns storage failures off for the rest of the test.
    storage.failing.clear();
    EXPECT_TRUE(Files().DeleteAll("Sales").empty());
    EXPECT_TRUE(Files().DeleteAll("Sales").empty());
}

struct CopyFailure {
    // Becomes the test's name suffix through the lambda in the instantiation.
    const char* name;
    const char* failing; // the storage call made to fail
};

class CopyFailureTest : public GroupSettingsFilesTest, public ::testing::WithParamInterface<CopyFailure> {};

// Runs once for each storage call of the copy. Whichever one fails, the move reports one fault
// naming Clerks.fw and Sales.fw. Both files keep their contents, so the destination is neither cut
// short nor emptied.
TEST_P(CopyFailureTest, AFailedCopyOfAMoveLeavesBothFilesAsTheyWere)
{
    storage.files["Sales.fw"] = "new settings";
    storage.files["Clerks.fw"] = "old settings";
    storage.failing = GetParam().failing;
    const std::optional<SettingsFileFault> fault = Files({".fw"}).MoveAll("Sales", "Clerks");
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ("Clerks.fw", fault->file);
    EXPECT_EQ("Sales.fw", fault->source);
    EXPECT_EQ("new settings", storage.files["Sales.fw"]);
    EXPECT_EQ("old settings", storage.files["Clerks.fw"]);
    // No file handle is left open, whichever call failed.
    EXPECT_EQ(0, storage.OpenHandles());
}

// One instance per call, in the order a copy makes them: open and size the source, read it (a
// failed or a short read), then open, write and close the destination.
INSTANTIATE_TEST_SUITE_P(EveryStorageCall, CopyFailureTest,
                         ::testing::Values(CopyFailure{"OpenRead", "open-read"}, CopyFailure{"Size", "size"},
                                           CopyFailure{"Read", "read"}, CopyFailure{"ShortRead", "short-read"},
                                           CopyFailure{"OpenWrite", "open-write"}, CopyFailure{"Write", "write"},
                                           CopyFailure{"Close", "close-write"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clerks.fw does not exist beforehand. The move succeeds, and the search of calls shows the source
// is deleted only after the destination's close-write.
TEST_F(GroupSettingsFilesTest, AMoveDeletesTheSourceOnlyAfterTheDestinationIsClosed)
{
    storage.files["Sales.fw"] = "settings";
    EXPECT_FALSE(Files({".fw"}).MoveAll("Sales", "Clerks").has_value());
    EXPECT_EQ((std::map<std::string, std::string>{{"Clerks.fw", "settings"}}), storage.files);
    const auto close = std::find(storage.calls.begin(), storage.calls.end(), "close-write Clerks.fw");
    const auto remove = std::find(storage.calls.begin(), storage.calls.end(), "delete Sales.fw");
    ASSERT_NE(storage.calls.end(), close);
    ASSERT_NE(storage.calls.end(), remove);
    EXPECT_LT(close - storage.calls.begin(), remove - storage.calls.begin());
}

// A zero-byte source gives a zero-byte destination with no fault. at() throws if Clerks.fw was
// never created, so this also checks that the file exists.
TEST_F(GroupSettingsFilesTest, AnEmptyFileIsCopiedWhole)
{
    storage.files["Sales.fw"] = "";
    EXPECT_TRUE(Files({".fw"}).CopyAll("Sales", "Clerks").empty());
    EXPECT_EQ("", storage.files.at("Clerks.fw"));
}

// "SALES" differs from "Sales" only in letter case. The copy refuses, with one fault naming
// SALES.fw as destination and Sales.fw as source.
TEST_F(GroupSettingsFilesTest, AFileIsNeverCopiedOntoItself)
{
    storage.files["Sales.fw"] = "settings";
    const std::vector<SettingsFileFault> faults = Files({".fw"}).CopyAll("Sales", "SALES");
    ASSERT_EQ(1u, faults.size());
    EXPECT_EQ("SALES.fw", faults[0].file);
    EXPECT_EQ("Sales.fw", faults[0].source);
    // A new letter case of a group's name names its own files: nothing to move.
    EXPECT_FALSE(Files({".fw"}).MoveAll("Sales", "SALES").has_value());
    EXPECT_EQ("settings", storage.files["Sales.fw"]);
    // The empty call list covers both the refused copy and the move, so neither touched storage.
    EXPECT_TRUE(storage.calls.empty());
}

// The expected values fit a 255-character bound per name and a 259-character bound for the whole
// path. .fw and .av are 3 long: 255 − 3 = 252. .settings is 9 long: 255 − 9 = 246. For .cfg\a,
// only the 4 characters before the separator count against 255, giving 251; the whole 6 give 253;
// the smaller, 251, wins. The 45-character spec gives 259 − 45 = 214. With no extension only 259
// applies.
TEST_F(GroupSettingsFilesTest, GroupNamesLeaveRoomInAFileNameForTheLongestExtension)
{
    EXPECT_EQ(252, Files().MaxGroupNameLength());
    EXPECT_EQ(246, Files({".fw", ".settings"}).MaxGroupNameLength());
    // Past a folder separator the file name is the snap-in's own, but the path the
    // storage opens holds all of it.
    EXPECT_EQ(251, Files({".cfg\\a"}).MaxGroupNameLength());
    EXPECT_EQ(214, Files({".cfg\\a-very-long-file-name-of-the-snap-in.dat"}).MaxGroupNameLength());
    EXPECT_EQ(259, Files({"Global.dat"}).MaxGroupNameLength());
}

// "C:\VOS Storage\" is 15 characters and .sps, the longest extension, is 4, so the whole-path
// bound gives 240.
TEST_F(GroupSettingsFilesTest, GroupNamesLeaveRoomInTheWholePathForTheStorageFolder)
{
    GroupSettingsFiles files = Files({".fw", ".sps"});
    files.SetStorageFolder("C:\\VOS Storage\\");
    EXPECT_EQ(259 - 15 - 4, files.MaxGroupNameLength());
    // The separator the storage puts after a folder named without one counts too.
    files.SetStorageFolder("C:\\VOS Storage");
    EXPECT_EQ(259 - 15 - 4, files.MaxGroupNameLength());
    // An empty folder drops the folder term, leaving 255 − 4 = 251 from the per-name bound.
    files.SetStorageFolder("");
    EXPECT_EQ(251, files.MaxGroupNameLength());
}

struct NameCase {
    const char* group;
    bool safe;
};

class SafeGroupNameTest : public GroupSettingsFilesTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SafeGroupNameTest, GroupsWhoseFilesWouldNotBeTheirOwnAreRefused)
{
    EXPECT_EQ(GetParam().safe, Files({"Global.dat", "Rules.fw", ".fw", ".av"}).IsSafeGroupName(GetParam().group));
}

// Rules is refused in any case because Rules.fw is a listed global file; Global is accepted
// because Global.dat matches no extension. CON, NUL, COM1–9, LPT1–9 and COM0 are refused in any
// case, also when followed by a dot, a blank or more text after a dot. COM10, Console, a.b and
// a.con pass.
INSTANTIATE_TEST_SUITE_P(Names, SafeGroupNameTest,
                         ::testing::Values(NameCase{"Sales", true}, NameCase{"Rules", false}, NameCase{"rules", false},
                                           NameCase{"Global", true}, NameCase{"CON", false}, NameCase{"nul", false},
                                           NameCase{"COM1", false}, NameCase{"lpt9", false}, NameCase{"COM0", false},
                                           NameCase{"LPT\xb9", false}, NameCase{"COM10", true},
                                           NameCase{"CON. ", false}, NameCase{"nul.tar", false},
                                           NameCase{"Con .x", false}, NameCase{"Console", true}, NameCase{"a.b", true},
                                           NameCase{"a.con", true}));

struct OwnFileCase {
    const char* extension;
    const char* group;
    bool safe;
};

class StorageOwnFileTest : public GroupSettingsFilesTest, public ::testing::WithParamInterface<OwnFileCase> {};

TEST_P(StorageOwnFileTest, GroupsWhoseFileWouldBeOneOfTheLocationsOwnAreRefused)
{
    EXPECT_EQ(GetParam().safe, Files({"Global.dat", GetParam().extension}).IsSafeGroupName(GetParam().group));
}

// The names fogroups.dat, dunmgr.ad, complist.db, complist.db-journal and userlist.kdb are refused
// in any case. dunmgr.ad with .ad makes dunmgr.ad.ad and passes. The same name with "." ends in a
// dot, and fogroups.dat with ". " ends in a dot and a blank; both are refused.
INSTANTIATE_TEST_SUITE_P(
    EachExtension, StorageOwnFileTest,
    ::testing::Values(OwnFileCase{".dat", "fogroups", false}, OwnFileCase{".DAT", "FoGroups", false},
                      OwnFileCase{".dat", "fogroups2", true}, OwnFileCase{".ad", "dunmgr", false},
                      OwnFileCase{".ad", "DUNMGR", false}, OwnFileCase{".ad", "dunmgr.ad", true},
                      OwnFileCase{".", "dunmgr.ad", false}, OwnFileCase{". ", "fogroups.dat", false},
                      OwnFileCase{".db", "complist", false}, OwnFileCase{".db-journal", "complist", false},
                      OwnFileCase{".kdb", "userlist", false}, OwnFileCase{".sps", "fogroups", true},
                      OwnFileCase{".dat", "Sales", true}));

// Copying into, moving from, creating and deleting these groups must skip their location file. No
// storage call even mentions fogroups.dat or dunmgr.ad, so they are not opened even for reading.
TEST_F(GroupSettingsFilesTest, AGroupNamedLikeALocationFileNeverChangesThatFile)
{
    // Groups "fogroups" and "dunmgr" made by another program.
    storage.files["fogroups.dat"] = "every group";
    storage.files["dunmgr.ad"] = "every console user";
    storage.files["Sales.dat"] = "sales";
    storage.files["Sales.ad"] = "sales";
    GroupSettingsFiles files = Files({".dat", ".ad"});
    files.CopyAll("Sales", "fogroups");
    files.CopyAll("Sales", "dunmgr");
    files.MoveAll("fogroups", "Tellers");
    files.CreateFromDefault("dunmgr");
    files.DeleteAll("fogroups");
    files.DeleteAll("dunmgr");
    EXPECT_EQ("every group", storage.files["fogroups.dat"]);
    EXPECT_EQ("every console user", storage.files["dunmgr.ad"]);
    EXPECT_EQ(storage.calls.end(),
              std::find_if(storage.calls.begin(), storage.calls.end(), [](const std::string& call) {
                  return call.find("fogroups.dat") != std::string::npos || call.find("dunmgr.ad") != std::string::npos;
              }));
}

} // namespace
