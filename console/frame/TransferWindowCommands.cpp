// File > Export... and File > Import...: the two windows opened over the console's
// own servers and snap-ins, and what the frame does after an import.
#include "console/frame/TransferWindowCommands.h"

#include "console/transfers/ExportDlg.h"
#include "console/transfers/ImportDlg.h"
#include "console/transfers/SnapinFileLists.h"
#include "console/app/LongJob.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/snapins/SnapinMgr.h"

TransferServices SnapinTransferServices(CSnapinMgr* snapins)
{
    TransferServices services;
    services.snapinFiles = [snapins] {
        return snapins != nullptr ? CollectSnapinFiles(*snapins) : std::vector<SnapinFiles>();
    };
    return services;
}

void RunExportWindow(const FrameCommandTargets& targets, HWND owner)
{
    CExportDlg dialog(targets.console, SnapinTransferServices(targets.snapins));
    dialog.Run(owner);
}

void RunImportWindow(const ImportWindowTargets& targets, HWND frame, HWND owner)
{
    CImportDlg dialog(*targets.app, targets.services);
    if (dialog.Run(owner) != IDOK)
        return;
    // The reload, the new sign-in and the snap-ins' group belong to the import: the
    // console neither closes nor starts anything else until they are done.
    const LongJob followUp;
    if (dialog.PrivilegeDataImported())
        TakeImportedUsers(*targets.app, frame, dialog.ImportedPrivilegeData(), dialog.PrivilegeDataBefore());
    if (targets.setGroup)
        targets.setGroup(targets.app->CurrentGroup());
}

void RunImportWindow(const FrameCommandTargets& targets, HWND owner)
{
    if (targets.import.app != nullptr)
        RunImportWindow(targets.import, targets.frame, owner);
}
