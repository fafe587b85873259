// "Assign Operation", which the computer view (in the snap-in mode) and the
// operations view offer: the menu of the operations there are, one sub-menu per
// application, and assigning the chosen one to the computers of the selected rows,
// with the input it asks for (a program, a text message). Storing it for thousands of
// computers shows a progress window with Cancel (a CMassChange); an assignment that
// stopped short, cancelled or refused by the store, says how far it got.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "console/computers/ComputerMgrScope.h"
#include "ui/ListViewCtrl.h"

class COperationAssignment {
public:
    explicit COperationAssignment(const ComputerMgrScope& scope) : m_scope(scope) {}

    // The "Assign Operation" sub-menus: one per application, in name order, each
    // item's command the operation's schema id.
    HMENU BuildMenu() const;
    // Assigns the operation whose schema id is command to the computers of view's
    // selected rows.
    void Run(const ui::ListViewCtrl& view, UINT command);

private:
    bool AskInput(const SchemaItem& item, unsigned binding, std::string& description, std::vector<BYTE>& data);

    const ComputerMgrScope& m_scope;
};
