// The dialog's copy of a file group handed over by a snap-in: whole lists, and lists
// whose end lies at the edge of readable memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/frame/FileGroupCopy.h"

namespace {

using Names = std::vector<std::string>;

// Two pages, the second one inaccessible: bytes placed with at() end exactly at the
// edge of readable memory.
class PageEdge {
public:
    PageEdge()
    {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ != nullptr)
            VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    }
    ~PageEdge()
    {
        if (base_ != nullptr)
            VirtualFree(base_, 0, MEM_RELEASE);
    }
    bool ok() const { return base_ != nullptr; }
    // Copies size bytes so that the last one is the last readable byte.
    const char* at(const char* bytes, std::size_t size)
    {
        std::memset(base_, 'x', page_);
        char* start = base_ + page_ - size;
        std::memcpy(start, bytes, size);
        return start;
    }
    std::size_t page() const { return page_; }

private:
    char* base_ = nullptr;
    std::size_t page_ = 0;
};

TEST(CopyFileGroup, FolderGetsItsBackslashAndTheListIsCopiedInOrder)
{
    struct Case {
        const char* folder;
        std::string files; // with its NULs
        const char* copiedFolder;
        Names names;
    };
    const Case cases[] = {
        {"C:\\X", std::string("a.dll\0b.dll\0\0", 13), "C:\\X\\", {"a.dll", "b.dll"}},
        {"C:\\X\\", std::string("b.dll\0a.dll\0\0", 13), "C:\\X\\", {"b.dll", "a.dll"}},
        {"", std::string("\0", 1), "\\", {}},
        {"D:\\Program Files\\Y", std::string("only.exe\0\0trailing\0\0", 20), "D:\\Program Files\\Y\\", {"only.exe"}},
    };
    for (const Case& c : cases) {
        const SnapinFileGroup group{0, c.folder, c.files.c_str()};
        FileGroupCopy copy;
        ASSERT_TRUE(CopyFileGroup(group, copy)) << c.folder;
        EXPECT_EQ(c.copiedFolder, copy.folder);
        EXPECT_EQ(c.names, copy.files) << c.folder;
    }
}

TEST(CopyFileGroup, GroupWithoutFolderOrListAddsNothing)
{
    const char files[] = "a.dll\0";
    FileGroupCopy copy;
    EXPECT_FALSE(CopyFileGroup(SnapinFileGroup{0, nullptr, files}, copy));
    EXPECT_FALSE(CopyFileGroup(SnapinFileGroup{0, "C:\\X", nullptr}, copy));
    EXPECT_FALSE(CopyFileGroup(SnapinFileGroup{0, nullptr, nullptr}, copy));
}

TEST(CopyFileGroup, ListWithoutItsClosingNameEndsWhereReadableMemoryEnds)
{
    PageEdge edge;
    ASSERT_TRUE(edge.ok());
    struct Case {
        std::string bytes; // the last byte lies at the edge
        Names names;
    };
    const Case cases[] = {
        {std::string("a.dll\0b.dll\0", 12), {"a.dll", "b.dll"}}, // every name ended, no closing one
        {std::string("a.dll\0b.d", 9), {"a.dll"}},               // the last name cut by the edge
        {std::string("a.dll\0\0", 7), {"a.dll"}},                // a whole list right at the edge
        {std::string("abc", 3), {}},
    };
    for (const Case& c : cases) {
        const char* files = edge.at(c.bytes.data(), c.bytes.size());
        FileGroupCopy copy;
        ASSERT_TRUE(CopyFileGroup(SnapinFileGroup{0, "C:\\X", files}, copy));
        EXPECT_EQ(c.names, copy.files) << c.bytes.size();
    }
}

TEST(CopyFileGroup, FolderWhoseTextRunsIntoUnreadableMemoryAddsNothing)
{
    PageEdge edge;
    ASSERT_TRUE(edge.ok());
    const char* folder = edge.at("C:\\Cut", 6);
    FileGroupCopy copy;
    EXPECT_FALSE(CopyFileGroup(SnapinFileGroup{0, folder, "a.dll\0"}, copy));

    const char* ended = edge.at("C:\\Whole\0", 9);
    ASSERT_TRUE(CopyFileGroup(SnapinFileGroup{0, ended, "a.dll\0"}, copy));
    EXPECT_EQ("C:\\Whole\\", copy.folder);
}

TEST(ReadableBytes, CountsToTheFirstInaccessiblePageAndHonoursTheLimit)
{
    PageEdge edge;
    ASSERT_TRUE(edge.ok());
    const char* last = edge.at("z", 1);
    EXPECT_EQ(1u, ReadableBytes(last, 100));
    EXPECT_EQ(edge.page(), ReadableBytes(last - edge.page() + 1, 1 << 20));
    EXPECT_EQ(10u, ReadableBytes(last - 50, 10));
    EXPECT_EQ(0u, ReadableBytes(last + 1, 100));
    EXPECT_EQ(0u, ReadableBytes(nullptr, 100));
}

} // namespace
