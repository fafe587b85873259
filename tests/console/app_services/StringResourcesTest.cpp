// The string source: texts of a language module's string table, converted once.
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/app/StringResources.h"
#include "tests/console/app_services/TestPaths.h"

namespace {

// Built from the test program's own path, so the module is found in the build folder whatever the
// current folder is.
const std::string kTestModule = ModuleBesideTest("app_services_strings.dll");

// A std::string cannot be built from a null pointer. A missing text therefore compares as "(null)"
// and fails with a readable message.
std::string OrNull(const char* text)
{
    return text ? text : "(null)";
}

// Before any Load, every id gives null rather than throwing, including zero and negative ids.
TEST(StringResources, WithoutModuleEveryIdIsNull)
{
    auto_string_resources strings;
    EXPECT_FALSE(strings.IsReady());
    EXPECT_EQ(nullptr, strings.ModuleHandle());
    for (int id : {13, 200, 1, 0, -5})
        EXPECT_EQ(nullptr, strings.GetString(id)) << id;
}

// Ids 13, 200 and 203 are texts in the test module's string table. ModulePath returns the path
// exactly as it was passed to Load.
TEST(StringResources, LoadedModuleGivesItsTexts)
{
    auto_string_resources strings;
    strings.Load(kTestModule.c_str());
    ASSERT_TRUE(strings.IsReady());
    EXPECT_NE(nullptr, strings.ModuleHandle());
    EXPECT_EQ(kTestModule, strings.ModulePath());
    EXPECT_EQ("Test Title", OrNull(strings.GetString(13)));
    EXPECT_EQ("Plain text", OrNull(strings.GetString(200)));
    EXPECT_EQ("Another text", OrNull(strings.GetString(203)));
}

// The second and third calls must return the first call's pointer. That shows each text is
// converted once and kept, not converted again on every call.
TEST(StringResources, TextsAreCachedAndKeepTheirAddress)
{
    auto_string_resources strings;
    strings.Load(kTestModule.c_str());
    const char* first = strings.GetString(200);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, strings.GetString(200));
    EXPECT_EQ(first, strings.GetString(200));
}

// Win32 string tables hold 16 ids per block. So 200, 201 and 207 share one block, and 13 and 14
// share another. The null results here come from empty entries inside blocks that exist, as well
// as from ids that no table can hold.
TEST(StringResources, MissingIdsAreNull)
{
    auto_string_resources strings;
    strings.Load(kTestModule.c_str());
    struct Case {
        int id;
        const char* why;
    } const cases[] = {
        {0, "zero"},
        {-1, "negative"},
        {-200, "negative of an existing id"},
        {201, "empty entry of an existing block"},
        {207, "entry past the last text of an existing block"},
        {14, "empty entry of the first block"},
        {5000, "block that does not exist"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nullptr, strings.GetString(c.id)) << c.why;
        // Nothing is cached for a missing entry: asking again still gives null.
        EXPECT_EQ(nullptr, strings.GetString(c.id)) << c.why;
    }
}

// Text 202 is compared with the same word converted here through CP_OEMCP, so the check holds
// under any OEM code page. The exact byte is also checked, but only under code page 437.
TEST(StringResources, TextsAreConvertedWithTheOemCodePage)
{
    auto_string_resources strings;
    strings.Load(kTestModule.c_str());
    const char* text = strings.GetString(202);
    ASSERT_NE(nullptr, text);
    const wchar_t wide[] = L"caf\x00e9";
    char oem[16] = {};
    ASSERT_GT(WideCharToMultiByte(CP_OEMCP, 0, wide, -1, oem, sizeof oem, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(oem), text);
    if (GetOEMCP() == 437) {
        EXPECT_EQ("caf\x82", std::string(text));
    }
}

// A null path throws std::invalid_argument with this fixed message and leaves the object not
// ready.
TEST(StringResources, NullPathThrowsInvalidArgument)
{
    auto_string_resources strings;
    try {
        strings.Load(nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ("Invalid resource module name pointer passed to load function.", error.what());
    }
    EXPECT_FALSE(strings.IsReady());
}

// A module that fails to load is reported as std::bad_alloc. The object stays usable afterwards:
// GetString gives null, and a later Load of a valid module succeeds.
TEST(StringResources, ModuleThatDoesNotLoadThrowsBadAlloc)
{
    auto_string_resources strings;
    const std::string missing = ModuleBesideTest("no-such-language-module.dll");
    try {
        strings.Load(missing.c_str());
        FAIL() << "no exception";
    } catch (const std::bad_alloc& error) {
        EXPECT_STREQ("Error: Unable to load resource dll.", error.what());
    }
    EXPECT_FALSE(strings.IsReady());
    EXPECT_EQ(nullptr, strings.GetString(13));
    // A later load may still succeed.
    strings.Load(kTestModule.c_str());
    EXPECT_EQ("Test Title", OrNull(strings.GetString(13)));
}

// Once a load has succeeded, later Load calls with another module or with null neither throw nor
// replace the module, its path or its texts.
TEST(StringResources, OnlyTheFirstSuccessfulLoadCounts)
{
    auto_string_resources strings;
    strings.Load(kTestModule.c_str());
    const HMODULE first = strings.ModuleHandle();
    const std::string english = ModuleBesideTest("qv6eng.dll");
    strings.Load(english.c_str());
    strings.Load(nullptr);
    EXPECT_EQ(first, strings.ModuleHandle());
    EXPECT_EQ(kTestModule, strings.ModulePath());
    EXPECT_EQ("Test Title", OrNull(strings.GetString(13)));
}

// Other tests load this same module. The first assertion shows none of them left it loaded, so its
// absence at the end can only come from this object's destructor freeing it.
TEST(StringResources, DestructionFreesTheModule)
{
    ASSERT_EQ(nullptr, GetModuleHandleA(kTestModule.c_str()));
    {
        auto_string_resources strings;
        strings.Load(kTestModule.c_str());
        EXPECT_NE(nullptr, GetModuleHandleA(kTestModule.c_str()));
    }
    EXPECT_EQ(nullptr, GetModuleHandleA(kTestModule.c_str()));
}

// Eight threads each ask for five ids 200 times. Identical sequences in every thread show that
// concurrent first calls settle on one cached pointer per id. Id 201 has no text, so it is null
// for all threads.
TEST(StringResources, ThreadsAskingAtOnceGetOneText)
{
    auto_string_resources strings;
    strings.Load(kTestModule.c_str());
    constexpr int kThreads = 8;
    const int ids[] = {13, 200, 202, 203, 201};
    std::vector<std::vector<const char*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (int id : ids)
                    seen[t].push_back(strings.GetString(id));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The reference holds 1000 entries (200 rounds × 5 ids). Entry 1 is id 200 and entry 4 is id
    // 201.
    const std::vector<const char*>& reference = seen[0];
    ASSERT_EQ(200u * std::size(ids), reference.size());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(reference, seen[t]) << t;
    EXPECT_EQ("Plain text", OrNull(reference[1]));
    EXPECT_EQ(nullptr, reference[4]);
    // Every round saw the same cached pointer.
    for (std::size_t i = std::size(ids); i < reference.size(); ++i)
        EXPECT_EQ(reference[i % std::size(ids)], reference[i]);
}

// A temporary folder of this test process, made the current folder while it lives.
class CurrentFolder {
public:
    // The folder name carries the process id, so test processes running at once do not share a
    // folder. The return values of these calls are not checked.
    CurrentFolder()
    {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        m_path = std::string(temp) + "vos-strings-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_path.c_str(), nullptr);
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        m_previous = previous;
        SetCurrentDirectoryA(m_path.c_str());
    }
    // The previous current folder is restored first, because a folder that is a current folder
    // cannot be removed. The copied files are then deleted, so that RemoveDirectoryA finds the
    // folder empty.
    ~CurrentFolder()
    {
        SetCurrentDirectoryA(m_previous.c_str());
        for (const std::string& file : m_files)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(m_path.c_str());
    }
    // Returns the target path even when the copy fails. Only successful copies are recorded for
    // the destructor to delete.
    std::string Place(const std::string& source, const char* name)
    {
        const std::string target = m_path + "\\" + name;
        if (CopyFileA(source.c_str(), target.c_str(), FALSE))
            m_files.push_back(target);
        return target;
    }

private:
    std::string m_path;
    std::string m_previous;
    std::vector<std::string> m_files;
};

// A valid copy of the test module sits in the current folder under a bare name. Load must still
// throw std::bad_alloc, which shows that bare names are not searched for in the current folder.
TEST(StringResources, BareNameIsNeverTakenFromTheCurrentFolder)
{
    CurrentFolder folder;
    const std::string planted = folder.Place(kTestModule, "planted-language.dll");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(planted.c_str()));
    auto_string_resources strings;
    EXPECT_THROW(strings.Load("planted-language.dll"), std::bad_alloc);
    EXPECT_FALSE(strings.IsReady());
}

// The current folder holds a different module under the same name. The file actually loaded must
// be the one in the test program's folder, compared without regard to case, and it must give that
// module's text.
TEST(StringResources, BareNameIsFoundBesideTheProgram)
{
    CurrentFolder folder;
    // A module of the same name in the current folder must not be the one taken.
    folder.Place(ModuleBesideTest("qv6eng.dll"), "app_services_strings.dll");
    auto_string_resources strings;
    strings.Load("app_services_strings.dll");
    ASSERT_TRUE(strings.IsReady());
    char loadedFrom[MAX_PATH] = {};
    GetModuleFileNameA(strings.ModuleHandle(), loadedFrom, MAX_PATH);
    EXPECT_EQ(0, lstrcmpiA(kTestModule.c_str(), loadedFrom)) << loadedFrom;
    EXPECT_EQ("Test Title", OrNull(strings.GetString(13)));
}

// The program's own string source, loaded as the console loads its language module.
TEST(StringResources, ProgramStringSourceServesTheLanguageModule)
{
    // AppString reads the process-wide string source. The first expectation only holds if nothing
    // loaded that source earlier in this process.
    EXPECT_EQ(nullptr, AppString(13));
    const std::string english = ModuleBesideTest("qv6eng.dll");
    ASSERT_TRUE(LoadLanguageModule(english.c_str()));
    EXPECT_EQ("Velmora Ostrelle", OrNull(AppString(13)));
    EXPECT_EQ("Kestrane Dunmarrow", OrNull(AppString(14)));
    // The source's handle must be the module already mapped from that file path.
    EXPECT_EQ(StringSource().ModuleHandle(), GetModuleHandleA(english.c_str()));
    // Loaded once: another module changes nothing.
    EXPECT_TRUE(LoadLanguageModule(kTestModule.c_str()));
    EXPECT_EQ("Velmora Ostrelle", OrNull(AppString(13)));
}

} // namespace
