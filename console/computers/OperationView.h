// The remote-operations view's list: the pending operations of every computer
// grouped under its name, read whole on each refresh, and deleting the selected
// ones. Assigning operations, which the computer view does too, is a job of its own
// (OperationAssignment).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrScope.h"
#include "console/computers/ComputerMgrView.h"
#include "console/computers/ComputerMgrViewSite.h"
#include "console/computers/ManagerRows.h"
#include "ui/ListViewCtrl.h"
#include "ui/ToolBarCtrl.h"

class COperationView final : public CComputerMgrView, public ComputerMgrIds {
public:
    COperationView(const ComputerMgrScope& scope, ComputerMgrViewSite& site) : m_scope(scope), m_site(site) {}

    // The list, hidden, in parent; the grouped rows' headings drawn in headingFont.
    void Create(HWND parent, HFONT headingFont, bool enabled);
    void OnDestroy();
    const ui::ListViewCtrl& List() const override { return m_list; }
    HRESULT ReadFailure() const override { return m_readFailure; }

    void Refresh() override;
    // Deletes the operations of the selected rows (a CMassChange), then refreshes and
    // says how far it got when it stopped short.
    void DeleteSelectedOperations();
    void UpdateButtons(const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const override;
    // Draws the grouped rows: the other notifications are the window's.
    bool OnNotify(NMHDR* header, LRESULT& result);

private:
    HRESULT LoadPendingOperations();

    const ComputerMgrScope& m_scope;
    ComputerMgrViewSite& m_site;
    ui::ListViewCtrl m_list;
    HFONT m_headingFont = nullptr;
    // Once a read fails, the rest of that refresh asks the store nothing more.
    HRESULT m_readFailure = S_OK;
    std::vector<PendingOperationRow> m_rows;
};
