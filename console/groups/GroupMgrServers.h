// What the Group Manager takes from the console's file-objects server. The server
// keeps the group manager and the storage for its own life: neither is released
// here. A null server gives nothing.
#pragma once

class IFileObjects;
class IFileStorage;
class IGroupManager;

IGroupManager* GroupManagerOf(IFileObjects* fileObjects);
IFileStorage* StorageOf(IFileObjects* fileObjects);
