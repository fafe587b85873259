/*
 * Decides when the replication question is asked, and opens the replication dialog both from the
 * start-up offer and from the Network menu. Both paths build a CReplicationDlg and differ only in
 * the opening argument.
 */
#include "console/storage/ReplicationOffer.h"

#include "console/storage/AskReplDlg.h"
#include "console/storage/ReplicationDlg.h"
#include "console/app/UserPrompt.h"
#include "ui/ResourceModule.h"
#include "console/app/StringResources.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"

bool ShouldOfferReplication(ConsoleServices& services)
{
    IFileObjects* files = services.FileObjects();
    DWORD type = 0;
    BOOL replicating = FALSE;
    // The checks run in order and stop at the first false: no server, a failed query or
    // local-folder storage means no offer.
    return files != nullptr && SUCCEEDED(files->GetStorageType(&type)) && type != kStorageLocalFolder &&
        SUCCEEDED(files->GetReplicationEnabled(&replicating)) && !replicating &&
        services.ReadUserNumber(kDontAskReplValue) == 0;
}

void RunReplicationOffer(ConsoleServices& services, HWND owner)
{
    if (!ShouldOfferReplication(services))
        return;
    CAskReplDlg question(services);
    if (Prompt().Ask(question, ui::resourceModule(), IDD_ASK_REPLICATION, owner) != IDOK)
        return;
    CReplicationDlg settings(services, kProposeReplication);
    // Opened over whichever window is active once the question has closed, not over owner.
    settings.DoModal(GetActiveWindow());
}

void RunReplicationCommand(ConsoleServices& services, HWND owner)
{
    DWORD type = 0;
    // Only storage confirmed as a local folder is refused. With no server, or a failed type query,
    // the dialog still opens.
    if (services.FileObjects() != nullptr && SUCCEEDED(services.FileObjects()->GetStorageType(&type)) &&
        type == kStorageLocalFolder) {
        Prompt().Tell(owner, AppText(IDS_REPLICATION_LOCAL_MODE), services.Title().c_str(), MB_SETFOREGROUND);
        return;
    }
    CReplicationDlg settings(services, kShowStoredReplication);
    settings.DoModal(owner);
}
