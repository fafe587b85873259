#pragma once
// Names that come from the storage location (group names, snap-in file names) and
// become file names in a folder the administrator chose. The server's word is not
// enough: a name must stay one plain file inside that folder.

#include <string>

// True when name is one usable file name: not empty, no path separator, no drive
// or stream colon, not "." or "..", no device name (the Group Manager's
// IsDeviceFileStem: CON, NUL, COM1, ... also with an extension), no control character and none of < > " | ? *, and not ending in a
// dot or a blank, which Windows would silently drop.
bool IsSafeFileName(const std::string& name);

// True when the storage would take name for "dunmgr.ad": letter case, trailing dots
// and trailing blanks do not tell files apart on Windows.
bool IsPrivilegeDataName(const std::string& name);

// True when the storage location keeps a file of this name for the console or for
// the file-objects server: "dunmgr.ad", the global user list, the server's group
// data and its computer-list database with SQLite's companion files. Compared as
// IsPrivilegeDataName compares.
bool IsStorageOwnFileName(const std::string& name);
