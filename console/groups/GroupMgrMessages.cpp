/*
 * Every box is owned by the window given to SetWindow. Tell captions it with the console's title;
 * the write-right refusal uses the privilege caption.
 */
#include "console/groups/GroupMgrMessages.h"

#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"

void CGroupMgrMessages::Tell(const char* text, UINT type) const
{
    Box(text, m_title.c_str(), type);
}

int CGroupMgrMessages::Box(const char* text, const char* caption, UINT type) const
{
    return Prompt().Tell(m_window, text, caption, type);
}

bool CGroupMgrMessages::RefuseWithoutWriteRight(bool writeRight) const
{
    if (writeRight)
        return false;
    Box(kAccessDeniedText, kPrivilegeCaption, MB_ICONEXCLAMATION);
    return true;
}
