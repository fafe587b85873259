// File > Export... and File > Import...: the two windows opened over the console's
// own servers and snap-ins, and what the frame does after an import.
#include "console/frame/TransferWindowCommands.h"

#include <cstring>

#include "console/admin/ExportDlg.h"
#include "console/admin/ImportDlg.h"
#include "console/admin/SnapinFileLists.h"
#include "console/app/AppSeams.h"
#include "console/app/LongJob.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/ProgramSnapins.h"
#include "console/snapins/SnapinMgr.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"

namespace {

TransferServices ConsoleTransferServices()
{
    TransferServices services;
    services.snapinFiles = [] { return CollectSnapinFiles(TheSnapinMgr()); };
    return services;
}

// The imported users replace the ones in memory, so that a later save (a password
// change) cannot write the old ones back; the user then signs in to the new ones.
// The file passed a scratch load before it was sent, but the stored one may still
// be refused (another console replaced it meanwhile): the old file then goes back,
// and the privilege object, whose failed load changed nothing, holds the users that
// file has.
void ReloadPrivilegeData(CVOSApp& app, HWND frame, const StoredFileCopy& before)
{
    if (!app.Privileges() || !app.LoadPrivilegeData()) {
        IFileStorage* storage = nullptr;
        const bool putBack = app.FileObjects() && SUCCEEDED(app.FileObjects()->GetFileStorage(&storage)) && storage &&
            PutBackStoredFile(*storage, kPrivilegeDataFile, before);
        AppMessageBox(frame, putBack ? kImportedUsersPutBackText : kImportedUsersNotPutBackText, app.Title().c_str(),
                      MB_ICONEXCLAMATION);
        return;
    }
    char user[kTextBufferSize] = {};
    std::strncpy(user, app.UserName().c_str(), sizeof user - 1);
    if (FAILED(app.Privileges()->SignIn(user, frame, kSignInAgainPrompt, nullptr))) {
        AppMessageBox(frame, kSignedOutText, app.Title().c_str(), MB_ICONEXCLAMATION);
        return;
    }
    user[sizeof user - 1] = '\0';
    app.SetUserName(user);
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
        ReloadPrivilegeData(*targets.app, frame, dialog.PrivilegeDataBefore());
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
