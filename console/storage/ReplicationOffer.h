#pragma once
// When and how the console offers replication: at start-up, after OK in the
// storage-location settings, and from the Network menu.

#include <windows.h>

#include "console/app/ConsoleServices.h"

// The storage is not a local folder, network-wide replication is off, and the user
// has not asked never to be asked again.
bool ShouldOfferReplication(ConsoleServices& services);

// "Enable Replication?" over owner when it applies; Yes opens the replication
// settings with the network-wide box ticked.
void RunReplicationOffer(ConsoleServices& services, HWND owner);

// Network > Replication: refused in local mode (string 68), else the replication
// settings as stored.
void RunReplicationCommand(ConsoleServices& services, HWND owner);
