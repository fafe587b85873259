// Opens the Group Manager as the main frame's command does.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "console/admin/GroupManagerContext.h"

// Runs the window modally over owner. Without a group manager from the file-objects
// object a message says so and nothing opens. The answer of the modal run (-1 when
// the window could not be made).
INT_PTR RunGroupManager(const GroupManagerContext& context, HWND owner);

class CSnapinMgr;
// Every settings-file name of every loaded snap-in, in load order.
std::vector<std::string> SnapinFileSpecs(CSnapinMgr& snapins);
