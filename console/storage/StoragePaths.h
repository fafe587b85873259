#pragma once
// The paths the storage location opens: its folder followed by a file's name, as one
// path of at most MAX_PATH - 1 characters, the name itself one file of at most 255.
// A name that passes here is one the storage can hold whole; the Group Manager's
// group names and the import's names are measured by the same rule.

#include <cstddef>
#include <string>

class IFileObjects;

// The folder of a settings folder on this computer, which the storage puts before
// every name; "" for a server's location, whose folder is its own.
std::string LocalStorageFolder(IFileObjects* fileObjects);

// How many characters the storage puts before every name: the folder and the
// separator it adds after a folder named without one; 0 for an unknown folder.
std::size_t StoragePrefixLength(const std::string& folder);

// The longest name that, followed by suffix, the storage can still open after
// prefixLength characters; 0 when none fits. A suffix may reach past a folder
// separator ("name.cfg\file.dat"): only its part before the separator shares the
// name's file, but the whole of it counts against the path.
int LongestStoredName(std::size_t prefixLength, const std::string& suffix = "");
