/*
 * Decides whether to propose replication and opens the replication window, either as a proposal
 * after a yes-or-no question or as the stored settings on command. When the storage location is a
 * local folder, the command shows a message box and never opens the settings window.
 */
#include "console/admin/ReplicationOffer.h"

#include "console/admin/AskReplDlg.h"
#include "console/admin/ReplicationDlg.h"
#include "console/app/AppSeams.h"
#include "console/app/StringResources.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"

bool ShouldOfferReplication(const SettingsServices& services)
{
    IFileObjects* files = services.fileObjects;
    DWORD type = 0;
    BOOL replicating = FALSE;
    // Every condition must hold: a file-objects server, a storage type that is not a local folder,
    // replication reported as off, and no stored "don't ask" number (absent reads as 0). Any
    // failed call makes the answer false.
    return files != nullptr && SUCCEEDED(files->GetStorageType(&type)) && type != kStorageLocalFolder &&
        SUCCEEDED(files->GetReplicationEnabled(&replicating)) && !replicating &&
        services.ReadUserNumber(kDontAskReplValue) == 0;
}

void RunReplicationOffer(const SettingsServices& services, HWND owner)
{
    if (!ShouldOfferReplication(services))
        return;
    CAskReplDlg question(services);
    if (question.DoModal(owner) != IDOK)
        return;
    CReplicationDlg settings(services, kProposeReplication);
    // The settings window is owned by whatever window is active once the question has closed, not
    // by owner.
    settings.DoModal(GetActiveWindow());
}

void RunReplicationCommand(const SettingsServices& services, HWND owner)
{
    DWORD type = 0;
    if (services.fileObjects != nullptr && SUCCEEDED(services.fileObjects->GetStorageType(&type)) &&
        type == kStorageLocalFolder) {
        AppMessageBox(owner, AppText(IDS_REPLICATION_LOCAL_MODE), services.title.c_str(), MB_SETFOREGROUND);
        return;
    }
    CReplicationDlg settings(services, kShowStoredReplication);
    settings.DoModal(owner);
}
