/*
 * Defines the replication-prompt step; as shown, a call returns at once.
 */
#include "console/app/PendingStartupSteps.h"

#include "console/app/VOSApp.h"

void RunReplicationPrompt(CVOSApp&)
{
}
