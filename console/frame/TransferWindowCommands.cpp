// File > Export... and File > Import...: the two windows opened over the console's
// own servers and snap-ins, and what the frame does after an import.
#include "console/frame/TransferWindowCommands.h"

#include "console/transfers/ExportDlg.h"
#include "console/transfers/ImportDlg.h"
#include "console/transfers/SnapinFileLists.h"
#include "console/app/LongJob.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/ProgramSnapins.h"
#include "console/snapins/SnapinMgr.h"

namespace {

TransferServices ConsoleTransferServices()
{
    TransferServices services;
    services.snapinFiles = [] { return CollectSnapinFiles(TheSnapinMgr()); };
    return services;
}

} // namespace

void RunExportWindow(HWND, HWND owner)
{
    CExportDlg dialog(theApp, ConsoleTransferServices());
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

void RunImportWindow(HWND frame, HWND owner)
{
    ImportWindowTargets targets;
    targets.services = ConsoleTransferServices();
    targets.app = &theApp;
    targets.setGroup = [](const std::string& group) { TheSnapinMgr().SetGroup(group.c_str()); };
    RunImportWindow(targets, frame, owner);
}
