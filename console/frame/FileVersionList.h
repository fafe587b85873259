// The File Versions list's rows, kept here rather than in the list view: the list is
// LVS_OWNERDATA, holds only how many rows there are and asks for the texts of those it
// draws. A batch of rows then costs the window's thread one count instead of an insert
// and two texts a row with a notification each, which made the list add a fifth to
// the file calls of a folder of thousands of files.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "console/frame/FileVersionFill.h"
#include "ui/ListViewCtrl.h"

class FileVersionList {
public:
    void Attach(HWND list);
    void Clear();
    // Appends the rows after those the list shows, in the order given.
    void Append(std::vector<FileVersionRow> rows);
    // Answers the list's questions: the texts of a row (LVN_GETDISPINFO) and the row
    // that a name typed into the list begins (LVN_ODFINDITEM). False for any other
    // notification.
    bool OnNotify(NMHDR* header, LRESULT& result) const;

    // For the columns.
    const ui::ListViewCtrl& control() const { return m_list; }

private:
    // The text of a cell; null outside the rows and columns.
    const char* CellText(int row, int column) const;
    // The first row from start on (wrapping to the top when asked) whose name is the
    // text or, with partial, begins with it; -1 when none is.
    int FindName(const std::string& text, int start, bool partial, bool wrap) const;
    // Both forms of each question, as the list may ask in either.
    template <class DispInfo> void AnswerCell(DispInfo& info) const;
    template <class FindItem> LRESULT AnswerFind(const FindItem& find) const;

    ui::ListViewCtrl m_list;
    std::vector<FileVersionRow> m_rows;
};
