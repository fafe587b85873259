// File > LDAP Server Properties... of the Group Manager.
#pragma once

#include <windows.h>

class ConsoleServices;
class IGroupManager;

// Shows the group manager's LDAP settings for editing and stores what the user
// confirms. True when new settings were stored: the directory tree then shows
// another server. In local mode there is no LDAP server, and a message says so.
// The console gives the storage type, the caption of the message and the privileges.
bool EditLdapServerProperties(ConsoleServices& console, IGroupManager* groups, HWND owner);
