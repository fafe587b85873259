// A server object bound to a fresh folder with its group manager, and the
// listings of the group manager as plain values.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "outside/IGroupManager.h"
#include "tests/suite/fileobjects/FileObjectsFixture.h"

namespace fileobjects_test {

struct Entry {
    DWORD kind;
    std::string name;
    std::string path;
    bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.kind << ", \"" << e.name << "\", \"" << e.path << "\"}";
}

class GroupsTest : public FileObjectsTest {
protected:
    void SetUp() override
    {
        FileObjectsTest::SetUp();
        BindToFolder();
        groups_ = Groups();
        ASSERT_NE(nullptr, groups_);
    }

    // Runs one listing and hands the list back as the console does.
    template <typename Call> std::vector<Entry> List(Call call, HRESULT* result = nullptr)
    {
        GroupList list;
        EXPECT_TRUE(list.valid());
        const HRESULT hr = call(&list);
        if (result)
            *result = hr;
        std::vector<Entry> entries;
        for (const auto& e : list)
            entries.push_back({e.kind, e.name ? e.name : "<null>", e.path ? e.path : "<null>"});
        EXPECT_EQ(S_OK, groups_->FreeList(&list));
        EXPECT_TRUE(list.empty());
        return entries;
    }

    std::vector<std::string> GroupNames()
    {
        std::vector<std::string> names;
        for (const auto& e : List([&](GroupList* l) { return groups_->EnumGroups(l); })) {
            EXPECT_EQ(static_cast<DWORD>(kDirectoryGroup), e.kind);
            names.push_back(e.name);
        }
        return names;
    }

    std::string DefaultGroup()
    {
        char buffer[260] = {};
        return SUCCEEDED(groups_->GetDefaultGroup(buffer, sizeof buffer)) ? buffer : "<none>";
    }

    IGroupManager* groups_ = nullptr;
};

} // namespace fileobjects_test
