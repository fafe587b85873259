// File > Export... and File > Import...: the two windows opened over the console's
// own servers and snap-ins, and what the frame does after an import.
#include <cstring>

#include "console/admin/ExportDlg.h"
#include "console/admin/ImportDlg.h"
#include "console/admin/SnapinFileLists.h"
#include "console/app/AppSeams.h"
#include "console/app/VOSApp.h"
#include "console/frame/FrameCommands.h"
#include "console/frame/VOSFrameWnd.h"
#include "console/snapins/SnapinMgr.h"
#include "outside/IPrivilegeObject.h"

namespace {

constexpr char kSignInAgainPrompt[] = "The console's users were imported. Sign in again";
constexpr char kSignedOutText[] =
    "The console's users were replaced by the import, and nobody is signed in to them now.\n"
    "Every command that needs a privilege is refused until VOS is started again.";

TransferServices ConsoleTransferServices()
{
    TransferServices services;
    services.files = theApp.m_pFileObjects;
    services.privileges = theApp.m_pPrivilege;
    services.title = theApp.m_title;
    services.snapinFiles = [] { return CollectSnapinFiles(TheSnapinMgr()); };
    return services;
}

// The imported users replace the ones in memory, so that a later save (a password
// change) cannot write the old ones back; the user then signs in to the new ones.
void ReloadPrivilegeData(HWND frame)
{
    if (!theApp.m_pPrivilege || !theApp.LoadPrivilegeData()) {
        AppMessageBox(frame, kSignedOutText, theApp.m_title.c_str(), MB_ICONEXCLAMATION);
        return;
    }
    char user[kTextBufferSize] = {};
    std::strncpy(user, theApp.m_userName.c_str(), sizeof user - 1);
    if (FAILED(theApp.m_pPrivilege->SignIn(user, frame, kSignInAgainPrompt, nullptr))) {
        AppMessageBox(frame, kSignedOutText, theApp.m_title.c_str(), MB_ICONEXCLAMATION);
        return;
    }
    user[sizeof user - 1] = '\0';
    theApp.m_userName = user;
}

} // namespace

void RunExportWindow(HWND, HWND owner)
{
    CExportDlg dialog(ConsoleTransferServices());
    dialog.Run(owner);
}

void RunImportWindow(HWND frame, HWND owner)
{
    CImportDlg dialog(ConsoleTransferServices());
    if (dialog.Run(owner) != IDOK)
        return;
    if (dialog.PrivilegeDataImported())
        ReloadPrivilegeData(frame);
    TheSnapinMgr().SetGroup(theApp.m_currentGroup.c_str());
}
