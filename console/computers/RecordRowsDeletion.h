// Delete in the operations and the schedule view: every selected row that carries a
// record (never a computer's heading row) is deleted from the computer list as one
// mass change; then the view is read again and the user told what stopped it short.
#pragma once

#include <windows.h>

#include <functional>

#include "console/computers/ComputerMgrScope.h"
#include "console/computers/MassChange.h"
#include "ui/ListViewCtrl.h"

struct IComputerList;

using RecordDeletion = std::function<HRESULT(IComputerList& list, const char* computer, long id)>;

void DeleteSelectedRecordRows(const ComputerMgrScope& scope, const ui::ListViewCtrl& view,
                              const RecordDeletion& deleteOne, const MassChangeTexts& texts,
                              const std::function<void()>& refresh);
