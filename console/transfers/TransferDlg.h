#pragma once
// What the export and import windows share: the privilege check as they open, the
// folder edit and its Browse button (the browser opens as soon as the window shows),
// the file list with Select All and Select None, Cancel, Escape and the close box
// (which end the window with 2), and Enter, which starts nothing. While its start
// runs (the boxes before and after the copy included) and while any copy runs the
// window answers none of its buttons, and clicks of the start button still queued
// when the start ends are dropped: one click is one copy.

#include <windows.h>

#include <string>
#include <vector>

#include "console/transfers/TransferListView.h"
#include "console/transfers/TransferServices.h"
#include "console/app/ConsoleServices.h"
#include "ui/Dialog.h"

class CTransferDlg : public ui::Dialog {
public:
    // Which template, privilege, texts and controls a window uses.
    struct Layout {
        UINT templateId;
        LONG privilege;
        const char* readOnlyNote;
        const char* browseInstruction;
        const char* nameHeading;
        int folderEdit;
        int list;
        int startButton;
    };

    // Runs the window modally from the language module's template.
    INT_PTR Run(HWND owner);

    void OnBrowse();
    void OnSelectAll();
    void OnSelectNone();

protected:
    CTransferDlg(ConsoleServices& console, TransferServices services, const Layout& layout)
        : m_console(console), m_services(std::move(services)), m_layout(layout)
    {
    }

    // A folder was chosen and is in the folder edit.
    virtual void OnFolderChosen() = 0;
    // The start button (Export, Import).
    virtual void OnStart() = 0;
    // Every LVN_ITEMCHANGED of the list.
    virtual void OnItemChanged() = 0;
    // A label edit of column 0 ended with text (null: cancelled); true keeps it.
    virtual bool OnEndLabelEdit(int row, const char* text) = 0;

    bool onInit() override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    // Holds its commands while a long job runs or a copy is starting, as well as under
    // a modal window.
    bool commandsHeld() const override;
    bool onNotify(NMHDR* header, LRESULT& result) override;

    // The longest folder text that export and import build their lists from.
    static constexpr int kFolderTextMax = 258;

    // The folder edit's text, at most maxLength characters.
    std::string Folder(int maxLength) const;
    std::vector<SnapinFiles> SnapinFilesNow() const;
    HWND StartButton() const { return GetDlgItem(m_hWnd, m_layout.startButton); }

    // The servers and the caption of the boxes.
    ConsoleServices& m_console;
    TransferServices m_services;
    TransferListView m_list;
    bool m_mayModify = false;

private:
    // Ticks or clears every row and then recomputes once, when any row changed: what
    // depends on the ticks is worked out from every row, so once per row would make
    // a click on a long list take quadratic time.
    void CheckAll(bool on);
    // Removes the clicks and key presses queued for the start button.
    void DropQueuedClicks();

    const Layout& m_layout;
    bool m_holdItemChanges = false;
    bool m_itemChangedWhileHeld = false;
    bool m_starting = false;
};
