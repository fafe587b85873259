// Creating the folders of a local storage location, and reporting when that fails.
#include "console/storage/FolderPath.h"

#include <gtest/gtest.h>

#include <string>

#include "handles/WinHandles.h"
#include "tests/support/TestSupport.h"

namespace {

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(FolderPath, TrailingBackslashIsAddedOnce)
{
    EXPECT_EQ("C:\\A\\", WithTrailingBackslash("C:\\A"));
    EXPECT_EQ("C:\\A\\", WithTrailingBackslash("C:\\A\\"));
    EXPECT_EQ("\\", WithTrailingBackslash(""));
}

TEST(FolderPath, EveryFolderAlongThePathIsCreated)
{
    vos_test::TempFolder root("folders");
    const std::string path = root.path() + "\\a\\b\\c\\";
    DWORD error = 0;
    ASSERT_TRUE(CreateFolderPath(path, &error)) << vos_test::LastErrorText(error);
    EXPECT_TRUE(IsFolder(root.path() + "\\a\\b\\c"));
    // Already there is no failure.
    EXPECT_TRUE(CreateFolderPath(path, &error));
}

TEST(FolderPath, LastPartWithoutBackslashIsNotCreated)
{
    vos_test::TempFolder root("folders");
    ASSERT_TRUE(CreateFolderPath(root.path() + "\\a\\file.txt"));
    EXPECT_TRUE(IsFolder(root.path() + "\\a"));
    EXPECT_FALSE(IsFolder(root.path() + "\\a\\file.txt"));
}

TEST(FolderPath, FailuresAreReported)
{
    vos_test::TempFolder root("folders");
    const std::string file = root.file("plain.txt");
    handles::FileHandle handle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(handle);
    handle.reset();

    DWORD error = 0;
    // A file stands where a folder should be.
    EXPECT_FALSE(CreateFolderPath(file + "\\", &error));
    EXPECT_NE(0u, error);
    EXPECT_FALSE(CreateFolderPath(file + "\\below\\", &error));
    EXPECT_NE(0u, error);
    // Too long to be a path at all: nothing is made from a cut copy of it.
    const std::string tooLong = root.path() + "\\" + std::string(300, 'x') + "\\";
    EXPECT_FALSE(CreateFolderPath(tooLong, &error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), error);
    // No folder part at all.
    EXPECT_FALSE(CreateFolderPath("", &error));
}

} // namespace
