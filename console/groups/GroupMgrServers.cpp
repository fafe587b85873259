#include "console/groups/GroupMgrServers.h"

#include <windows.h>

#include <cstring>

#include "outside/IFileObjects.h"

IGroupManager* GroupManagerOf(IFileObjects* fileObjects)
{
    IGroupManager* groups = nullptr;
    if (fileObjects == nullptr || FAILED(fileObjects->GetGroupManager(&groups)))
        return nullptr;
    return groups;
}

IFileStorage* StorageOf(IFileObjects* fileObjects)
{
    IFileStorage* storage = nullptr;
    if (fileObjects == nullptr || FAILED(fileObjects->GetFileStorage(&storage)))
        return nullptr;
    return storage;
}

std::string LocalStorageFolder(IFileObjects* fileObjects)
{
    DWORD type = kStorageLocalFolder;
    char location[MAX_PATH] = "";
    if (fileObjects == nullptr || FAILED(fileObjects->GetStorageType(&type)) || type != kStorageLocalFolder ||
        FAILED(fileObjects->GetLocation(location, sizeof location)))
        return "";
    return std::string(location, strnlen(location, sizeof location));
}
