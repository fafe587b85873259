// The computer view's list: one row per computer with one column per
// system-information item, read whole in the plain mode and cell by cell in the
// snap-in mode, its sorting and its toolbar band's buttons. Its context menu
// (ComputerMgrMenus) and the deletion of computers (ComputerDeletion), which every
// view that lists computers shares, are jobs of their own.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "complist/ComputerList.h"
#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrRights.h"
#include "console/computers/ComputerMgrScope.h"
#include "console/computers/ComputerMgrView.h"
#include "console/computers/ComputerMgrViewSite.h"
#include "console/computers/ReportListFill.h"
#include "ui/ListViewCtrl.h"
#include "ui/ToolBarCtrl.h"

class CComputerView final : public CComputerMgrView, public ComputerMgrIds {
public:
    CComputerView(const ComputerMgrScope& scope, ComputerMgrViewSite& site) : m_scope(scope), m_site(site) {}

    // The list, shown, in parent.
    void Create(HWND parent);
    void OnDestroy();
    const ui::ListViewCtrl& List() const override { return m_list; }
    // Why the last refresh, or a read on demand since, stopped short.
    HRESULT ReadFailure() const override { return m_readFailure; }

    void Refresh() override;
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }
    void Sort(int column);
    void UpdateButtons(const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const override;
    // The list's notifications that the view answers itself.
    bool OnNotify(NMHDR* header, LRESULT& result);

private:
    HRESULT LoadComputersTable();
    void FillPlain();
    void FillVirtual();
    void OnGetDispInfo(NMLVDISPINFOA* info);
    std::string CellText(const ListRow& row, int column);
    bool ReadValue(const std::string& computer, int column, std::string& text);
    void OnColumnClick(int column);

    const ComputerMgrScope& m_scope;
    ComputerMgrViewSite& m_site;
    ui::ListViewCtrl m_list;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
    // Once a read fails, the rest of that refresh asks the store nothing more: a file
    // another program holds answers each read only after its busy timeout, and a
    // damaged one fails them all.
    HRESULT m_readFailure = S_OK;
    // Snap-in mode: the item of each column, whose values are read on demand.
    std::map<int, SchemaItem> m_columnItems;
    // Plain mode: every text of every row; snap-in mode: the names. In the view's order.
    std::vector<ListRow> m_rows;
    std::vector<SchemaItem> m_columns;
};
