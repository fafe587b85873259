// The group data of one location as a group manager last read or saved it, kept
// between calls. A file of many thousand members takes far longer to parse than
// to ask whether it is still the file that was read, and the console asks the
// group manager many times a second (opening the Group Manager, adding a network
// group user by user).
//
// The file counts as unchanged while its file index, size and last-write time all
// stay the same. Every save, by any server object in any process, writes a new file
// and renames it over the old one, so it gives the file a new index even when the
// size and the time stamp come out the same. The volume is left out: the file is
// always opened by the same path, and under Wine asking for a file's volume serial
// is a round trip to the mount manager's process that took 4-5 ms, most of a find
// of a member in a file of thousands.
//
// Use only while holding the location's GroupDataLock.
#pragma once

#include <windows.h>

#include <string>

#include "suite/fileobjects/GroupData.h"

namespace fileobjects {

class GroupDataCache {
public:
    // folder ends with '\'.
    explicit GroupDataCache(std::string folder);

    // The location's current data, read again only when the file changed. A location
    // without the file gets the seed data, fresh each time until a save writes it.
    HRESULT Load(GroupData*& data);
    // Saves the data Load handed out, with the caller's changes, and keeps it as
    // the file's current contents.
    HRESULT Save();
    // Drops what is kept: the next Load reads the file.
    void Forget();

private:
    struct Stamp {
        LONGLONG index = 0;
        LONGLONG size = 0;
        LONGLONG lastWrite = 0;
        bool operator==(const Stamp& other) const = default;
    };
    static bool StampOf(HANDLE file, Stamp& stamp);
    HRESULT Read(HANDLE file, DWORD size);

    std::string folder_;
    GroupData data_;
    Stamp stamp_;
    bool current_ = false;
};

} // namespace fileobjects
