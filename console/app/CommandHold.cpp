#include "console/app/CommandHold.h"

#include "console/app/LongJob.h"
#include "ui/ModalWindow.h"

// Commands wait while any long job runs or a modal window stands above level.
bool IsCommandHeld(int level)
{
    return LongJob::IsAnyRunning() || ui::ModalWindow::isAbove(level);
}
