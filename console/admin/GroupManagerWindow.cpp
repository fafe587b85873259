/*
 * Runs the Group Manager dialog modally from a context, and collects settings-file names by
 * walking the snap-in manager from its first record to its last.
 */
#include "console/admin/GroupManagerWindow.h"

#include "console/admin/GroupMgrDlg.h"
#include "console/snapins/SnapinMgr.h"

INT_PTR RunGroupManager(const GroupManagerContext& context, HWND owner)
{
    CGroupMgrDlg dialog(context);
    return dialog.DoModal(owner);
}

std::vector<std::string> SnapinFileSpecs(CSnapinMgr& snapins)
{
    std::vector<std::string> specs;
    SnapinPosition position = 0;
    for (SnapinRecord* record = snapins.GetFirst(position); record != nullptr; record = snapins.GetNext(position))
        snapins.GetFileSpecs(record, specs);
    return specs;
}
