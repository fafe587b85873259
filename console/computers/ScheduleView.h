// The disabled-security schedule view: every computer's schedules grouped under its
// name, and creating, modifying and deleting schedules through the schedule dialog.
// Its context menu is with the other views' (ComputerMgrMenus).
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

class CScheduleView final : public CComputerMgrView, public ComputerMgrIds {
public:
    CScheduleView(const ComputerMgrScope& scope, ComputerMgrViewSite& site) : m_scope(scope), m_site(site) {}

    // The list, hidden, in parent; the grouped rows' headings drawn in headingFont.
    void Create(HWND parent, HFONT headingFont, bool enabled);
    void OnDestroy();
    const ui::ListViewCtrl& List() const override { return m_list; }
    HRESULT ReadFailure() const override { return m_readFailure; }

    void Refresh() override;
    // Creating one schedule for every selected computer and deleting the selected
    // schedules are CMassChanges: each refreshes the view and says how far it got
    // when it stopped short.
    void CreateSchedule();
    void ModifySchedule();
    void DeleteSelectedSchedules();
    // True when exactly one schedule's row is selected: the one Modify changes.
    bool OneScheduleSelected() const;
    void UpdateButtons(const ui::ToolBarCtrl& toolbar, const ComputerMgrRights& rights) const override;
    // The list's notifications that the view answers itself.
    bool OnNotify(NMHDR* header, LRESULT& result);

private:
    HRESULT LoadDowntimeSchedules();
    void OnActivate();
    bool EditSchedule(DowntimeScheduleRow& row);

    const ComputerMgrScope& m_scope;
    ComputerMgrViewSite& m_site;
    ui::ListViewCtrl m_list;
    HFONT m_headingFont = nullptr;
    // Once a read fails, the rest of that refresh asks the store nothing more.
    HRESULT m_readFailure = S_OK;
    std::vector<DowntimeScheduleRow> m_rows;
};
