/*
 * Opens the Group Manager dialog modally and gathers, from every loaded snap-in, the settings-file
 * names it works with.
 */
#include "console/groups/GroupManagerWindow.h"

#include <utility>

#include "console/groups/GroupMgrDlg.h"
#include "console/snapins/SnapinMgr.h"

INT_PTR RunGroupManager(ConsoleServices& console, GroupSettingsFiles::SpecSource fileSpecs, HWND owner)
{
    CGroupMgrDlg dialog(console, std::move(fileSpecs));
    return dialog.DoModal(owner);
}

std::vector<std::string> SnapinFileSpecs(CSnapinMgr& snapins)
{
    std::vector<std::string> specs;
    SnapinPosition position = 0;
    // The position cursor walks the snap-ins until GetNext returns null; each GetFileSpecs call
    // appends to the same vector.
    for (SnapinRecord* record = snapins.GetFirst(position); record != nullptr; record = snapins.GetNext(position))
        snapins.GetFileSpecs(record, specs);
    return specs;
}
