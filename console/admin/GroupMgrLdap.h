// File > LDAP Server Properties... of the Group Manager.
#pragma once

#include <windows.h>

#include "console/admin/GroupManagerContext.h"

class IGroupManager;

// Shows the group manager's LDAP settings for editing and stores what the user
// confirms. True when new settings were stored: the directory tree then shows
// another server. In local mode there is no LDAP server, and a message says so.
bool EditLdapServerProperties(const GroupManagerContext& context, IGroupManager* groups, HWND owner);
