// The groups, members and directory of one storage location, kept by the stand-in
// in its own text file "fogroups.dat" in the location. One line per record, fields
// separated by tabs:
//
//   VOSGROUPS <tab> 1                          first line, format version
//   DEFAULT <tab> group
//   GROUP <tab> group
//   USER <tab> group <tab> user
//   COMPUTER <tab> group <tab> computer
//   DIR <tab> kind <tab> parent path <tab> name   directory entry (kind 1 computer,
//                                              2 user, 3 group, 5 container); its own
//                                              path is parent + "/" + name, or the
//                                              name alone under the root ("")
//
// Unknown or malformed lines, and lines holding a zero byte, are skipped. A location
// without the file starts with no groups and a small directory made from this
// computer: containers "Users" (the current Windows user) and "Computers" (this
// computer) and a group "Administrators" (the current Windows user).
//
// Readers and writers of one location, in any process, take a named mutex around
// load-change-save, and the file is replaced whole (temporary file, then rename).
// A group manager keeps what it last read and reads again only when the file
// changed (GroupDataCache.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "handles/WinHandles.h"

namespace fileobjects {

inline constexpr char kGroupDataFile[] = "fogroups.dat";
inline constexpr char kGroupDataHeader[] = "VOSGROUPS\t1";

struct GroupRecord {
    std::string name;
    std::vector<std::string> users;
    std::vector<std::string> computers;
};

struct DirectoryRecord {
    DWORD kind = 0;
    std::string parent;
    std::string name;
    std::string path() const { return parent.empty() ? name : parent + "/" + name; }
};

struct GroupData {
    std::string defaultGroup;
    std::vector<GroupRecord> groups;
    std::vector<DirectoryRecord> directory;

    GroupRecord* FindGroup(const std::string& name);
    // The group that holds the member, compared without case.
    GroupRecord* FindUser(const std::string& user);
    GroupRecord* FindComputer(const std::string& computer);
};

bool EqualNoCase(const std::string& a, const std::string& b);

// The signed-in user's and this computer's names; empty when they cannot be had.
std::string CurrentUser();
std::string ThisComputer();

// Group names: 1 to 259 characters, none below 32, none of \ / : * ? " < > |.
bool IsAllowedGroupName(const char* name);
// User, computer and directory names: 1 to 259 characters, none below 32.
bool IsAllowedMemberName(const char* name);

std::string SerializeGroupData(const GroupData& data);
GroupData ParseGroupData(const std::string& text);
GroupData SeedGroupData();

// The location's group-data mutex, one name per folder; null when it cannot be
// made. Kept by its user for many locks: making and closing it for each one were
// two of a find's server calls under Wine.
handles::KernelHandle GroupDataMutex(const std::string& folder);

// Holds the location's group-data mutex for its lifetime.
class GroupDataLock {
public:
    explicit GroupDataLock(HANDLE mutex);
    ~GroupDataLock();
    GroupDataLock(const GroupDataLock&) = delete;
    GroupDataLock& operator=(const GroupDataLock&) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_;
    bool held_ = false;
};

// Writes the file whole; the caller holds the lock. folder ends with '\'.
HRESULT SaveGroupData(const std::string& folder, const GroupData& data);

} // namespace fileobjects
