/*
 * Builds one entry per snap-in, in the order the snap-in manager walks its records, each holding
 * the snap-in's name and the file specs it gives.
 */
#include "console/transfers/SnapinFileLists.h"

#include "console/snapins/SnapinMgr.h"

std::vector<SnapinFiles> CollectSnapinFiles(CSnapinMgr& snapins)
{
    std::vector<SnapinFiles> lists;
    SnapinPosition position = 0;
    // GetFirst and GetNext share position, and a null record ends the walk, so no snap-ins gives
    // an empty list.
    for (SnapinRecord* record = snapins.GetFirst(position); record; record = snapins.GetNext(position)) {
        SnapinFiles files;
        snapins.GetName(record, files.name);
        snapins.GetFileSpecs(record, files.specs);
        lists.push_back(std::move(files));
    }
    return lists;
}
