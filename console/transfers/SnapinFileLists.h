#pragma once
// The loaded snap-ins' settings files, asked of each snap-in in load order.

#include <vector>

#include "console/transfers/TransferRows.h"

class CSnapinMgr;

// A snap-in that answers no file list appears with none.
std::vector<SnapinFiles> CollectSnapinFiles(CSnapinMgr& snapins);
