// The Group Manager's status messages: a one-column list in the lower pane of the
// window's horizontal splitter. A line that arrives shows the pane; clearing the
// list hides it again.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/ListViewCtrl.h"
#include "ui/Splitter.h"

class CGroupMgrStatusPane {
public:
    // The splitter is the panes' (CGroupMgrPanes): the pane only chooses whether its
    // lower half shows.
    explicit CGroupMgrStatusPane(ui::Splitter& splitter) : m_splitter(splitter) {}

    void Attach(HWND list) { m_list.attach(list); }
    void Detach() { m_list.attach(nullptr); }
    // Once the list sits in its pane: the one column spans the list's width.
    void InsertColumn() const;
    // After the window's size changed.
    void FitColumn() const;

    const ui::ListViewCtrl& List() const { return m_list; }
    bool IsShown() const;
    void Show(bool show);
    // View > Status Messages: the pane's new state.
    bool Toggle();
    void Clear();
    // Appends the lines at the end of the list and shows the pane. The list draws
    // itself once for the batch: drawn after each line, it took tens of
    // milliseconds a line.
    void Append(const std::vector<std::string>& lines);

private:
    int ColumnWidth() const;

    ui::Splitter& m_splitter;
    ui::ListViewCtrl m_list;
};
