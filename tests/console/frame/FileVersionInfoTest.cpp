// The time stamp and file version that the File Versions list shows of one file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "console/frame/FileVersionInfo.h"
#include "handles/WinHandles.h"
#include "tests/support/VersionResource.h"
#include "tests/support/TestSupport.h"

namespace {

using version_test::StringTable;

// Code pages written into the test modules' string tables; the cases below show the reader
// accepting these two and refusing another.
constexpr WORD kCodePage1252 = 1252;
constexpr WORD kCodePage1200 = 1200;

// The tests run under more than one user language (see the CMake file).
WORD UserLanguage()
{
    // The user's default language is the one FileVersionText is expected to look up, so string
    // tables made with it should be found.
    return GetUserDefaultLangID();
}

// A language that is not the user's default.
WORD OtherLanguage()
{
    // German, or French when the user language is already German, so the result always differs
    // from UserLanguage(), as the "other language" case needs.
    const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    return UserLanguage() == german ? MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH) : german;
}

// Creates the file or empties an existing one and writes the bytes; the handle is closed when file
// goes out of scope.
bool WriteTextFile(const std::string& path, const std::string& bytes)
{
    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE;
    // A short write counts as a failure, not only a failed call.
    return ok && written == bytes.size();
}

// Sets the last-write time of the file to the given local time.
bool SetLocalWriteTime(const std::string& path, const SYSTEMTIME& local)
{
    // Local SYSTEMTIME goes to a local FILETIME, then to UTC, because SetFileTime takes UTC;
    // FileTimeStampText is expected to show the local time back, so skipping the step would shift
    // each case by the zone's offset.
    FILETIME localTime{};
    FILETIME utc{};
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc))
        return false;
    // Write-attributes access is enough for SetFileTime, and the sharing lets this open work while
    // the file is open elsewhere.
    const handles::FileHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    // The null creation and access times stay as they were; only the last-write time changes.
    const bool ok = SetFileTime(file.get(), nullptr, nullptr, &utc) != FALSE;
    return ok;
}

TEST(JoinFolderAndName, PathsThatFitMaxPathJoinAndLongerOnesAreRefusedUncut)
{
    struct Case {
        std::size_t folderLength;
        std::size_t nameLength;
        bool fits;
    };
    // For example 200 + 59 is 259 characters, and with the NUL that is 260, MAX_PATH, so it joins;
    // 200 + 60 is refused, and {400, 0} shows that an empty name does not save an overlong folder.
    const Case cases[] = {
        {3, 5, true},     {200, 59, true}, // 259 characters and the NUL: the longest that fits
        {200, 60, false},                  // 260
        {259, 1, false},  {400, 0, false},
    };
    for (const Case& c : cases) {
        const std::string folder(c.folderLength, 'f');
        const std::string name(c.nameLength, 'n');
        std::string path = "untouched";
        EXPECT_EQ(c.fits, JoinFolderAndName(folder, name, path)) << c.folderLength << "+" << c.nameLength;
        // On refusal path must still read "untouched": nothing partial is written.
        EXPECT_EQ(c.fits ? folder + name : "untouched", path);
    }
}

TEST(FileTimeStampText, ShowsTheLocalWriteTimeAsMonthDayYearAnd24HourClock)
{
    vos_test::TempFolder folder("stamps");
    struct Case {
        SYSTEMTIME local;
        const char* text;
    };
    // Fields are year, month, day of week, day, hour, minute, second, milliseconds; the day of
    // week is left 0 since SystemTimeToFileTime ignores it.
    const Case cases[] = {
        {{2009, 3, 0, 7, 4, 5, 6, 0}, "03/07/2009 04:05:06"},
        {{2021, 12, 0, 31, 23, 59, 58, 0}, "12/31/2021 23:59:58"},
        {{1999, 1, 0, 1, 0, 0, 0, 0}, "01/01/1999 00:00:00"},
    };
    const std::string path = folder.file("stamped.bin");
    // One file serves every case; each case sets its own time before the read.
    ASSERT_TRUE(WriteTextFile(path, "x"));
    for (const Case& c : cases) {
        ASSERT_TRUE(SetLocalWriteTime(path, c.local)) << c.text;
        EXPECT_EQ(c.text, FileTimeStampText(path));
    }
}

TEST(FileTimeStampText, FileBeingWrittenByOthersStillShowsItsTime)
{
    vos_test::TempFolder folder("stamps");
    const std::string path = folder.file("busy.log");
    ASSERT_TRUE(WriteTextFile(path, "x"));
    ASSERT_TRUE(SetLocalWriteTime(path, {2015, 6, 0, 2, 13, 14, 15, 0}));
    // This handle shares only reading, so FileTimeStampText has to get the time while another
    // handle holds write access.
    const handles::FileHandle writer(
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    EXPECT_EQ("06/02/2015 13:14:15", FileTimeStampText(path));
}

TEST(FileTimeStampText, MissingFileFolderAndLockedFileAreNotFound)
{
    vos_test::TempFolder folder("stamps");
    const std::string locked = folder.file("locked.bin");
    ASSERT_TRUE(WriteTextFile(locked, "x"));
    // Share mode 0 refuses every other open while holder lives, which is why this file reads as
    // not found.
    const handles::FileHandle holder(CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);

    EXPECT_EQ(kFileNotFoundText, FileTimeStampText(folder.file("missing.dll")));
    // A folder path, though it exists, also gives the not-found text.
    EXPECT_EQ(kFileNotFoundText, FileTimeStampText(folder.path()));
    EXPECT_EQ(kFileNotFoundText, FileTimeStampText(locked));
}

TEST(FileVersionText, TakesTheUsersLanguageWith1252Then1200AndNoOtherLanguage)
{
    vos_test::TempFolder folder("versions");
    struct Case {
        const char* name;
        std::vector<StringTable> tables;
        const char* shown;
    };
    // In "both" the 1200 table comes first yet "1.0" from the 1252 table is shown, so 1252 wins
    // whatever the order; "empty" shows an empty version stays empty rather than turning into the
    // not-available text.
    const Case cases[] = {
        {"latin1", {{UserLanguage(), kCodePage1252, "1.2.3.4"}}, "1.2.3.4"},
        {"unicode", {{UserLanguage(), kCodePage1200, "5.6.7.8"}}, "5.6.7.8"},
        {"both", {{UserLanguage(), kCodePage1200, "2.0"}, {UserLanguage(), kCodePage1252, "1.0"}}, "1.0"},
        {"other language", {{OtherLanguage(), kCodePage1252, "9.9.9.9"}}, kNotAvailableText},
        {"other code page", {{UserLanguage(), 932, "3.3"}}, kNotAvailableText},
        {"large", {{UserLanguage(), kCodePage1252, "6.1.7601", 6000}}, "6.1.7601"},
        {"empty", {{UserLanguage(), kCodePage1252, ""}}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh module per case, so one case's resource cannot answer for the next.
        const std::string path = folder.file("module" + std::to_string(n++) + ".dll");
        ASSERT_TRUE(version_test::CopyBlankModule(path));
        ASSERT_TRUE(version_test::WriteVersionResource(path, c.tables)) << c.name;
        EXPECT_EQ(c.shown, FileVersionText(path)) << c.name;
    }
}

TEST(FileVersionText, FileWithoutVersionResourceOrMissingShowsNotAvailable)
{
    vos_test::TempFolder folder("versions");
    const std::string blank = folder.file("blank.dll");
    ASSERT_TRUE(version_test::CopyBlankModule(blank));
    const std::string text = folder.file("notes.txt");
    ASSERT_TRUE(WriteTextFile(text, "not a module"));

    // A module without a version resource, a text file and a missing path all give the same
    // not-available text.
    EXPECT_EQ(kNotAvailableText, FileVersionText(blank));
    EXPECT_EQ(kNotAvailableText, FileVersionText(text));
    EXPECT_EQ(kNotAvailableText, FileVersionText(folder.file("missing.dll")));
}

} // namespace
