// Opens the Group Manager as the main frame's command does.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "console/groups/GroupSettingsFiles.h"

class ConsoleServices;

// Runs the window modally over owner, over the console's servers and with the
// snap-ins' settings-file names of fileSpecs. Without a group manager from the
// file-objects object a message says so and nothing opens. The answer of the modal
// run (-1 when the window could not be made).
INT_PTR RunGroupManager(ConsoleServices& console, GroupSettingsFiles::SpecSource fileSpecs, HWND owner);

class CSnapinMgr;
// Every settings-file name of every loaded snap-in, in load order.
std::vector<std::string> SnapinFileSpecs(CSnapinMgr& snapins);
