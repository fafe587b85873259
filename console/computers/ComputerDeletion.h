// "Delete Selected Computers", which every view that lists computers offers: names
// the computers of the selected rows in a question, deletes them from the computer
// list when the user says yes (a CMassChange: progress with Cancel for many, and how
// far it got when it stopped short), and refreshes every view that lists computers.
#pragma once

#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrScope.h"
#include "console/computers/ComputerView.h"
#include "console/computers/OperationView.h"
#include "console/computers/ScheduleView.h"
#include "ui/ListViewCtrl.h"

class CComputerDeletion {
public:
    CComputerDeletion(const ComputerMgrScope& scope, const ComputerMgrRights& rights, CComputerView& computers,
                      COperationView& operations, CScheduleView& schedules)
        : m_scope(scope), m_rights(rights), m_computers(computers), m_operations(operations), m_schedules(schedules)
    {
    }

    // The computers of view's selected rows.
    void Run(const ui::ListViewCtrl& view);

private:
    const ComputerMgrScope& m_scope;
    const ComputerMgrRights& m_rights;
    CComputerView& m_computers;
    COperationView& m_operations;
    CScheduleView& m_schedules;
};
