// What the Group Manager takes from the console's file-objects server. The server
// keeps the group manager and the storage for its own life: neither is released
// here. A null server gives nothing.
#pragma once

#include <string>

class IFileObjects;
class IFileStorage;
class IGroupManager;

IGroupManager* GroupManagerOf(IFileObjects* fileObjects);
IFileStorage* StorageOf(IFileObjects* fileObjects);
// The folder of a settings folder on this computer, which the storage puts before
// every name; "" for a server's location, whose folder is its own.
std::string LocalStorageFolder(IFileObjects* fileObjects);
