/*
 * Fetches the group manager and the file storage from the file-objects server, giving null when
 * the server is null or its call fails.
 */
#include "console/groups/GroupMgrServers.h"

#include <windows.h>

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
