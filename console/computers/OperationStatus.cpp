/*
 * Maps a pending operation's status to its column text; any value other than the four known ones
 * reads "Unknown".
 */
#include "console/computers/OperationStatus.h"

#include "complist/ComputerList.h"

std::string GetOperationStatusText(long status)
{
    switch (status) {
    case PendingOpPending:
        return "Pending";
    case PendingOpExecuting:
        return "Executing";
    case PendingOpCompleted:
        return "Completed";
    case PendingOpCancelled:
        return "Cancelled";
    default:
        return "Unknown";
    }
}
